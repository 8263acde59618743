// Settings: the settings document. One object stands for one "Settings.xml": it finds the
// file at one of four locations, parses it into one TinyXML document that it owns, holds
// the three values of the root element, creates the five sections on demand and writes
// the file back.
//
// Threading: the library starts no thread of its own: every call, a load or a save of a
// file of any size included, runs to its end on the caller's thread, and nothing runs
// between calls. An object, its sections and their shared document are used by one thread
// at a time; callers serialise access.
#ifndef TERVOX_SETTINGS_H
#define TERVOX_SETTINGS_H

#include <string>

#include <tervox/Export.h>
#include <tervox/SettingsBase.h>

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT Settings : public SettingsBase {
public:
    // Which file location; load() tries the locations from the current one onward.
    enum Source : int {
        SOURCE_EXPLICIT_PATH = 0,      // the path given to Settings(const char*)
        SOURCE_USER_PROFILE = 1,       // <UserProfile>/Tervox/Settings.xml
        SOURCE_ALL_USERS_PROFILE = 2,  // <AllUsersProfile>/Tervox/Settings.xml
        SOURCE_FALLBACK = 3,           // the same file as SOURCE_ALL_USERS_PROFILE
    };

    // Locations from the user profile onward; loads at once when `loadNow` is true (the
    // result of that load is dropped: see load()).
    explicit Settings(bool loadNow = false);

    // Locations from `filePath` onward (a null path is the empty path); does not load.
    explicit Settings(const char* filePath);

    // Deletes the document, then the sections. Saves nothing.
    ~Settings() override;

    // A deep copy: the copy takes the four paths, the root values, the source and the
    // dirty flag, and a document of its own cloned from this one. Its sections are
    // created afresh, from its own document, when first requested. An assignment keeps
    // the sections this object handed out (their pointers stay valid): each is given the
    // new document and loaded from it, as load() does.
    Settings(const Settings& other);
    Settings& operator=(const Settings& other);

    // Walks the locations from getSource() on and parses the first file that is a
    // readable settings document; then reads the root values and clears the dirty flag.
    // A file found at a later location is copied to the user location, the source
    // becomes SOURCE_USER_PROFILE and the result is that of the copy. False when every
    // location failed: the document is then empty and named after the fallback path, and
    // the root values and the dirty flag keep their values; getLastError() names the
    // first location whose file does not load and why, or says that there is no file (or
    // why the copy failed). Sections handed out before stay valid: each is given the new
    // document and loaded again.
    bool load() override;

    // Reads the file at the current location (getFilePath(getSource())) and tries no
    // other: as load() does when that file loads. False when it does not load, with
    // getLastError() saying why; nothing further is read, copied or written, the root
    // values and the dirty flag keep their values, and the document is left empty (or
    // partly parsed) and named after that path. For a program that must read one file and
    // write nothing (a viewer, a checker), or that looks at each location in turn.
    bool loadAtSource();

    // Writes the root values into the document (creating a document with a declaration
    // when there is none) and the whole document to its file. Does not save the
    // sections. True when the file was written and the dirty flag cleared; false leaves
    // the old file and the dirty flag as they were, and getLastError() says why.
    //
    // Every save, this one and each section's, holds the write lock of the file
    // ("Settings.xml.lock" beside it) while it reads, merges and writes, and waits for it
    // up to getLockWait(); a file that stays busy fails the save (CAUSE_BUSY) and stays
    // as it was. When another program wrote the file since this object's values were
    // read, the save writes the file as it is now with this object's changes of its own
    // part (the root values, or the section) merged in, and the document becomes that
    // merged file; see the README, "Several programs, one file".
    bool save() override;

    // What the library did to other files than the one it read or wrote, for a program
    // that tells its user (the library itself says nothing): the copy that load() made of
    // the file it found at a later location (an all-users file copied to the user
    // location, which from then on hides later changes of the all-users file), and a
    // file that did not load and was moved out of the way, to
    // "<path>.unreadable-<UTC time>", before that copy or a save took its place. As of the
    // last load() and the saves since (a reload() or a failed load() starts afresh); the
    // texts are empty where nothing of the kind happened.
    struct FileActions {
        std::string copiedFrom;       // the file load() found at a later location, copied
        std::string copiedTo;         //   to this path: the user location
        std::string keptAside;        // the path of a file that did not load, moved
        std::string keptAsideAs;      //   to this name
        std::string keptAsideReason;  // why it did not load
    };
    FileActions getFileActions() const;

    // Whether the file on disk is no longer the one this object last read or wrote (a
    // status check: nothing is read or parsed). False right after a load() or save() of
    // this object or of its sections; true when another program wrote, replaced or
    // removed the file since (or made one where there was none).
    bool hasFileChanged() const;

    // Reads the file again (the one the document is named after; without a document, as
    // load() does) and reloads the root values and every section that holds no unsaved
    // changes; those that do keep them, and their next save merges them into the file as
    // it is then. Unsaved are the changes the dirty flag shows and the values stored since
    // the section's last load or save by the setters that leave the flag alone (the sensor
    // data, the default targets, the tracker's hidden flag). When the file has not changed, only the clean parts
    // whose values are older than the document are read again (a save of another part
    // of this object merged other programs' changes into the document). False,
    // with nothing changed and getLastError() saying why, when the file does not load.
    // Sections handed out stay valid (they are given the new document).
    bool reload();

    // How long a save waits for another program to release the file's write lock, in
    // milliseconds (5000 by default; 0: not at all). The wait starts again whenever
    // another program's save comes through meanwhile, so a queue of savers never makes a
    // save fail, only a program that holds the lock that long without writing.
    void setLockWait(int milliseconds);
    int getLockWait() const { return lockWait; }

    // The section of that type, created and loaded on its first request (cast it to the
    // class that the type names). Null when there is no document yet or for a type
    // outside 0 to 4. The Settings object keeps ownership: the pointer stays valid until
    // the object is destroyed.
    SettingsBase* getSettings(SettingsBase::Type type);

    // The document the sections share, for hosts that inspect the file beyond the
    // sections (after a failed load it holds TinyXML's error, row and column). Owned by
    // this object; valid until the next load() or reload() or the object's destruction
    // (a save that merged another program's changes replaces its content). Null before
    // the first load() or save().
    TiXmlDocument* getDocument() const { return document; }

    // Whether the file at `path` is a settings document that load() would accept: a
    // regular file within the size, depth and attribute limits that parses. Reads only;
    // writes nothing anywhere. When it is not and `reason` is not null, `reason` says why
    // (for a parse error with its line and column).
    static bool isLoadableFile(const char* path, std::string* reason = nullptr);

    // Stores the location load() starts from. False for a value outside 0 to 3, nothing
    // changed. Neither loads nor marks the object dirty.
    bool setSource(Source source);
    Source getSource() const { return source; }

    // The file path of that location, owned by this object and valid until the path
    // changes; null when the path is empty or the value is outside 0 to 3.
    const char* getFilePath(Source source);

    // Root values. Setters store the text on every call and mark the object dirty, also
    // when it does not change; a null text is ignored (setVersion then returns false).
    // The file cannot hold control characters other than tab, line feed and carriage
    // return (nor U+FFFE, U+FFFF): setVersion refuses a text with one (false, nothing
    // changed), the other two setters drop them. Getters never return null; the text is
    // owned by this object and valid until that value next changes.
    bool setVersion(const char* version);
    const char* getVersion() const { return version.c_str(); }
    void setLogFileDirectory(const char* directory);
    const char* getLogFileDirectory() const { return logFileDirectory.c_str(); }
    void setCalibrationFilePath(const char* path);
    const char* getCalibrationFilePath() const { return calibrationFilePath.c_str(); }

private:
    void initialize();
    bool generateFilePath(Source source, std::string& path);
    bool loadRoot(bool walk);
    bool loadXml(bool walk);
    bool loadXmlDocument(const char* path);
    bool copyToUserLocation(const std::string& foundAt, const std::string& userPath, SettingsError& verdict);
    bool loadSettings(SettingsBase::Type type);
    void readRootValues();
    void adoptDocument(TiXmlDocument* next);
    void copyFrom(const Settings& other);
    // Hands the current document to every section created so far; `read`: each loads it.
    void reloadSections(bool read);
    void deleteSections();

    std::string filePaths[4];
    std::string version;
    std::string logFileDirectory;
    std::string calibrationFilePath;
    Source source;
    SettingsBase* sections[5];
    int lockWait;
};

}  // namespace internal
}  // namespace tervox

#endif
