// SettingsBase: the abstract base of the settings document and of its five sections. It
// carries the dirty flag and the pointer to the XML document that all of them share.
//
// Threading: an object, and every object sharing its document, is used by one thread at
// a time; callers serialise access.
#ifndef TERVOX_SETTINGSBASE_H
#define TERVOX_SETTINGSBASE_H

#include <tervox/Export.h>
#include <tervox/SettingsError.h>

class TiXmlDocument;

namespace tervox {
namespace internal {

class TERVOX_SETTINGS_EXPORT SettingsBase {
public:
    // Which section: the argument of Settings::getSettings and the index of its sections.
    enum Type : int {
        TYPE_CALIBRATION = 0,
        TYPE_CONTROL_PANEL = 1,
        TYPE_DISPLAY = 2,
        TYPE_TRACKER = 3,
        TYPE_USER = 4,
    };

    // Not dirty; refers to `document` (may be null), which it never creates or deletes.
    explicit SettingsBase(TiXmlDocument* document);

    // Does nothing of its own; the document is not touched.
    virtual ~SettingsBase();

    // Reads the object's data from the document. False when its data is not there.
    virtual bool load() = 0;

    // Writes the object's data into the document and the whole document to its file.
    // True when the file was written; on failure the old file stays as it was and
    // getLastError() says why.
    virtual bool save() = 0;

    // Whether the object holds changes that are not yet written to the file.
    bool isDirty() const { return dirty; }

    // Why the last load() or save() of this object failed; no failure (CAUSE_NONE) after
    // one that succeeded, and before the first. Owned by this object; valid until its next
    // load() or save().
    const SettingsError& getLastError() const { return lastError; }

    // Copy the dirty flag and the document pointer: both objects then share the document.
    SettingsBase(const SettingsBase&) = default;
    SettingsBase& operator=(const SettingsBase&) = default;

protected:
    bool dirty;
    TiXmlDocument* document;
    SettingsError lastError;

private:
    // The settings document hands its sections a new document when it reloads.
    friend class Settings;
};

}  // namespace internal
}  // namespace tervox

#endif
