// The C functions over the key model: each one checks its arguments, calls the public
// C++ API, turns the outcome into a result code and a sentence kept in the object, and
// catches every exception, so that none crosses into a C caller.
#include <tervox/tvx_settings.h>

#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <tervox/Settings.h>
#include <tervox/SettingsError.h>
#include <tervox/SettingsKeys.h>

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::internal::SettingsError;
using tervox::internal::SettingsKeys;

// What a C caller's handle points to: the settings, the key model over them, how reading the file
// went, and the outcome of the last call. `keys` is built on `*settings`, so it is declared after
// it and destroyed before it.
struct tvx_settings {
    std::unique_ptr<Settings> settings;
    std::unique_ptr<SettingsKeys> keys;

    // The path given to tvx_settings_open, when one was.
    bool explicitPath = false;
    std::string path;

    // Whether a file was read: only then are changes taken. When not, why not, and
    // whether that was a failed write (the copy to the user location).
    bool readable = false;
    // Kept apart from `code`, which later calls overwrite: changesTaken() reports this reason
    // again for each change it refuses.
    int openCode = TVX_OK;
    std::string openError;
    bool openWriteFailed = false;

    // The last call's outcome. `fixedText`, a constant, stands in for `text` when the
    // sentence itself could not be made (out of memory).
    int code = TVX_OK;
    std::string text;
    const char* fixedText = nullptr;
    // The size the last measured result takes: bytes with the terminator for text, a number of
    // floats for tvx_settings_get_floats. Neither succeed() nor the failing functions reset it.
    size_t needed = 0;
    bool writeFailed = false;

    // The keys of the last tvx_settings_key_count().
    std::vector<std::string> keyList;
    // An empty keyList can be a real answer, so a flag tells whether the list stands. Changes and
    // reloads drop it, since the records and thus the indexes may differ afterwards.
    bool haveKeyList = false;

    int succeed() {
        code = TVX_OK;
        text.clear();
        fixedText = nullptr;
        writeFailed = false;
        return TVX_OK;
    }
    // `writing`: the failure is one of writing the file.
    int fail(int result, const std::string& why, bool writing = false) {
        fixedText = nullptr;
        // This copy can throw for lack of memory. guarded() then replaces the whole outcome
        // through failFixed(), so a half-set one is not left behind.
        text = why;
        code = result;
        writeFailed = writing;
        return result;
    }
    // Allocates nothing, so it can still report that memory ran out. Only the pointer is kept:
    // `why` must outlive the object, which is why callers pass string literals.
    int failFixed(int result, const char* why) noexcept {
        text.clear();
        fixedText = why;
        code = result;
        writeFailed = false;
        return result;
    }
    int missing(const char* argument) { return fail(TVX_ERROR_INVALID_ARGUMENT, std::string(argument) + " is NULL"); }

    // The outcome of the key model's last call.
    int fromKeys();
    // The outcome of a failed save: busy or another failure to write, with the file's own
    // reason.
    int saveFailure();
    // TVX_OK when changes are taken; else the reason the file was not read.
    int changesTaken() {
        if (readable) return TVX_OK;
        return fail(openCode, openError + "; nothing is changed or written", openWriteFailed);
    }
    int putText(const std::string& value, char* buffer, size_t size, const char* what);
    // Reads the file the object holds again, every value and section; nothing changes
    // when it cannot be read.
    int reread();
};

namespace {

// Runs `body` for the object, turning every exception into a result.
template <typename Body>
int guarded(tvx_settings* settings, Body body) noexcept {
    // Without an object there is nowhere to keep a sentence; the code is all the caller gets.
    if (!settings) return TVX_ERROR_INVALID_ARGUMENT;
    try {
        return body(*settings);
    } catch (const std::bad_alloc&) {
        return settings->failFixed(TVX_ERROR_NO_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        try {
            // Building this sentence allocates and may throw in its turn, hence the inner try: an
            // exception leaving a noexcept function would end the program.
            return settings->fail(TVX_ERROR_INTERNAL, std::string("internal error: ") + e.what());
        } catch (...) {
            return settings->failFixed(TVX_ERROR_INTERNAL, "internal error");
        }
    } catch (...) {
        return settings->failFixed(TVX_ERROR_INTERNAL, "internal error");
    }
}

// Divides failures of writing from the rest, which concern finding or reading a file. CAUSE_NONE
// counts among the rest, so saveFailure() passes over objects that hold no error.
bool isWriteCause(SettingsError::Cause cause) {
    switch (cause) {
        case SettingsError::CAUSE_BUSY:
        case SettingsError::CAUSE_READ_ONLY:
        case SettingsError::CAUSE_OWNER:
        case SettingsError::CAUSE_PERMISSION:
        case SettingsError::CAUSE_DISK_FULL:
        case SettingsError::CAUSE_IO:
        case SettingsError::CAUSE_OTHER:
            return true;
        default:
            return false;
    }
}

// Only a busy file has a code of its own, as trying again may help there; the other causes,
// reading ones included, become TVX_ERROR_IO and differ in their sentence.
int codeOfCause(SettingsError::Cause cause) { return cause == SettingsError::CAUSE_BUSY ? TVX_ERROR_BUSY : TVX_ERROR_IO; }

// Reads the file at the path given only, or walks the locations when none was; records
// whether a file was read, or why not.
void readFile(tvx_settings& s) {
    std::string reason;
    s.openWriteFailed = false;
    // An explicit path is probed before load(), because load() walks on from a location that
    // fails: it would take a file from another location and copy it to the user's. The probe makes
    // a bad explicit file an error instead.
    if (s.explicitPath && !Settings::isLoadableFile(s.path.c_str(), &reason)) {
        s.openCode = TVX_ERROR_IO;
        s.openError = s.path + ": " + reason;
    } else if (!s.settings->load()) {
        const SettingsError::Cause cause = s.settings->getLastError().getCause();
        s.openCode = codeOfCause(cause);
        s.openWriteFailed = isWriteCause(cause);  // a file found, not copied to the user location
        s.openError = s.settings->getLastError().getMessage();
        if (s.openError.empty()) s.openError = "no settings file at any location";
    } else {
        // Once an open has succeeded, nothing clears this: tvx_settings_reload() comes back here
        // only while it is false, and reread() leaves it alone.
        s.readable = true;
        s.openCode = TVX_OK;
        s.openError.clear();
    }
}

void openFile(tvx_settings& s, const char* path) {
    s.explicitPath = path != nullptr;
    if (path) s.path = path;
    // Neither constructor call loads anything. The reading is left to readFile(), which can record
    // why it failed.
    s.settings.reset(path ? new Settings(path) : new Settings(false));
    s.keys.reset(new SettingsKeys(*s.settings));
    readFile(s);
    // readFile() fills only the open fields; this makes the same result the outcome of the call.
    if (s.readable) s.succeed();
    else s.fail(s.openCode, s.openError, s.openWriteFailed);
}

}  // namespace

int tvx_settings::fromKeys() {
    const std::string why = keys->getLastErrorReason();
    switch (keys->getLastError()) {
        case SettingsKeys::ERROR_NONE: return succeed();
        case SettingsKeys::ERROR_UNKNOWN_KEY: return fail(TVX_ERROR_UNKNOWN_KEY, why);
        case SettingsKeys::ERROR_WRONG_TYPE: return fail(TVX_ERROR_WRONG_TYPE, why);
        case SettingsKeys::ERROR_REFUSED: return fail(TVX_ERROR_REFUSED, why);
        case SettingsKeys::ERROR_IMPLAUSIBLE: return fail(TVX_ERROR_IMPLAUSIBLE, why);
        // The key model knows only that saving failed. The cause, such as busy or disk full, is
        // held by the object that tried to write.
        case SettingsKeys::ERROR_NOT_SAVED: return saveFailure();
    }
    // Reached for an error value that has no case above.
    return fail(TVX_ERROR_INTERNAL, why);
}

int tvx_settings::saveFailure() {
    // The object that failed holds a failure of writing; sections that were not saved
    // hold at most one of reading.
    for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type) {
        // getSettings() makes and loads a section not used so far, and gives null when there is no
        // document, hence the check below.
        const SettingsBase* section = settings->getSettings(static_cast<SettingsBase::Type>(type));
        if (section && isWriteCause(section->getLastError().getCause()))
            return fail(codeOfCause(section->getLastError().getCause()), section->getLastError().getMessage(), true);
    }
    // The root object saves its own attributes apart from the sections, so its error is asked for
    // too, after theirs.
    const SettingsError& error = settings->getLastError();
    if (isWriteCause(error.getCause())) return fail(codeOfCause(error.getCause()), error.getMessage(), true);
    // No object names a write cause: the key model's own reason serves, still marked as a failure
    // to write.
    return fail(TVX_ERROR_IO, keys->getLastErrorReason(), true);
}

int tvx_settings::reread() {
    haveKeyList = false;
    // The file of the current source is where load() starts. After a walk that copied a file to
    // the user location, that is the copy, not the file first found.
    const char* file = settings->getFilePath(settings->getSource());
    std::string reason;
    if (!file) return fail(TVX_ERROR_IO, "the settings have no file");
    // load() deletes the old document before it reads the new one, and would walk on to other
    // locations. Probing first keeps a missing or broken file from costing the values held now.
    if (!Settings::isLoadableFile(file, &reason)) return fail(TVX_ERROR_IO, std::string(file) + ": " + reason);
    if (!settings->load()) return fail(codeOfCause(settings->getLastError().getCause()), settings->getLastError().getMessage());
    return succeed();
}

// Copies the value with its terminator, or measures it: a null buffer with size 0 fails as too
// small but sets `needed`. For "abc", `needed` is 4: size 4 gets the text, size 3 gets an empty
// string and the error. Text is never cut short.
int tvx_settings::putText(const std::string& value, char* buffer, size_t size, const char* what) {
    if (!buffer && size) return missing("buffer");
    needed = value.size() + 1;
    if (size < needed) {
        // Leaves a terminated string even on failure, so a caller that ignores the result does not
        // read old bytes as text.
        if (size) buffer[0] = '\0';
        return fail(TVX_ERROR_BUFFER_TOO_SMALL, std::string(what) + ": needs a buffer of " + std::to_string(needed) +
                                                    " bytes; it has " + std::to_string(size));
    }
    std::memcpy(buffer, value.c_str(), needed);
    return succeed();
}

namespace {

// One setter: the arguments checked, changes taken only from a file that was read.
template <typename Store>
int change(tvx_settings* settings, const char* name, const char* key, bool needsValue, Store store) {
    // The arguments are checked before the file's state, so a null key is reported as such even
    // when no file was read.
    return guarded(settings, [&](tvx_settings& s) {
        if (!key) return s.missing(name);
        // Setters that take a pointer pass it here, where it converts to false when null; those
        // that take a plain number pass true.
        if (!needsValue) return s.missing("value");
        // Any code but TVX_OK stops the change; the condition relies on TVX_OK being zero.
        if (const int refused = s.changesTaken()) return refused;
        // Dropped before the store runs, so a store that fails also ends the key list.
        s.haveKeyList = false;
        return store(*s.keys) ? s.succeed() : s.fromKeys();
    });
}


}  // namespace

extern "C" {

// The number compiled into the library, which a caller can compare with the one in the header it
// was built with.
int tvx_settings_api_version(void) { return TVX_SETTINGS_API_VERSION; }

// Null means that memory ran out. Any other failure still gives an object, which holds the reason
// and has to be closed like a good one; as long as no file was read, its setters refuse with that
// reason.
tvx_settings* tvx_settings_open(const char* path) {
    tvx_settings* s = new (std::nothrow) tvx_settings;
    if (!s) return nullptr;
    try {
        openFile(*s, path);
    } catch (const std::bad_alloc&) {
        delete s;
        return nullptr;
    } catch (...) {
        // With this false, changesTaken() refuses changes to settings that were only partly set
        // up.
        s->readable = false;
        s->openCode = TVX_ERROR_INTERNAL;
        s->failFixed(TVX_ERROR_INTERNAL, "internal error while opening the settings");
    }
    return s;
}

void tvx_settings_close(tvx_settings* settings) {
    try {
        delete settings;
    } catch (...) {
    }
}

int tvx_settings_last_error(const tvx_settings* settings) { return settings ? settings->code : TVX_ERROR_INVALID_ARGUMENT; }

// The object owns the returned text, which holds only until the next call that sets an outcome, or
// until the close. Asking for it changes nothing.
const char* tvx_settings_error(const tvx_settings* settings) {
    if (!settings) return "the settings object is NULL";
    return settings->fixedText ? settings->fixedText : settings->text.c_str();
}

// Tells a failed write from a failed read, which can share TVX_ERROR_IO. It also covers an open
// that found a file but could not copy it to the user location.
int tvx_settings_write_failed(const tvx_settings* settings) {
    return settings && settings->code != TVX_OK && settings->writeFailed ? 1 : 0;
}

size_t tvx_settings_needed_size(const tvx_settings* settings) { return settings ? settings->needed : 0; }

int tvx_settings_file_path(tvx_settings* settings, char* buffer, size_t size) {
    return guarded(settings, [&](tvx_settings& s) {
        // This is the path of the current source, whether or not a file was read there. With no
        // path the result is an empty string and TVX_OK, not an error.
        const char* path = s.settings ? s.settings->getFilePath(s.settings->getSource()) : nullptr;
        return s.putText(path ? path : "", buffer, size, "the file path");
    });
}

int tvx_settings_get(tvx_settings* settings, const char* key, char* buffer, size_t size) {
    // Unlike the setters, the getters do not ask changesTaken(): they pass the key to the key
    // model even when no file was read.
    return guarded(settings, [&](tvx_settings& s) {
        if (!key) return s.missing("key");
        std::string value;
        if (!s.keys->get(key, value)) return s.fromKeys();
        return s.putText(value, buffer, size, key);
    });
}

int tvx_settings_get_bool(tvx_settings* settings, const char* key, int* value) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!key) return s.missing("key");
        if (!value) return s.missing("value");
        // Read into a local first, so the caller's variable is written only on success and keeps
        // its value on failure. The int and double getters do the same.
        bool flag = false;
        if (!s.keys->getBool(key, flag)) return s.fromKeys();
        *value = flag ? 1 : 0;
        return s.succeed();
    });
}

int tvx_settings_get_int(tvx_settings* settings, const char* key, int* value) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!key) return s.missing("key");
        if (!value) return s.missing("value");
        int number = 0;
        if (!s.keys->getInt(key, number)) return s.fromKeys();
        *value = number;
        return s.succeed();
    });
}

int tvx_settings_get_double(tvx_settings* settings, const char* key, double* value) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!key) return s.missing("key");
        if (!value) return s.missing("value");
        double number = 0;
        if (!s.keys->getFloat(key, number)) return s.fromKeys();
        *value = number;
        return s.succeed();
    });
}

int tvx_settings_get_floats(tvx_settings* settings, const char* key, float* values, size_t count) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!key) return s.missing("key");
        if (!values && count) return s.missing("values");
        // The description gives the number of components, so the key can be read whole before the
        // caller's room is compared with it.
        const SettingsKeys::Description* description = s.keys->describe(key);
        if (!description) return s.fromKeys();
        std::vector<float> read(description->components);
        if (!s.keys->getFloats(key, read.data(), description->components)) return s.fromKeys();
        // Counted in floats, not bytes, and set on success too.
        s.needed = read.size();
        // All or nothing: for a key of three components, a count of 2 fails with `needed` at 3 and
        // writes nothing, while a count of 4 fills the first three and leaves the fourth alone.
        if (count < read.size())
            return s.fail(TVX_ERROR_BUFFER_TOO_SMALL, std::string(key) + ": needs room for " +
                                                          std::to_string(read.size()) + " floats; it has " +
                                                          std::to_string(count));
        std::memcpy(values, read.data(), read.size() * sizeof(float));
        return s.succeed();
    });
}


int tvx_settings_set(tvx_settings* settings, const char* key, const char* value) {
    return change(settings, "key", key, value, [&](SettingsKeys& k) { return k.set(key, value); });
}

int tvx_settings_set_forced(tvx_settings* settings, const char* key, const char* value) {
    // Differs from tvx_settings_set only in the third argument passed to the key model.
    return change(settings, "key", key, value, [&](SettingsKeys& k) { return k.set(key, value, true); });
}

int tvx_settings_set_bool(tvx_settings* settings, const char* key, int value) {
    // Any value but zero counts as true, following C.
    return change(settings, "key", key, true, [&](SettingsKeys& k) { return k.setBool(key, value != 0); });
}

int tvx_settings_set_int(tvx_settings* settings, const char* key, int value) {
    return change(settings, "key", key, true, [&](SettingsKeys& k) { return k.setInt(key, value); });
}

int tvx_settings_set_double(tvx_settings* settings, const char* key, double value) {
    return change(settings, "key", key, true, [&](SettingsKeys& k) { return k.setFloat(key, value); });
}

int tvx_settings_set_floats(tvx_settings* settings, const char* key, const float* values, size_t count) {
    // `values` doubles as the needsValue flag, so a null array is refused even with a count of 0.
    return change(settings, "key", key, values, [&](SettingsKeys& k) {
        // A bare cast could turn a huge count into a small, plausible one: with a 32-bit unsigned
        // int, 4294967299 would become 3. Here everything above 16 arrives as 16.
        const unsigned int given = count > 16 ? 16u : static_cast<unsigned int>(count);
        return k.setFloats(key, values, given);
    });
}

int tvx_settings_reset(tvx_settings* settings, const char* key) {
    return change(settings, "key", key, true, [&](SettingsKeys& k) { return k.reset(key); });
}

int tvx_settings_is_changed(tvx_settings* settings, int* changed) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!changed) return s.missing("changed");
        *changed = s.keys->isChanged() ? 1 : 0;
        return s.succeed();
    });
}

int tvx_settings_save(tvx_settings* settings) {
    return guarded(settings, [&](tvx_settings& s) {
        if (const int refused = s.changesTaken()) return refused;
        // Nothing to write counts as success, and the file is not touched.
        if (!s.keys->isChanged()) return s.succeed();
        // Has to be asked before the save, which itself rewrites the file and so hides whether
        // another program had changed it.
        const bool merges = s.settings->hasFileChanged();
        if (!s.keys->save()) return s.fromKeys();
        // A save that merged another program's changes wrote them to the file, but the
        // sections it did not save still hold what they read before: read them again.
        if (merges && !s.keys->isChanged()) s.reread();
        // The changes are in the file by now, so this overwrites whatever outcome reread() left: a
        // failed reread does not make the save a failure.
        return s.succeed();
    });
}

// Compares the file's stamp with the one noted for the loaded document, and loads nothing: the
// values stay as they are until a reload.
int tvx_settings_has_file_changed(tvx_settings* settings, int* changed) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!changed) return s.missing("changed");
        *changed = s.settings->hasFileChanged() ? 1 : 0;
        return s.succeed();
    });
}

int tvx_settings_reload(tvx_settings* settings) {
    return guarded(settings, [&](tvx_settings& s) {
        s.haveKeyList = false;
        // Nothing was read so far, so this repeats the attempt of the open, walk and copy
        // included. No unsaved changes can be lost, as setters are refused in this state.
        if (!s.readable) {
            readFile(s);
            return s.readable ? s.succeed() : s.fail(s.openCode, s.openError, s.openWriteFailed);
        }
        // This call makes every value what the file holds now, which unsaved changes
        // would contradict (they would be dropped, or kept against the promise): it waits
        // until they are saved.
        if (s.keys->isChanged())
            return s.fail(TVX_ERROR_REFUSED, "the settings hold unsaved changes: save them before a reload");
        return s.reread();
    });
}

int tvx_settings_set_lock_wait(tvx_settings* settings, int milliseconds) {
    return guarded(settings, [&](tvx_settings& s) {
        // Settings::setLockWait() would quietly turn a negative wait into 0; refusing it here lets
        // the caller know.
        if (milliseconds < 0)
            return s.fail(TVX_ERROR_INVALID_ARGUMENT, "the lock wait is negative: " + std::to_string(milliseconds));
        s.settings->setLockWait(milliseconds);
        return s.succeed();
    });
}

int tvx_settings_key_count(tvx_settings* settings, const char* prefix, size_t* count) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!count) return s.missing("count");
        // Dropped first, so that after a failure tvx_settings_key_name() does not answer from an
        // older list.
        s.haveKeyList = false;
        s.keyList = s.keys->getKeys(prefix);
        // getKeys() returns just a list, and an empty one may be valid; only the last error tells
        // whether it failed.
        if (s.keys->getLastError() != SettingsKeys::ERROR_NONE) return s.fromKeys();
        s.haveKeyList = true;
        *count = s.keyList.size();
        return s.succeed();
    });
}

int tvx_settings_key_name(tvx_settings* settings, size_t index, char* buffer, size_t size) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!s.haveKeyList)
            return s.fail(TVX_ERROR_UNKNOWN_KEY, "no list of keys: call tvx_settings_key_count first");
        // Indexes run from 0 to the count less one: with three keys, index 3 gives "no key at
        // index 3 of 3".
        if (index >= s.keyList.size())
            return s.fail(TVX_ERROR_UNKNOWN_KEY, "no key at index " + std::to_string(index) + " of " +
                                                     std::to_string(s.keyList.size()));
        return s.putText(s.keyList[index], buffer, size, "the key name");
    });
}

int tvx_settings_describe(tvx_settings* settings, const char* key, tvx_key_description* description) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!key) return s.missing("key");
        if (!description) return s.missing("description");
        // The caller sets `size` to the size of its own structure before the call. It must reach
        // at least through `pattern`; a smaller value is taken as not set.
        if (description->size < offsetof(tvx_key_description, pattern) + sizeof(description->pattern))
            return s.fail(TVX_ERROR_INVALID_ARGUMENT, "description: its size is not set");
        const SettingsKeys::Description* found = s.keys->describe(key);
        if (!found) return s.fromKeys();
        tvx_key_description full;
        std::memset(&full, 0, sizeof full);
        // The text fields and `choices` are handed over as pointers into the key model's
        // description, so the caller must not free them.
        full.pattern = found->pattern;
        full.type = found->type;
        full.components = found->components;
        full.unit = found->unit;
        full.default_value = found->defaultValue;
        full.allowed = found->allowed;
        full.has_range = found->hasRange ? 1 : 0;
        full.minimum = found->minimum;
        full.maximum = found->maximum;
        full.has_plausible_range = found->hasPlausibleRange ? 1 : 0;
        full.plausible_minimum = found->plausibleMinimum;
        full.plausible_maximum = found->plausibleMaximum;
        full.choice_count = found->choiceCount;
        full.choices = found->choices;
        full.max_length = found->maxLength;
        full.read_only = found->readOnly ? 1 : 0;
        full.description = found->description;
        // Lets caller and library hold structures of different length. If the library's has 120
        // bytes, a caller with 96 gets the first 96, and one with 136 gets 120 and keeps its last
        // 16 as they were.
        const size_t size = description->size < sizeof full ? description->size : sizeof full;
        // Set before the copy, which overwrites the caller's `size`: afterwards it tells how many
        // bytes were filled.
        full.size = size;
        std::memcpy(description, &full, size);
        return s.succeed();
    });
}

int tvx_settings_record_count(tvx_settings* settings, const char* list, size_t* count) {
    return guarded(settings, [&](tvx_settings& s) {
        if (!list) return s.missing("list");
        if (!count) return s.missing("count");
        unsigned int records = 0;
        if (!s.keys->getRecordCount(list, records)) return s.fromKeys();
        *count = records;
        return s.succeed();
    });
}

int tvx_settings_add_record(tvx_settings* settings, const char* list, const char* key_value, size_t* index) {
    return change(settings, "list", list, true, [&](SettingsKeys& k) {
        unsigned int added = 0;
        if (!k.addRecord(list, key_value, &added)) return false;
        // `index` is optional, and is written only when the record was added.
        if (index) *index = added;
        return true;
    });
}

int tvx_settings_remove_record(tvx_settings* settings, const char* record) {
    // As with every change, the key list is dropped: call tvx_settings_key_count() again before
    // asking for names by index.
    return change(settings, "record", record, true, [&](SettingsKeys& k) { return k.removeRecord(record); });
}

}  // extern "C"
