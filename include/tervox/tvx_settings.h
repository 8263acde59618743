/* tvx_settings: the settings file for hosts in C and in every language that calls C
 * (Python through ctypes, C# through P/Invoke, game engines). Plain C99; the functions
 * are exported with C linkage from the same shared library as the C++ classes, and work
 * on the same file, by the same keys as the tervox-settings tool ("user.ipd",
 * "display.display[1].offset", "tracker.device[0].target[2].rotation"). A record is
 * named by its index or by its record key, as the tool's diff prints it:
 * "display.display[id=2].offset", "tracker.device[name=\"Display tracker\"].position".
 *
 * Values have one text form, the one tvx_settings_get() gives, tvx_settings_set() takes
 * and `tervox-settings show` prints: booleans "true" and "false", whole numbers in
 * decimal, floats in their shortest exact form ("0.065"), texts as they stand, choices by
 * name ("left"), vectors "(x, y, z)" and matrices row by row
 * "(m00, m01, m02; m10, m11, m12; m20, m21, m22)". Texts are NUL-terminated 8-bit texts:
 * UTF-8 as the file is, bytes of another encoding that the file holds passed on
 * unchanged; a new text that is not UTF-8 is refused where the file's encoding is UTF-8.
 *
 * Errors: every function that returns int returns TVX_OK (0) on success and one of the
 * negative TVX_ERROR_ codes below on failure; the object then also holds the code
 * (tvx_settings_last_error) and a sentence saying why (tvx_settings_error). A failed
 * call changes nothing: no value, no output argument (except a buffer, which is then
 * emptied), nothing in the file. A NULL argument is an error (TVX_ERROR_INVALID_ARGUMENT),
 * never a crash. No function prints, logs, exits, or lets a C++ exception out.
 *
 * Ownership: tvx_settings_open() creates an object that the host owns and frees with
 * tvx_settings_close(). Texts the library returns as `const char*` are owned by the
 * library: those of tvx_settings_error() by the object, valid until its next call;
 * descriptions (tvx_key_description) as long as the program runs. Values come into
 * buffers that the host owns.
 *
 * Threading: one object is used by one thread at a time (callers serialise); separate
 * objects may be used by separate threads at once. tvx_settings_api_version() may be
 * called from any thread at any time.
 *
 * Versions: TVX_SETTINGS_API_VERSION is the version of this header; it grows by one
 * with each release that adds to it. Nothing is ever removed or changed: a host built
 * against version N runs with any library whose tvx_settings_api_version() is N or more.
 */
#ifndef TERVOX_TVX_SETTINGS_H
#define TERVOX_TVX_SETTINGS_H

#include <stddef.h>

#if defined(_WIN32)
#  if defined(TERVOX_SETTINGS_BUILDING)
#    define TVX_SETTINGS_API __declspec(dllexport)
#  else
#    define TVX_SETTINGS_API __declspec(dllimport)
#  endif
#else
#  define TVX_SETTINGS_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define TVX_SETTINGS_API_VERSION 2

/* Results. */
#define TVX_OK 0                        /* success */
#define TVX_ERROR_INVALID_ARGUMENT (-1) /* a NULL argument, or a buffer NULL with a size */
#define TVX_ERROR_UNKNOWN_KEY (-2)      /* no such key, no record at that index, no key
                                           at that index of the list */
#define TVX_ERROR_WRONG_TYPE (-3)       /* the value is not of the key's type, or the
                                           typed function is not for the key's type */
#define TVX_ERROR_REFUSED (-4)          /* outside the allowed values, a number the file
                                           cannot hold, a read-only value, a record the
                                           section refuses */
#define TVX_ERROR_IMPLAUSIBLE (-5)      /* allowed but outside the plausible range:
                                           tvx_settings_set_forced() stores it */
#define TVX_ERROR_BUFFER_TOO_SMALL (-6) /* tvx_settings_needed_size() says how large */
#define TVX_ERROR_IO (-7)               /* the file cannot be read or written */
#define TVX_ERROR_BUSY (-8)             /* another program holds the file: try again */
#define TVX_ERROR_NO_MEMORY (-9)        /* out of memory */
#define TVX_ERROR_INTERNAL (-10)        /* an unexpected failure inside the library */

/* Value types of tvx_key_description.type. */
#define TVX_TYPE_BOOL 0   /* true or false: tvx_settings_get_bool */
#define TVX_TYPE_INT 1    /* a 32-bit whole number: tvx_settings_get_int */
#define TVX_TYPE_FLOAT 2  /* a 32-bit float: tvx_settings_get_double */
#define TVX_TYPE_TEXT 3   /* a text: tvx_settings_get */
#define TVX_TYPE_CHOICE 4 /* one of the names in `choices`: tvx_settings_get */
#define TVX_TYPE_VECTOR 5 /* 2 or 3 floats: tvx_settings_get_floats */
#define TVX_TYPE_MATRIX 6 /* a 3x3 matrix of floats, row by row: tvx_settings_get_floats */

typedef struct tvx_settings tvx_settings;

/* What a key holds. The host sets `size` to sizeof(tvx_key_description) before the call;
 * the library fills that many bytes, so a host built against an older, shorter form of
 * this structure keeps working. Fields are only ever added at the end. Every text is a
 * constant of the library (never NULL), valid as long as the program runs. */
typedef struct tvx_key_description {
    size_t size;                /* set by the host: sizeof(tvx_key_description) */
    const char* pattern;        /* the key with "[N]" for each index:
                                   "display.display[N].offset" */
    int type;                   /* TVX_TYPE_ */
    unsigned int components;    /* floats of a vector (2, 3) or matrix (9); else 1 */
    const char* unit;           /* "m", "degrees", "ms", "pixels"; "" where none */
    const char* default_value;  /* in the text form */
    const char* allowed;        /* the values accepted, in words: "1 to 480" */
    int has_range;              /* whether every component lies in minimum..maximum */
    double minimum;
    double maximum;
    int has_plausible_range;    /* whether values outside plausible_minimum..maximum */
    double plausible_minimum;   /*   are refused unless forced */
    double plausible_maximum;
    unsigned int choice_count;  /* for TVX_TYPE_CHOICE: the names accepted */
    const char* const* choices;
    unsigned int max_length;    /* the most bytes a text keeps; 0: no limit */
    int read_only;              /* whether the library never writes it */
    const char* description;    /* one line */
} tvx_key_description;

/* The TVX_SETTINGS_API_VERSION of the library that is running. */
TVX_SETTINGS_API int tvx_settings_api_version(void);

/* Opens the settings file at `path`, or, for NULL, the file a host finds at its
 * locations (the user's profile, then all users' profile; a file found at a later
 * location is first copied to the user's). An explicit path is that file only: no other
 * location is tried and nothing is written. Returns NULL only when out of memory. A file
 * that cannot be read still gives an object: tvx_settings_last_error() is then
 * TVX_ERROR_IO (or TVX_ERROR_BUSY) and tvx_settings_error() says why; its values read as
 * the defaults and every change is refused with that error, so nothing is ever written
 * over a file that was not read. The host frees the object with tvx_settings_close(). */
TVX_SETTINGS_API tvx_settings* tvx_settings_open(const char* path);

/* Frees the object. Saves nothing: unsaved changes are dropped. NULL does nothing. */
TVX_SETTINGS_API void tvx_settings_close(tvx_settings* settings);

/* The result of the object's last call (TVX_OK or a TVX_ERROR_ code); for a NULL object
 * TVX_ERROR_INVALID_ARGUMENT. */
TVX_SETTINGS_API int tvx_settings_last_error(const tvx_settings* settings);

/* The last call's error in one sentence, naming the key or the file
 * ("user.ipd: 64 is outside the plausible range 0.04 to 0.08 m"); "" after a success.
 * Never NULL; owned by the object and valid until its next call. */
TVX_SETTINGS_API const char* tvx_settings_error(const tvx_settings* settings);

/* Whether the last call failed because the file could not be written (1): its write
 * lock could not be had in the lock wait (TVX_ERROR_BUSY) or could not be made at all,
 * the file or its folder may not be written, the disk is full, a write failed; the old
 * file is then as it was. 0 after a success, after any other failure (a file that cannot
 * be read: 0) and for NULL. Tells apart the two kinds of TVX_ERROR_IO. Since version 2. */
TVX_SETTINGS_API int tvx_settings_write_failed(const tvx_settings* settings);

/* The size that the last call which filled a buffer needed: for texts in bytes, the
 * terminating NUL included; for tvx_settings_get_floats in floats. Set on success and on
 * TVX_ERROR_BUFFER_TOO_SMALL alike; 0 for a NULL object. */
TVX_SETTINGS_API size_t tvx_settings_needed_size(const tvx_settings* settings);

/* The path of the file the object reads and saves, in `buffer` of `size` bytes. */
TVX_SETTINGS_API int tvx_settings_file_path(tvx_settings* settings, char* buffer, size_t size);

/* The value of `key` in its text form, NUL-terminated, in `buffer` of `size` bytes. When
 * it does not fit: TVX_ERROR_BUFFER_TOO_SMALL, the buffer emptied (when size > 0) and the
 * size needed in tvx_settings_needed_size(). `buffer` may be NULL when `size` is 0, to ask
 * for the size alone (the result is then TVX_ERROR_BUFFER_TOO_SMALL). */
TVX_SETTINGS_API int tvx_settings_get(tvx_settings* settings, const char* key, char* buffer, size_t size);

/* The value of `key` as its type; TVX_ERROR_WRONG_TYPE for a key of another type.
 * get_bool gives 1 or 0; get_double takes int keys too and gives the double of the
 * float's shortest form (0.06, not 0.0599999986); get_floats takes float, vector and
 * matrix keys and fills the key's components (1, 2, 3 or 9) into `values`, which has room
 * for `count`: TVX_ERROR_BUFFER_TOO_SMALL when count is smaller, with the number needed
 * in tvx_settings_needed_size(). `values` may be NULL when `count` is 0, to ask for the
 * number alone (as tvx_settings_get asks for a size). */
TVX_SETTINGS_API int tvx_settings_get_bool(tvx_settings* settings, const char* key, int* value);
TVX_SETTINGS_API int tvx_settings_get_int(tvx_settings* settings, const char* key, int* value);
TVX_SETTINGS_API int tvx_settings_get_double(tvx_settings* settings, const char* key, double* value);
TVX_SETTINGS_API int tvx_settings_get_floats(tvx_settings* settings, const char* key, float* values,
                                             size_t count);

/* Changes `key` from its text form, through the section's own setter. Choice names are
 * taken in any letter case, booleans also as yes/no, on/off, 1/0. Refused, with nothing
 * changed: TVX_ERROR_WRONG_TYPE for a text not of the key's type; TVX_ERROR_REFUSED for a
 * value outside the allowed ones, one the file's six decimals cannot hold, a text too
 * long or with a character XML 1.0 forbids, a text that is not UTF-8 where the file's
 * encoding is UTF-8 (declared, or no declaration), a read-only value; TVX_ERROR_IMPLAUSIBLE for
 * a value outside the plausible range, which tvx_settings_set_forced() stores all the
 * same. A change reaches the file with tvx_settings_save(). */
TVX_SETTINGS_API int tvx_settings_set(tvx_settings* settings, const char* key, const char* value);
TVX_SETTINGS_API int tvx_settings_set_forced(tvx_settings* settings, const char* key, const char* value);

/* Typed forms of tvx_settings_set (same refusals). set_bool takes any int (0 is false);
 * set_double takes float and int keys (an int key only a whole number); set_floats takes
 * exactly the key's components. */
TVX_SETTINGS_API int tvx_settings_set_bool(tvx_settings* settings, const char* key, int value);
TVX_SETTINGS_API int tvx_settings_set_int(tvx_settings* settings, const char* key, int value);
TVX_SETTINGS_API int tvx_settings_set_double(tvx_settings* settings, const char* key, double value);
TVX_SETTINGS_API int tvx_settings_set_floats(tvx_settings* settings, const char* key, const float* values,
                                             size_t count);

/* Puts the default back: of a value key, of every field but the key of a record
 * ("display.display[0]"), of every value of a group or a section ("user"; lists in it
 * are emptied). Refused for a read-only value; in a group, read-only values are left as
 * they are. */
TVX_SETTINGS_API int tvx_settings_reset(tvx_settings* settings, const char* key);

/* Whether the object holds changes not yet saved (1) or not (0), in `changed`. */
TVX_SETTINGS_API int tvx_settings_is_changed(tvx_settings* settings, int* changed);

/* Saves what changed, each section through its own save (each writes the whole file by
 * replacing it: a failed save leaves the old file as it was). When another program wrote
 * the file since this object read it, the save writes the file as it is now with this
 * object's changes merged in (where both changed one value, this object's wins).
 * TVX_ERROR_BUSY when another program holds the file longer than the lock wait,
 * TVX_ERROR_IO when it cannot be written; what was not saved stays changed, so a later
 * call tries again. Nothing changed: TVX_OK, nothing written. */
TVX_SETTINGS_API int tvx_settings_save(tvx_settings* settings);

/* Whether another program wrote, replaced or removed the file since this object last read
 * or saved it (1) or not (0), in `changed`: a status check, nothing is read. */
TVX_SETTINGS_API int tvx_settings_has_file_changed(tvx_settings* settings, int* changed);

/* Reads the file again: every value then is what the file holds now. Records may come
 * and go: key lists of tvx_settings_key_count are made anew. Refused (TVX_ERROR_REFUSED),
 * with nothing changed, while the object holds unsaved changes: save them first (the save
 * merges them into the file as it is now) or put them back with a reset. An object whose
 * file could not be read tries again (TVX_OK once it can, and changes are then taken).
 * On failure nothing changes and the error says why. */
TVX_SETTINGS_API int tvx_settings_reload(tvx_settings* settings);

/* How long a save waits for another program to release the file, in milliseconds (5000
 * unless set; 0: not at all); a save still waiting then fails with TVX_ERROR_BUSY.
 * TVX_ERROR_INVALID_ARGUMENT for a negative wait. */
TVX_SETTINGS_API int tvx_settings_set_lock_wait(tvx_settings* settings, int milliseconds);

/* The value keys below `prefix` (a section "user", a group, a list
 * "display.display", a record "display.display[0]"; NULL or "" for every key), in the
 * order of the file: their number in `count`. The object keeps that list of keys;
 * tvx_settings_key_name() reads it by index until the next call of key_count. */
TVX_SETTINGS_API int tvx_settings_key_count(tvx_settings* settings, const char* prefix, size_t* count);

/* The key at `index` of the list that the last tvx_settings_key_count() made, into
 * `buffer` of `size` bytes (as tvx_settings_get). TVX_ERROR_UNKNOWN_KEY for an index at
 * or past the count (or before any key_count). */
TVX_SETTINGS_API int tvx_settings_key_name(tvx_settings* settings, size_t index, char* buffer, size_t size);

/* What `key` holds: a concrete key ("display.display[1].offset") of an existing record,
 * or a pattern ("display.display[N].offset"). `description->size` must be set. */
TVX_SETTINGS_API int tvx_settings_describe(tvx_settings* settings, const char* key,
                                           tvx_key_description* description);

/* The number of records of a list ("display.display", "tracker.device[0].target"). */
TVX_SETTINGS_API int tvx_settings_record_count(tvx_settings* settings, const char* list, size_t* count);

/* Appends a record to a list, its key field ("id", "name", ...) from `key_value` in its
 * text form (NULL or "" for the field's default) and every other field at its default;
 * its index goes to `index` unless that is NULL. Refused for a list of fixed slots and
 * when the section refuses the record (a display id in use). */
TVX_SETTINGS_API int tvx_settings_add_record(tvx_settings* settings, const char* list, const char* key_value,
                                             size_t* index);

/* Removes one record ("display.display[1]"); the later records move up one place. */
TVX_SETTINGS_API int tvx_settings_remove_record(tvx_settings* settings, const char* record);

#ifdef __cplusplus
}
#endif

#endif
