// The document a Settings object owns: the XML of its file, and what the saves of its
// parts (the five sections and the root values) need to merge what other programs wrote
// meanwhile: the version of the file each part's values came from, and how long a save
// waits for the write lock. Sections only see a TiXmlDocument*; a save finds this behind
// it. A host's own plain TiXmlDocument has none of it: saves of sections over it lock
// the file but cannot merge.
#ifndef TERVOX_FILE_SETTINGSDOCUMENT_H
#define TERVOX_FILE_SETTINGSDOCUMENT_H

#include <string>

#include <tinyxml.h>

#include "file/WriteLock.h"
#include "platform/Platform.h"

namespace tervox {
namespace internal {

class SettingsBase;

class SettingsDocument : public TiXmlDocument {
public:
    // The parts that save on their own: the sections by their SettingsBase::Type, then
    // the root values.
    static constexpr int ROOT = 5;
    static constexpr int PARTS = 6;

    explicit SettingsDocument(const std::string& path);

    // A copy of the XML, the file version and the wait; no part has a version of its own
    // (nor an owner) in the copy.
    SettingsDocument(const SettingsDocument& other);
    SettingsDocument& operator=(const SettingsDocument&) = delete;

    // The SettingsDocument behind `document`; null for a plain TiXmlDocument (or null).
    static SettingsDocument* of(TiXmlDocument* document);

    // The file as this document last read or wrote it: its stamp (not there: a document
    // made anew, or a walk that found nothing) and, when it parsed, its version.
    const platform::FileStamp& fileStamp() const { return stamp_; }
    const platform::SharedVersion& fileVersion() const { return version_; }
    void setFile(const platform::FileStamp& stamp, const platform::SharedVersion& parsed);

    // The object that holds the values of `part` for the Settings object: its own section,
    // or the Settings object itself for ROOT. Other objects over the document (a host's
    // own section, a copy) have no version of their own: theirs is the document's.
    void setOwner(int part, const SettingsBase* owner);

    // `who` now holds the values of `part` as the document holds them, i.e. as of the
    // document's file version (after a load of the part, or a save). Values it set before
    // no longer count as unsaved (see valuesSet).
    void partLoaded(int part, const SettingsBase* who);

    // `who` set values of `part` that its dirty flag does not show (the setters that leave
    // the flag alone). Until it loads or saves the part, they count as unsaved: a reload
    // keeps them, and the next save writes them (merged, where another program wrote).
    void valuesSet(int part, const SettingsBase* who);

    // Whether `who`, the owner of `part`, holds such values.
    bool holdsSetValues(int part, const SettingsBase* who) const;

    // The version of the file that `who`'s values of `part` came from: its own for the
    // part's owner, the document's for anyone else; `stamp` says what was at the path
    // then. Null when there is no such version to merge against (no file was there, or it
    // did not parse).
    platform::SharedVersion baseOf(int part, const SettingsBase* who, platform::FileStamp& stamp) const;

    // Whether `who`'s values of `part` are as current as the document: the document's
    // content has not been replaced by another version of the file (a load, a merge) since
    // they were read. Then a save may write the document as it is whenever the file is the
    // document's own version, even if other parts saved since.
    bool isCurrent(int part, const SettingsBase* who) const;

    // The document's content was replaced by another version of the file (a merge).
    void contentReplaced();

    // Values of `part` were written into the document; until the part's owner loads or
    // saves it again, the document's part no longer holds what the owner's version holds.
    void partWritten(int part);

    // Whether the document's part, as it stands, is what `who`'s version of it holds: `who`
    // owns the part, its values are current, and nothing was written into the part since
    // it loaded or saved. A merge then needs no other copy of that version.
    bool holdsBaseOf(int part, const SettingsBase* who) const;

    // Gives `part` the version it had in another document, and its record of values set
    // (a reload that keeps the part's unsaved values).
    void keepBase(int part, const SettingsBase* owner, const SettingsDocument& from);

    // How long a save waits for the write lock, in milliseconds.
    int lockWait = DEFAULT_LOCK_WAIT;

    // What the load that made this document and the saves since did to other files: the
    // file found at a later location and copied to the user location, and a file that did
    // not load and was moved out of the way (see Settings::getFileActions). Empty texts
    // where nothing of the kind happened.
    struct FileActions {
        std::string copiedFrom, copiedTo;
        std::string keptAside, keptAsideAs, keptAsideReason;
    };
    FileActions actions;

    // The lock file of the document's file, kept open between its saves (not copied).
    WriteLock::Kept lock;

private:
    struct Base {
        bool set = false;
        platform::FileStamp stamp;
        platform::SharedVersion version;
        unsigned long long generation = 0;
        bool written = false;  // values were written into the document's part since
        bool valuesSet = false;  // see valuesSet()
    };

    const Base* baseFor(int part, const SettingsBase* who) const;

    // Which content the document holds: a new number, unique in the process, for each
    // document and each replacement of its content.
    unsigned long long generation_;
    platform::FileStamp stamp_;
    platform::SharedVersion version_;
    const SettingsBase* owners_[PARTS] = {};
    Base bases_[PARTS];
};

}  // namespace internal
}  // namespace tervox

#endif
