/* Tests of the C functions, in C99 as a C host writes them. Each case is one ctest test:
 *   capi_test CASE WORK_FOLDER SAMPLE_FILE
 * A case works on copies of the sample file in its own folder. */
#if !defined(_WIN32)
#define _DEFAULT_SOURCE
#endif
#include <tervox/tvx_settings.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <direct.h>
/* Both pairs of macros give 0 on success, which test_save_fails relies on. _mkdir takes no mode,
   so the mode appears only in the POSIX form. */
#define make_folder(path) _mkdir(path)
#define remove_folder(path) _rmdir(path)
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
/* The umask reduces 0777, so the folders get the user's usual permissions. */
#define make_folder(path) mkdir(path, 0777)
#define remove_folder(path) rmdir(path)
#endif

/* The checks only add to this count and never stop a case, so one run reports every mismatch it
   reaches. main turns the count into the exit status. */
static int failures = 0;

/* The do/while(0) makes the macro a single statement, so it can stand as the body of an unbraced
   for or if. Execution goes on after a failure, so a case that would then use a NULL pointer must
   return by itself, as test_hostile does. */
#define CHECK(condition)                                                        \
    do {                                                                        \
        if (!(condition)) {                                                     \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                         \
        }                                                                       \
    } while (0)

/* A call's result, with the object's sentence on a mismatch. */
#define CHECK_RESULT(settings, call, expected)                                              \
    do {                                                                                    \
        const int result_ = (call);                                                         \
        if (result_ != (expected)) {                                                        \
            fprintf(stderr, "%s:%d: %s gave %d, expected %d (%s)\n", __FILE__, __LINE__, #call, \
                    result_, (expected), tvx_settings_error(settings));                     \
            ++failures;                                                                     \
        }                                                                                   \
    } while (0)

/* Both are set by main from the command line before a case runs; path_in_work and copy_sample read
   them, so neither may be called earlier. */
static const char* work;
static const char* sample;

/* Gives the path from one of four static buffers used in turn, so nothing has to be freed. A
   result stays valid through the next three calls and is overwritten by the fourth: calls 0 to 3
   fill buffers 0 to 3, call 4 fills buffer 0 again. copy_sample takes a buffer too, so count its
   calls before holding a path for long. */
static char* path_in_work(const char* name) {
    static char paths[4][1024];
    static int next = 0;
    char* path = paths[next++ % 4];
    snprintf(path, sizeof paths[0], "%s/%s", work, name);
    return path;
}

/* The whole file, NUL-terminated, or NULL when it cannot be read; the caller frees it. */
static char* read_file(const char* path, size_t* size) {
    /* Binary mode keeps Windows from translating line ends, which would make the byte count from
       ftell differ from what fread delivers and spoil the byte comparisons. */
    FILE* file = fopen(path, "rb");
    char* text;
    long length;
    if (!file) return NULL;
    fseek(file, 0, SEEK_END);
    length = ftell(file);
    fseek(file, 0, SEEK_SET);
    /* The extra byte is for the NUL. An empty file thus gives an empty string with size 0, not
       NULL. */
    text = malloc((size_t)length + 1);
    /* A short read counts as unreadable: the partial text is freed and the caller gets NULL. */
    if (text && fread(text, 1, (size_t)length, file) != (size_t)length) {
        free(text);
        text = NULL;
    }
    if (text) text[length] = '\0';
    if (size) *size = (size_t)length;
    fclose(file);
    return text;
}

/* Replaces whatever the file held. A file that cannot be opened ends the process with 2, which
   sets a broken setup apart from failed checks, which end it with 1. */
static void write_file(const char* path, const char* text, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(2);
    }
    fwrite(text, 1, size, file);
    fclose(file);
}

/* A fresh copy of the sample at `name` in the work folder; its path. */
static char* copy_sample(const char* name) {
    /* The sample is only read, never opened through the library, so each case starts from the same
       bytes. The path returned lies in one of path_in_work's shared buffers and must not be freed. */
    size_t size = 0;
    char* text = read_file(sample, &size);
    char* path = path_in_work(name);
    if (!text) {
        fprintf(stderr, "cannot read %s\n", sample);
        exit(2);
    }
    write_file(path, text, size);
    free(text);
    return path;
}

/* An unreadable file counts as different. The sizes are compared before memcmp, so it never reads
   past the end of either text, and free accepts the NULL of a failed read. */
static int same_file(const char* path, const char* expected, size_t expected_size) {
    size_t size = 0;
    char* text = read_file(path, &size);
    const int same = text && size == expected_size && memcmp(text, expected, size) == 0;
    free(text);
    return same;
}

/* Compares the text form of a value and prints both texts on a mismatch, which CHECK alone would
   not show. The buffer holds 255 characters and the NUL; a longer value makes the get fail and so
   counts as a mismatch. */
static int text_is(tvx_settings* s, const char* key, const char* expected) {
    char value[256];
    if (tvx_settings_get(s, key, value, sizeof value) != TVX_OK) {
        fprintf(stderr, "get %s: %s\n", key, tvx_settings_error(s));
        return 0;
    }
    if (strcmp(value, expected) != 0) fprintf(stderr, "%s is \"%s\", expected \"%s\"\n", key, value, expected);
    return strcmp(value, expected) == 0;
}

/* Typed and text reads of the sample. */
static void test_values(void) {
    /* The expected values in this case are those of the sample file; changing the sample means
       changing them here too. */
    tvx_settings* s = tvx_settings_open(copy_sample("Settings.xml"));
    double real = 0;
    int number = 0, flag = 0;
    float floats[9];
    char path[1024];
    static const float rotation[9] = {1, 0, 0, 0, 0.866025f, -0.5f, 0, 0.5f, 0.866025f};
    int i;

    CHECK(s != NULL);
    /* The library may be newer than the header this was compiled with, but not older, hence >= and
       not ==. */
    CHECK(tvx_settings_api_version() >= TVX_SETTINGS_API_VERSION);
    /* Opening returns an object, not a result code, so whether the file was read is asked
       afterwards through the last error. */
    CHECK_RESULT(s, tvx_settings_last_error(s), TVX_OK);
    CHECK(strcmp(tvx_settings_error(s), "") == 0);
    CHECK_RESULT(s, tvx_settings_file_path(s, path, sizeof path), TVX_OK);
    /* The second path_in_work call fills another buffer with the same text, so the comparison is
       of contents, not of pointers. */
    CHECK(strcmp(path, path_in_work("Settings.xml")) == 0);

    CHECK(text_is(s, "user.ipd", "0.063"));
    CHECK(text_is(s, "user.hand", "right"));
    CHECK(text_is(s, "version", "1.0"));
    /* Indexes count from 0, while a selector such as [id=2] matches the record's own id: here both
       name the same record, index 1 with id 2. */
    CHECK(text_is(s, "display.display[1].offset", "(0.6, 0, -0.1)"));
    /* A record by its record key, as the tool's diff and watch name it. */
    CHECK(text_is(s, "display.display[id=2].offset", "(0.6, 0, -0.1)"));
    /* A selector's value may be quoted, which lets it hold a space, and selectors may follow one
       another down through nested lists. */
    CHECK(text_is(s, "tracker.device[name=\"Display tracker\"].target[type=PRIMARY].name", "Stylus"));
    /* A selector that matches no record is an unknown key, just as an index past the end is. Here
       path only lends its space as an output buffer. */
    CHECK(tvx_settings_get(s, "display.display[id=5].offset", path, sizeof path) == TVX_ERROR_UNKNOWN_KEY);
    /* The text form separates the rows with semicolons. The same nine numbers come back row by row
       in the flat array compared below. */
    CHECK(text_is(s, "tracker.device[0].rotation", "(1, 0, 0; 0, 0.866025, -0.5; 0, 0.5, 0.866025)"));

    CHECK_RESULT(s, tvx_settings_get_double(s, "user.ipd", &real), TVX_OK);
    /* Exact equality is meant: the result must be the double nearest to 0.063. A float widened to
       double differs from it and would fail. */
    CHECK(real == 0.063);
    /* An integer key can be read as a double as well as an int. The opposite direction is an
       error: test_errors asks for the float key user.ipd as an int and gets TVX_ERROR_WRONG_TYPE. */
    CHECK_RESULT(s, tvx_settings_get_double(s, "calibration.stylus.exposure", &real), TVX_OK);
    CHECK(real == 8.0);
    CHECK_RESULT(s, tvx_settings_get_int(s, "calibration.stylus.exposure", &number), TVX_OK);
    CHECK(number == 8);
    CHECK_RESULT(s, tvx_settings_get_bool(s, "user.saw_tlc", &flag), TVX_OK);
    CHECK(flag == 1);
    CHECK_RESULT(s, tvx_settings_get_bool(s, "tracker.tracking_server_hidden", &flag), TVX_OK);
    CHECK(flag == 0);
    CHECK_RESULT(s, tvx_settings_get_floats(s, "display.display[1].offset", floats, 3), TVX_OK);
    CHECK(floats[0] == 0.6f && floats[1] == 0.0f && floats[2] == -0.1f);
    /* After a successful read of floats the needed size tells how many there are, so a caller with
       a larger array knows how much of it was filled. */
    CHECK(tvx_settings_needed_size(s) == 3);
    CHECK_RESULT(s, tvx_settings_get_floats(s, "tracker.device[0].rotation", floats, 9), TVX_OK);
    for (i = 0; i < 9; ++i) CHECK(floats[i] == rotation[i]);
    /* A plain float key can be read as a list of one. */
    CHECK_RESULT(s, tvx_settings_get_floats(s, "user.ipd", floats, 1), TVX_OK);
    CHECK(floats[0] == 0.063f);
    tvx_settings_close(s);
}

/* Bad input: the result names the kind of error, the outputs stay as they were. */
static void test_errors(void) {
    /* The outputs below start with marker values. A failed call must leave them alone, so checking
       them once after a group of calls covers the whole group. */
    tvx_settings* s = tvx_settings_open(copy_sample("Settings.xml"));
    char buffer[8] = "canary";
    float floats[3] = {7, 7, 7};
    int number = 42;
    double real = 4.2;
    size_t count = 99;
    tvx_key_description description;

    /* Unknown keys, and records past the end of their list. */
    CHECK_RESULT(s, tvx_settings_get(s, "user.ipdd", buffer, sizeof buffer), TVX_ERROR_UNKNOWN_KEY);
    /* The sentence must quote the key as the caller gave it, so that a misspelling can be found. */
    CHECK(strstr(tvx_settings_error(s), "user.ipdd") != NULL);
    /* The sample has two display records, indexes 0 and 1, so 5 here and 9 below both lie past the
       end. */
    CHECK_RESULT(s, tvx_settings_get_int(s, "display.display[5].id", &number), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set(s, "nosuch", "1"), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_reset(s, "nosuch"), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_record_count(s, "display.nosuch", &count), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_key_count(s, "nosuch", &count), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_remove_record(s, "display.display[9]"), TVX_ERROR_UNKNOWN_KEY);
    CHECK(count == 99);

    /* Typed functions for keys of another type. */
    CHECK_RESULT(s, tvx_settings_get_int(s, "user.ipd", &number), TVX_ERROR_WRONG_TYPE);
    CHECK_RESULT(s, tvx_settings_get_bool(s, "user.hand", &number), TVX_ERROR_WRONG_TYPE);
    CHECK_RESULT(s, tvx_settings_get_double(s, "user.hand", &real), TVX_ERROR_WRONG_TYPE);
    CHECK_RESULT(s, tvx_settings_get_floats(s, "user.hand", floats, 3), TVX_ERROR_WRONG_TYPE);
    CHECK_RESULT(s, tvx_settings_set_int(s, "user.hand", 1), TVX_ERROR_WRONG_TYPE);
    CHECK_RESULT(s, tvx_settings_set_bool(s, "user.ipd", 1), TVX_ERROR_WRONG_TYPE);
    /* Text that does not read as a number is a wrong type. A word outside a choice key's list is
       refused instead, as "middle" is in test_changes. */
    CHECK_RESULT(s, tvx_settings_set(s, "user.ipd", "wide"), TVX_ERROR_WRONG_TYPE);
    /* A vector takes exactly its number of components: two floats for a key of three are an error,
       not a partial change. */
    CHECK_RESULT(s, tvx_settings_set_floats(s, "display.display[0].offset", floats, 2), TVX_ERROR_WRONG_TYPE);
    CHECK(number == 42 && real == 4.2 && floats[0] == 7);

    /* Buffers too small: the size needed, an empty buffer, and a size query. */
    CHECK_RESULT(s, tvx_settings_get(s, "user.audio.output_device", buffer, sizeof buffer),
                 TVX_ERROR_BUFFER_TOO_SMALL);
    /* "Desk speakers" has 13 characters, so with the NUL it needs 14 bytes, more than the 8 of
       buffer. The needed size for text includes the NUL. */
    CHECK(tvx_settings_needed_size(s) == strlen("Desk speakers") + 1);
    /* A text that does not fit leaves an empty string, not a cut one that could be taken for the
       value. */
    CHECK(buffer[0] == '\0');
    /* NULL with size 0 asks for the size. NULL with any other size is an invalid argument, as the
       calls with 10 and 3 below show. */
    CHECK_RESULT(s, tvx_settings_get(s, "user.audio.output_device", NULL, 0), TVX_ERROR_BUFFER_TOO_SMALL);
    CHECK(tvx_settings_needed_size(s) == strlen("Desk speakers") + 1);
    /* For floats the size counts elements, not bytes, and an array that is too small is left as it
       was, unlike a text buffer, which is emptied. */
    CHECK_RESULT(s, tvx_settings_get_floats(s, "display.display[1].offset", floats, 2), TVX_ERROR_BUFFER_TOO_SMALL);
    CHECK(tvx_settings_needed_size(s) == 3);
    CHECK(floats[0] == 7);
    CHECK_RESULT(s, tvx_settings_get_floats(s, "tracker.device[0].rotation", NULL, 0), TVX_ERROR_BUFFER_TOO_SMALL);
    CHECK(tvx_settings_needed_size(s) == 9);

    /* NULL arguments. */
    CHECK_RESULT(s, tvx_settings_get(s, NULL, buffer, sizeof buffer), TVX_ERROR_INVALID_ARGUMENT);
    CHECK_RESULT(s, tvx_settings_get(s, "user.ipd", NULL, 10), TVX_ERROR_INVALID_ARGUMENT);
    CHECK_RESULT(s, tvx_settings_get_int(s, "calibration.stylus.exposure", NULL), TVX_ERROR_INVALID_ARGUMENT);
    CHECK_RESULT(s, tvx_settings_get_floats(s, "display.display[1].offset", NULL, 3), TVX_ERROR_INVALID_ARGUMENT);
    CHECK_RESULT(s, tvx_settings_set(s, "user.ipd", NULL), TVX_ERROR_INVALID_ARGUMENT);
    CHECK_RESULT(s, tvx_settings_set_floats(s, "display.display[1].offset", NULL, 3), TVX_ERROR_INVALID_ARGUMENT);
    CHECK_RESULT(s, tvx_settings_describe(s, "user.ipd", NULL), TVX_ERROR_INVALID_ARGUMENT);
    /* A NULL prefix is allowed and means all keys, as test_keys uses it; what makes this call
       invalid is the NULL count. */
    CHECK_RESULT(s, tvx_settings_key_count(s, NULL, NULL), TVX_ERROR_INVALID_ARGUMENT);
    CHECK_RESULT(s, tvx_settings_add_record(s, NULL, NULL, NULL), TVX_ERROR_INVALID_ARGUMENT);
    CHECK(strstr(tvx_settings_error(s), "NULL") != NULL);
    /* The caller announces the structure's size before the call. With 0 the library cannot tell
       how much it may fill in, so it refuses. */
    description.size = 0;
    CHECK_RESULT(s, tvx_settings_describe(s, "user.ipd", &description), TVX_ERROR_INVALID_ARGUMENT);
    /* key_name reads from the list that the last successful key_count made. Both key_count calls
       on this object failed, so even index 0 does not exist. */
    CHECK_RESULT(s, tvx_settings_key_name(s, 0, buffer, sizeof buffer), TVX_ERROR_UNKNOWN_KEY);

    /* A NULL object. */
    CHECK(tvx_settings_get(NULL, "user.ipd", buffer, sizeof buffer) == TVX_ERROR_INVALID_ARGUMENT);
    CHECK(tvx_settings_set(NULL, "user.ipd", "0.064") == TVX_ERROR_INVALID_ARGUMENT);
    CHECK(tvx_settings_save(NULL) == TVX_ERROR_INVALID_ARGUMENT);
    CHECK(tvx_settings_key_count(NULL, NULL, &count) == TVX_ERROR_INVALID_ARGUMENT);
    CHECK(tvx_settings_last_error(NULL) == TVX_ERROR_INVALID_ARGUMENT);
    /* With no object to hold a sentence, the function must still return a printable, non-empty
       one, so a host can print it without a test for NULL. */
    CHECK(tvx_settings_error(NULL) != NULL && tvx_settings_error(NULL)[0] != '\0');
    CHECK(tvx_settings_needed_size(NULL) == 0);
    tvx_settings_close(NULL);

    /* A success clears the error. */
    CHECK_RESULT(s, tvx_settings_get_int(s, "calibration.stylus.exposure", &number), TVX_OK);
    CHECK(tvx_settings_last_error(s) == TVX_OK && strcmp(tvx_settings_error(s), "") == 0);
    tvx_settings_close(s);
}

/* Changes go through the setters: refused ones change nothing, saved ones reach the file. */
static void test_changes(void) {
    const char* path = copy_sample("Settings.xml");
    size_t before_size = 0;
    /* The original bytes are kept to prove, further down, that neither refused values nor unsaved
       changes touch the file. */
    char* before = read_file(path, &before_size);
    tvx_settings* s = tvx_settings_open(path);
    static const float offset[3] = {0.5f, 0.25f, -0.125f};
    int changed = -1;
    tvx_key_description description;

    /* Refused values: nothing changes, nothing is written. */
    CHECK_RESULT(s, tvx_settings_set_int(s, "calibration.stylus.exposure", 500), TVX_ERROR_REFUSED);
    /* The key allows 1 to 480, so 500 is refused, and the sentence must name the limit that was
       passed. */
    CHECK(strstr(tvx_settings_error(s), "480") != NULL);
    CHECK_RESULT(s, tvx_settings_set(s, "user.hand", "middle"), TVX_ERROR_REFUSED);
    /* The unit is the metre and the plausible range is 0.04 to 0.08, so 64 looks like millimetres.
       It gets a result of its own, distinct from a value that is refused outright. */
    CHECK_RESULT(s, tvx_settings_set(s, "user.ipd", "64"), TVX_ERROR_IMPLAUSIBLE);
    /* This too lies below the plausible minimum of 0.04, yet the result must be the plain refusal,
       not TVX_ERROR_IMPLAUSIBLE. */
    CHECK_RESULT(s, tvx_settings_set_double(s, "user.ipd", 1e-9), TVX_ERROR_REFUSED);
    CHECK_RESULT(s, tvx_settings_set(s, "user.audio.output_device", "caf\xE9"), TVX_ERROR_REFUSED);
    /* The position counts bytes from 1: c, a and f are bytes 1 to 3, so 0xE9 is at 4. */
    CHECK(strstr(tvx_settings_error(s), "not UTF-8 (byte 0xE9 at 4)") != NULL);
    CHECK_RESULT(s, tvx_settings_is_changed(s, &changed), TVX_OK);
    CHECK(changed == 0);
    /* Saving without changes succeeds and must leave the file identical byte for byte, with no
       reformatting. */
    CHECK_RESULT(s, tvx_settings_save(s), TVX_OK);
    CHECK(same_file(path, before, before_size));
    CHECK(text_is(s, "user.ipd", "0.063"));

    /* Accepted changes, in every form. */
    CHECK_RESULT(s, tvx_settings_set(s, "user.ipd", "0.064"), TVX_OK);
    CHECK_RESULT(s, tvx_settings_set_forced(s, "user.scale", "250"), TVX_OK);
    /* Choices match regardless of case and are stored in the key's own spelling: after reopening
       this reads "left". */
    CHECK_RESULT(s, tvx_settings_set(s, "user.hand", "LEFT"), TVX_OK);
    CHECK_RESULT(s, tvx_settings_set_int(s, "calibration.stylus.exposure", 100), TVX_OK);
    CHECK_RESULT(s, tvx_settings_set_bool(s, "user.saw_tlc", 0), TVX_OK);
    CHECK_RESULT(s, tvx_settings_set_double(s, "display.display[0].size.width", 0.75), TVX_OK);
    /* 0.5, 0.25 and -0.125 are exact in binary, so the text read back further down has just these
       digits. */
    CHECK_RESULT(s, tvx_settings_set_floats(s, "display.display[1].offset", offset, 3), TVX_OK);
    CHECK_RESULT(s, tvx_settings_set(s, "user.audio.output_device", "Kopfh\xc3\xb6rer"), TVX_OK);
    /* Set first, so that the reset of the whole group that follows has something to undo. The
       stylus exposure set above must survive, since it lies outside calibration.glasses. */
    CHECK_RESULT(s, tvx_settings_set_int(s, "calibration.glasses.threshold", 100), TVX_OK);
    CHECK_RESULT(s, tvx_settings_reset(s, "calibration.glasses"), TVX_OK);
    CHECK_RESULT(s, tvx_settings_is_changed(s, &changed), TVX_OK);
    CHECK(changed == 1);
    /* Setters change only the object; until the save the file still holds its old bytes. */
    CHECK(same_file(path, before, before_size));
    CHECK_RESULT(s, tvx_settings_save(s), TVX_OK);
    CHECK_RESULT(s, tvx_settings_is_changed(s, &changed), TVX_OK);
    CHECK(changed == 0);
    tvx_settings_close(s);

    /* A new object is opened so that the values below come from the file and not from the memory
       of the one that set them. */
    s = tvx_settings_open(path);
    CHECK_RESULT(s, tvx_settings_last_error(s), TVX_OK);
    CHECK(text_is(s, "user.ipd", "0.064"));
    CHECK(text_is(s, "user.scale", "250"));
    CHECK(text_is(s, "user.hand", "left"));
    CHECK(text_is(s, "calibration.stylus.exposure", "100"));
    CHECK(text_is(s, "user.saw_tlc", "false"));
    CHECK(text_is(s, "display.display[0].size.width", "0.75"));
    CHECK(text_is(s, "display.display[1].offset", "(0.5, 0.25, -0.125)"));
    CHECK(text_is(s, "user.audio.output_device", "Kopfh\xc3\xb6rer"));
    description.size = sizeof description;
    CHECK_RESULT(s, tvx_settings_describe(s, "calibration.glasses.threshold", &description), TVX_OK);
    /* The expected text is taken from the key's description, so this check stays right if the
       default changes. */
    CHECK(text_is(s, "calibration.glasses.threshold", description.default_value));
    CHECK(text_is(s, "calibration.stylus.exposure", "100"));
    CHECK(text_is(s, "display.display[0].name", "Stereo desk display"));
    tvx_settings_close(s);
    free(before);
}

/* Keys, by index, and their descriptions. */
static void test_keys(void) {
    tvx_settings* s = tvx_settings_open(copy_sample("Settings.xml"));
    size_t count = 0, i, found_offset = 0;
    char name[128];
    tvx_key_description description;
    /* Stands for the structure as an older host knows it: its first members only. The canary lies
       where the library's longer structure goes on. */
    struct {
        size_t size;
        const char* pattern;
        int type;
        int canary;
    } old_host;

    CHECK_RESULT(s, tvx_settings_key_count(s, NULL, &count), TVX_OK);
    CHECK(count > 50);
    CHECK_RESULT(s, tvx_settings_key_name(s, 0, name, sizeof name), TVX_OK);
    CHECK(strcmp(name, "version") == 0);
    /* Valid indexes run from 0 to count - 1. Nothing may call key_count inside this loop, since
       that would replace the list being walked. */
    for (i = 0; i < count; ++i) {
        CHECK_RESULT(s, tvx_settings_key_name(s, i, name, sizeof name), TVX_OK);
        if (strcmp(name, "display.display[1].offset") == 0) found_offset = 1;
    }
    CHECK(found_offset);
    CHECK_RESULT(s, tvx_settings_key_name(s, count, name, sizeof name), TVX_ERROR_UNKNOWN_KEY);
    /* A prefix narrows the list, and indexes start again at 0 within it: key 0 was "version"
       before and is "user.ipd" now. */
    CHECK_RESULT(s, tvx_settings_key_count(s, "user", &count), TVX_OK);
    CHECK(count == 11);
    CHECK_RESULT(s, tvx_settings_key_name(s, 0, name, sizeof name), TVX_OK);
    CHECK(strcmp(name, "user.ipd") == 0);
    CHECK_RESULT(s, tvx_settings_key_count(s, "display.display[1]", &count), TVX_OK);
    CHECK(count == 6);

    description.size = sizeof description;
    CHECK_RESULT(s, tvx_settings_describe(s, "user.ipd", &description), TVX_OK);
    CHECK(description.type == TVX_TYPE_FLOAT && strcmp(description.unit, "m") == 0);
    CHECK(strcmp(description.default_value, "0.06") == 0 && description.has_plausible_range);
    CHECK(description.plausible_minimum == 0.04 && description.plausible_maximum == 0.08);
    CHECK(description.description[0] != '\0');
    CHECK_RESULT(s, tvx_settings_describe(s, "calibration.stylus.exposure", &description), TVX_OK);
    CHECK(description.type == TVX_TYPE_INT && description.has_range);
    CHECK(description.minimum == 1 && description.maximum == 480);
    CHECK_RESULT(s, tvx_settings_describe(s, "user.hand", &description), TVX_OK);
    CHECK(description.type == TVX_TYPE_CHOICE && description.choice_count == 2);
    CHECK(strcmp(description.choices[0], "left") == 0 && strcmp(description.choices[1], "right") == 0);
    /* [N] stands for any record and needs none to exist. A real index is accepted too, but only
       while the record exists: [7] below is unknown. */
    CHECK_RESULT(s, tvx_settings_describe(s, "display.display[N].offset", &description), TVX_OK);
    CHECK(description.type == TVX_TYPE_VECTOR && description.components == 3);
    CHECK(strcmp(description.pattern, "display.display[N].offset") == 0);
    CHECK_RESULT(s, tvx_settings_describe(s, "tracker.device[0].rotation", &description), TVX_OK);
    CHECK(description.type == TVX_TYPE_MATRIX && description.components == 9);
    CHECK_RESULT(s, tvx_settings_describe(s, "display.display[7].offset", &description), TVX_ERROR_UNKNOWN_KEY);

    /* A host built against a shorter form of the structure gets that much, no more. */
    old_host.size = offsetof(tvx_key_description, type) + sizeof description.type;
    /* With 8-byte pointers and size_t and a 4-byte int, type ends at byte 20 of old_host and the
       canary starts right there, so a write beyond the announced size would change it. */
    old_host.canary = 12345;
    /* Makes sure that the announced size really leaves out components, the member a careless copy
       would write next. */
    CHECK(old_host.size <= offsetof(tvx_key_description, components));
    CHECK_RESULT(s, tvx_settings_describe(s, "user.hand", (tvx_key_description*)(void*)&old_host), TVX_OK);
    CHECK(old_host.type == TVX_TYPE_CHOICE && strcmp(old_host.pattern, "user.hand") == 0);
    if (sizeof old_host > offsetof(tvx_key_description, components)) CHECK(old_host.canary == 12345);
    tvx_settings_close(s);
}

/* Records: count, add, change, remove, through the file. */
static void test_records(void) {
    const char* path = copy_sample("Settings.xml");
    tvx_settings* s = tvx_settings_open(path);
    size_t count = 0, index = 99;
    int id = 0;

    CHECK_RESULT(s, tvx_settings_record_count(s, "display.display", &count), TVX_OK);
    CHECK(count == 2);
    /* Id 2 is already taken, and ids must be unique. The refusal leaves index at its marker value. */
    CHECK_RESULT(s, tvx_settings_add_record(s, "display.display", "2", &index), TVX_ERROR_REFUSED);
    CHECK(index == 99);
    CHECK_RESULT(s, tvx_settings_add_record(s, "display.display", "7", &index), TVX_OK);
    /* New records go to the end: after indexes 0 and 1 this one gets 2. */
    CHECK(index == 2);
    CHECK_RESULT(s, tvx_settings_set(s, "display.display[2].name", "Wall"), TVX_OK);
    /* Removing a record moves the later ones down by one: "Side monitor" goes from 1 to 0 and
       "Wall" from 2 to 1. Two records plus one minus one leaves the count at 2. */
    CHECK_RESULT(s, tvx_settings_remove_record(s, "display.display[0]"), TVX_OK);
    CHECK_RESULT(s, tvx_settings_record_count(s, "display.display", &count), TVX_OK);
    CHECK(count == 2);
    /* This list accepts a record without a record key, and a caller who does not need the new
       index may pass NULL for it. */
    CHECK_RESULT(s, tvx_settings_add_record(s, "tracker.device", NULL, NULL), TVX_OK);
    CHECK_RESULT(s, tvx_settings_add_record(s, "tracker.device[0].plugin", "Win32", NULL), TVX_ERROR_REFUSED);
    CHECK_RESULT(s, tvx_settings_save(s), TVX_OK);
    tvx_settings_close(s);

    s = tvx_settings_open(path);
    CHECK_RESULT(s, tvx_settings_record_count(s, "display.display", &count), TVX_OK);
    CHECK(count == 2);
    CHECK_RESULT(s, tvx_settings_get_int(s, "display.display[1].id", &id), TVX_OK);
    CHECK(id == 7);
    CHECK(text_is(s, "display.display[1].name", "Wall"));
    CHECK(text_is(s, "display.display[0].name", "Side monitor"));
    CHECK_RESULT(s, tvx_settings_record_count(s, "tracker.device", &count), TVX_OK);
    CHECK(count == 3);
    tvx_settings_close(s);
}

/* A file that cannot be read: an object whose error says why, defaults, no writes. */
static void test_unreadable(void) {
    /* The text breaks off inside a tag. Its ipd is 0.07 and the default 0.06, so the check below
       shows that nothing from the broken file is taken over. */
    static const char garbage[] = "<Settings><User ipd=\"0.07\"";
    const char* missing = path_in_work("Missing.xml");
    const char* broken = path_in_work("Broken.xml");
    const char* paths[2];
    int i;
    /* An earlier run in the same folder may have left the file; the result is ignored because
       usually there is none. */
    remove(missing);
    write_file(broken, garbage, sizeof garbage - 1);
    paths[0] = missing;
    paths[1] = broken;
    for (i = 0; i < 2; ++i) {
        tvx_settings* s = tvx_settings_open(paths[i]);
        size_t count = 0;
        CHECK(s != NULL);
        CHECK_RESULT(s, tvx_settings_last_error(s), TVX_ERROR_IO);
        CHECK(strstr(tvx_settings_error(s), paths[i]) != NULL);
        CHECK(text_is(s, "user.ipd", "0.06"));
        /* Describing and listing keys work without a file. This success also clears the error, so
           the path looked for after the next call must come from that call's own sentence. */
        CHECK_RESULT(s, tvx_settings_key_count(s, NULL, &count), TVX_OK);
        /* The set itself is refused, not only the save, so a host learns at once that its changes
           could not be kept. */
        CHECK_RESULT(s, tvx_settings_set(s, "user.ipd", "0.064"), TVX_ERROR_IO);
        CHECK(strstr(tvx_settings_error(s), paths[i]) != NULL);
        CHECK_RESULT(s, tvx_settings_reset(s, "user"), TVX_ERROR_IO);
        CHECK_RESULT(s, tvx_settings_add_record(s, "display.display", "3", NULL), TVX_ERROR_IO);
        CHECK_RESULT(s, tvx_settings_save(s), TVX_ERROR_IO);
        tvx_settings_close(s);
    }
    /* Neither opening nor the refused save may create the missing file. */
    CHECK(read_file(missing, NULL) == NULL);
    CHECK(same_file(broken, garbage, sizeof garbage - 1));
    CHECK(tvx_settings_write_failed(NULL) == 0);
}

/* A save that cannot write: the error says so, the change stays to be saved again. */
static void test_save_fails(void) {
    const char* path = copy_sample("Settings.xml");
    tvx_settings* s = tvx_settings_open(path);
    int changed = 0;
    CHECK_RESULT(s, tvx_settings_set(s, "user.hand", "left"), TVX_OK);
    remove(path);
    /* A folder under the file's name makes the write fail on every platform, even for a user whom
       file permissions do not stop. */
    CHECK(make_folder(path) == 0);
    CHECK_RESULT(s, tvx_settings_save(s), TVX_ERROR_IO);
    CHECK(strstr(tvx_settings_error(s), "Settings.xml") != NULL);
    /* This tells about the last call only, so it must be asked before any other call on the
       object: after the successful is_changed below it is 0 again. */
    CHECK(tvx_settings_write_failed(s) == 1);
    CHECK_RESULT(s, tvx_settings_is_changed(s, &changed), TVX_OK);
    CHECK(changed == 1);
    CHECK(tvx_settings_write_failed(s) == 0);
    /* A folder can be removed this way only when empty, so this also shows that the failed save
       left nothing in it. */
    CHECK(remove_folder(path) == 0);
    /* No file exists now, so the save has to create it, with the change kept from the failed
       attempt. */
    CHECK_RESULT(s, tvx_settings_save(s), TVX_OK);
    tvx_settings_close(s);
    s = tvx_settings_open(path);
    CHECK(text_is(s, "user.hand", "left"));
    tvx_settings_close(s);
}

/* Another program changes the file while this one has it open: this one sees that, its
 * save merges, a reload brings the other's values (once its own changes are saved). */
static void test_changed_meanwhile(void) {
    /* Two objects on one path play the two programs. Each keeps its own copy of the values until
       it saves or reloads. */
    const char* path = copy_sample("Settings.xml");
    tvx_settings* mine = tvx_settings_open(path);
    tvx_settings* other = tvx_settings_open(path);
    int changed = -1;
    CHECK_RESULT(mine, tvx_settings_has_file_changed(mine, &changed), TVX_OK);
    CHECK(changed == 0);
    CHECK_RESULT(other, tvx_settings_set(other, "user.hand", "left"), TVX_OK);
    CHECK_RESULT(other, tvx_settings_save(other), TVX_OK);
    CHECK_RESULT(mine, tvx_settings_has_file_changed(mine, &changed), TVX_OK);
    CHECK(changed == 1);

    /* Knowing that the file has changed does not bring in the new values; the old one stays until
       a save or a reload. */
    CHECK(text_is(mine, "user.hand", "right"));
    CHECK_RESULT(mine, tvx_settings_set(mine, "calibration.stylus.exposure", "9"), TVX_OK);
    CHECK_RESULT(mine, tvx_settings_save(mine), TVX_OK);
    CHECK_RESULT(mine, tvx_settings_has_file_changed(mine, &changed), TVX_OK);
    /* The save took in the other's change while writing its own, so the object and the file agree
       again. */
    CHECK(changed == 0);
    CHECK(text_is(mine, "user.hand", "left"));

    /* This object has not seen the exposure of 9 saved above. Its save must merge as well, or the
       check for 9 after reopening would fail. */
    CHECK_RESULT(other, tvx_settings_set(other, "user.ipd", "0.07"), TVX_OK);
    CHECK_RESULT(other, tvx_settings_save(other), TVX_OK);
    CHECK_RESULT(mine, tvx_settings_set(mine, "calibration.glasses.exposure", "30"), TVX_OK);
    /* Reloading would lose the unsaved exposure of 30, so it is refused as a whole: the pending
       value stays, and so does the old ipd. */
    CHECK_RESULT(mine, tvx_settings_reload(mine), TVX_ERROR_REFUSED);
    CHECK(text_is(mine, "calibration.glasses.exposure", "30"));
    CHECK(text_is(mine, "user.ipd", "0.063"));
    CHECK_RESULT(mine, tvx_settings_save(mine), TVX_OK);
    CHECK_RESULT(mine, tvx_settings_reload(mine), TVX_OK);
    CHECK(text_is(mine, "user.ipd", "0.07"));
    CHECK(text_is(mine, "user.hand", "left"));
    CHECK(text_is(mine, "calibration.glasses.exposure", "30"));
    tvx_settings_close(other);
    tvx_settings_close(mine);

    mine = tvx_settings_open(path);
    CHECK_RESULT(mine, tvx_settings_last_error(mine), TVX_OK);
    CHECK(text_is(mine, "calibration.stylus.exposure", "9"));
    CHECK(text_is(mine, "calibration.glasses.exposure", "30"));
    CHECK(text_is(mine, "user.hand", "left"));
    CHECK(text_is(mine, "user.ipd", "0.07"));
    CHECK_RESULT(mine, tvx_settings_set_lock_wait(mine, -1), TVX_ERROR_INVALID_ARGUMENT);
    tvx_settings_close(mine);

    /* A file that could not be read, read once it can be. */
    remove(path);
    mine = tvx_settings_open(path);
    CHECK_RESULT(mine, tvx_settings_last_error(mine), TVX_ERROR_IO);
    CHECK_RESULT(mine, tvx_settings_reload(mine), TVX_ERROR_IO);
    /* The copy goes to the same path through another of the four buffers, so path stays valid. */
    copy_sample("Settings.xml");
    CHECK_RESULT(mine, tvx_settings_has_file_changed(mine, &changed), TVX_OK);
    /* A file that appears where there was none counts as a change. */
    CHECK(changed == 1);
    CHECK_RESULT(mine, tvx_settings_reload(mine), TVX_OK);
    CHECK(text_is(mine, "user.ipd", "0.063"));
    /* Before the reload a set would have given TVX_ERROR_IO; after it the object can be changed
       like any other. */
    CHECK_RESULT(mine, tvx_settings_set(mine, "user.ipd", "0.064"), TVX_OK);
    tvx_settings_close(mine);
}

#if !defined(_WIN32)
/* Another program holds the file's lock: the save says busy, writes nothing, and
 * succeeds once the lock is free. */
static void test_busy(void) {
    const char* path = copy_sample("Settings.xml");
    const char* lock_path = path_in_work("Settings.xml.lock");
    size_t before_size = 0;
    char* before = read_file(path, &before_size);
    tvx_settings* s = tvx_settings_open(path);
    /* The lock is on a file of its own beside the settings. flock belongs to each separate opening
       of a file, so holding it here blocks the library even within the same process. */
    int lock = open(lock_path, O_RDWR | O_CREAT, 0666);
    int changed = 0;
    /* LOCK_NB makes the case fail instead of hanging if something else already holds the lock. */
    CHECK(lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0);
    /* With no waiting the save must report busy at once. Zero is allowed, a negative wait is not. */
    CHECK_RESULT(s, tvx_settings_set_lock_wait(s, 0), TVX_OK);
    CHECK_RESULT(s, tvx_settings_set(s, "user.hand", "left"), TVX_OK);
    CHECK_RESULT(s, tvx_settings_save(s), TVX_ERROR_BUSY);
    CHECK(strstr(tvx_settings_error(s), "Settings.xml") != NULL);
    CHECK(tvx_settings_write_failed(s) == 1);
    CHECK(same_file(path, before, before_size));
    CHECK_RESULT(s, tvx_settings_is_changed(s, &changed), TVX_OK);
    CHECK(changed == 1);
    /* Closing the only descriptor releases the lock, so the same pending change can now be saved. */
    close(lock);
    CHECK_RESULT(s, tvx_settings_save(s), TVX_OK);
    tvx_settings_close(s);
    free(before);
}
#endif

/* NULL path: the walk of the locations, which the test points into its folder. */
static void test_locations(void) {
    /* No file may exist in any location yet, which is why the case removes its copy at the end: a
       second run in the same folder starts the same way. */
    tvx_settings* s = tvx_settings_open(NULL);
    char path[1024];
    CHECK(s != NULL);
    CHECK_RESULT(s, tvx_settings_last_error(s), TVX_ERROR_IO);
    CHECK(text_is(s, "user.ipd", "0.06"));
    CHECK_RESULT(s, tvx_settings_set(s, "user.ipd", "0.064"), TVX_ERROR_IO);
    tvx_settings_close(s);

    /* Each call makes one level only, so the outer folder comes first. The results are ignored
       because the folders may remain from an earlier run. */
    make_folder(path_in_work("user"));
    make_folder(path_in_work("user/Tervox"));
    copy_sample("user/Tervox/Settings.xml");
    s = tvx_settings_open(NULL);
    CHECK_RESULT(s, tvx_settings_last_error(s), TVX_OK);
    CHECK_RESULT(s, tvx_settings_file_path(s, path, sizeof path), TVX_OK);
    /* The parts are looked for separately, so the check does not depend on how the library joins
       them. */
    CHECK(strstr(path, "user") != NULL && strstr(path, "Settings.xml") != NULL);
    CHECK(text_is(s, "user.ipd", "0.063"));
    tvx_settings_close(s);
    remove(path_in_work("user/Tervox/Settings.xml"));
}

/* Keys, lists, prefixes and values of 16 MiB: every call answers at once (the test's
 * timeout catches one that does not), refuses what it cannot take and writes nothing. */
static void test_hostile(void) {
    const char* path = copy_sample("Settings.xml");
    const size_t size = (size_t)16 << 20;
    size_t before_size = 0;
    char* before = read_file(path, &before_size);
    char* huge = malloc(size + 1);
    /* "display.display[" takes 16 bytes, the digits size - 32 and "].name" 6, so the text ends at
       size - 10 and fits with its NUL. */
    char* index = malloc(size + 32);
    tvx_settings* s = tvx_settings_open(path);
    char buffer[64];
    int flag = 0;
    double number = 0;
    float floats[9] = {0};
    size_t count = 0;
    tvx_key_description description;
    CHECK(huge != NULL && index != NULL && before != NULL);
    /* CHECK only counts a failure, so without this return the code below would write through a
       NULL pointer. */
    if (!huge || !index || !before) return;
    memset(huge, 'u', size);
    huge[size] = '\0';
    strcpy(index, "display.display[");
    /* The sevens overwrite the NUL of the strcpy above, so the text has no end until the next line
       appends the tail. */
    memset(index + 16, '7', size - 32);
    strcpy(index + 16 + size - 32, "].name");
    memset(&description, 0, sizeof description);
    description.size = sizeof description;

    CHECK_RESULT(s, tvx_settings_get(s, huge, buffer, sizeof buffer), TVX_ERROR_UNKNOWN_KEY);
    /* An index of millions of digits fits no integer type. It must be an unknown key, never wrap
       round to a record that exists. */
    CHECK_RESULT(s, tvx_settings_get(s, index, buffer, sizeof buffer), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_get_bool(s, huge, &flag), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_get_int(s, huge, &flag), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_get_double(s, huge, &number), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_get_floats(s, huge, floats, 9), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set(s, huge, "1"), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set(s, index, "x"), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set_forced(s, huge, "1"), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set_bool(s, huge, 1), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set_int(s, huge, 1), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set_double(s, huge, 1), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_set_floats(s, huge, floats, 3), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_reset(s, huge), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_describe(s, huge, &description), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_key_count(s, huge, &count), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_record_count(s, huge, &count), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_add_record(s, huge, NULL, &count), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_remove_record(s, huge), TVX_ERROR_UNKNOWN_KEY);
    CHECK_RESULT(s, tvx_settings_remove_record(s, index), TVX_ERROR_UNKNOWN_KEY);

    CHECK_RESULT(s, tvx_settings_set(s, "user.ipd", huge), TVX_ERROR_WRONG_TYPE);
    CHECK_RESULT(s, tvx_settings_set(s, "user.hand", huge), TVX_ERROR_REFUSED);
    CHECK_RESULT(s, tvx_settings_set(s, "display.display[0].offset", huge), TVX_ERROR_WRONG_TYPE);
    /* A display's record key is its id, a number, so this text is a wrong type and not a duplicate
       or an unknown key. */
    CHECK_RESULT(s, tvx_settings_add_record(s, "display.display", huge, &count), TVX_ERROR_WRONG_TYPE);
    CHECK_RESULT(s, tvx_settings_is_changed(s, &flag), TVX_OK);
    CHECK(flag == 0);
    /* A text takes any length: stored, then given back whole. */
    CHECK_RESULT(s, tvx_settings_set(s, "user.audio.output_device", huge), TVX_OK);
    CHECK_RESULT(s, tvx_settings_get(s, "user.audio.output_device", NULL, 0), TVX_ERROR_BUFFER_TOO_SMALL);
    /* 16 MiB is 16777216 bytes, and the NUL makes 16777217: nothing was cut off on the way in. */
    CHECK(tvx_settings_needed_size(s) == size + 1);
    /* The object is closed without a save, so the long text is dropped and the file must still
       hold its old bytes. */
    tvx_settings_close(s);
    CHECK(same_file(path, before, before_size));
    free(index);
    free(huge);
    free(before);
}

/* The names are what ctest passes as CASE, so renaming one here means renaming it there. The busy
   case exists only where flock does. */
static const struct {
    const char* name;
    void (*run)(void);
} cases[] = {
    {"values", test_values},       {"errors", test_errors},         {"changes", test_changes},
    {"keys", test_keys},           {"records", test_records},       {"unreadable", test_unreadable},
    {"save_fails", test_save_fails}, {"changed_meanwhile", test_changed_meanwhile},
    {"locations", test_locations}, {"hostile", test_hostile},
#if !defined(_WIN32)
    {"busy", test_busy},
#endif
};

/* Runs a single case per process, so the failure count and the path buffers start fresh each time.
   The exit status is 0 for success, 1 for failed checks and 2 for a wrong call or setup. */
int main(int argc, char** argv) {
    size_t i;
    if (argc != 4) {
        fprintf(stderr, "usage: capi_test CASE WORK_FOLDER SAMPLE_FILE\n");
        return 2;
    }
    work = argv[2];
    sample = argv[3];
    /* The result is ignored because the folder may already exist; if it cannot be used, the first
       write_file ends the process with 2. */
    make_folder(work);
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        if (strcmp(cases[i].name, argv[1]) == 0) {
            cases[i].run();
            if (failures) fprintf(stderr, "%d checks failed\n", failures);
            /* The count itself is not returned: POSIX keeps only the low 8 bits of an exit status,
               so 256 failures would look like success. */
            return failures ? 1 : 0;
        }
    }
    /* An unknown name is an error, so that a misspelled test cannot pass by running nothing. */
    fprintf(stderr, "no case %s\n", argv[1]);
    return 2;
}
