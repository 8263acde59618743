/*
 * Keeps, next to the XML, a record per part of the file version its owner's values came from, so
 * that a save can tell what to merge against. Loading a part copies the document's stamp, version
 * and generation into that record, so setFile and contentReplaced must come before partLoaded.
 * Later queries compare the recorded generation with the document's, and anyone but the part's
 * owner falls back to the document's own version.
 */
#include "file/SettingsDocument.h"

#include <atomic>

namespace tervox {
namespace internal {

namespace {

std::atomic<unsigned long long> generations{0};

// The first number given is 1, so the 0 of a fresh Base matches no document.
unsigned long long newGeneration() { return ++generations; }

}  // namespace

SettingsDocument::SettingsDocument(const std::string& path)
    : TiXmlDocument(path), generation_(newGeneration()) {}

// owners_, bases_, actions and lock are left at their defaults.
SettingsDocument::SettingsDocument(const SettingsDocument& other)
    : TiXmlDocument(other),
      lockWait(other.lockWait),
      generation_(newGeneration()),
      stamp_(other.stamp_),
      version_(other.version_) {}

SettingsDocument* SettingsDocument::of(TiXmlDocument* document) {
    return dynamic_cast<SettingsDocument*>(document);
}

void SettingsDocument::setFile(const platform::FileStamp& stamp, const platform::SharedVersion& parsed) {
    stamp_ = stamp;
    version_ = parsed;
}

void SettingsDocument::setOwner(int part, const SettingsBase* owner) {
    if (part < 0 || part >= PARTS) return;
    owners_[part] = owner;
    // Drops the old record even when the same owner is set again; until partLoaded, baseFor
    // returns null.
    bases_[part] = Base();
}

void SettingsDocument::partLoaded(int part, const SettingsBase* who) {
    if (part < 0 || part >= PARTS || !who || owners_[part] != who) return;
    Base& base = bases_[part];
    base.set = true;
    base.stamp = stamp_;
    base.version = version_;
    base.generation = generation_;
    base.written = false;
    base.valuesSet = false;
}

void SettingsDocument::valuesSet(int part, const SettingsBase* who) {
    if (part >= 0 && part < PARTS && who && owners_[part] == who) bases_[part].valuesSet = true;
}

bool SettingsDocument::holdsSetValues(int part, const SettingsBase* who) const {
    return part >= 0 && part < PARTS && who && owners_[part] == who && bases_[part].valuesSet;
}

const SettingsDocument::Base* SettingsDocument::baseFor(int part, const SettingsBase* who) const {
    if (part < 0 || part >= PARTS || !who || owners_[part] != who || !bases_[part].set) return nullptr;
    return &bases_[part];
}

platform::SharedVersion SettingsDocument::baseOf(int part, const SettingsBase* who,
                                                 platform::FileStamp& stamp) const {
    if (const Base* base = baseFor(part, who)) {
        stamp = base->stamp;
        return base->version;
    }
    stamp = stamp_;
    return version_;
}

bool SettingsDocument::isCurrent(int part, const SettingsBase* who) const {
    const Base* base = baseFor(part, who);
    // Without a record, baseOf answers with the document's own version, which counts as current.
    return !base || base->generation == generation_;
}

void SettingsDocument::contentReplaced() { generation_ = newGeneration(); }

void SettingsDocument::partWritten(int part) {
    // Takes no owner, since the document's part changes whoever wrote it.
    if (part >= 0 && part < PARTS) bases_[part].written = true;
}

bool SettingsDocument::holdsBaseOf(int part, const SettingsBase* who) const {
    const Base* base = baseFor(part, who);
    return base && base->generation == generation_ && !base->written;
}

void SettingsDocument::keepBase(int part, const SettingsBase* owner, const SettingsDocument& from) {
    if (part < 0 || part >= PARTS) return;
    owners_[part] = owner;
    Base& base = bases_[part];
    base.set = true;
    base.version = from.baseOf(part, owner, base.stamp);
    // The part's values are those of the other document, not of this one's content.
    const Base* old = from.baseFor(part, owner);
    // Keeping the old number makes isCurrent false here: with values read at generation 3 and this
    // document at 4, 3 == 4 fails, so the kept values aren't taken for this content.
    base.generation = old ? old->generation : from.generation_;
    base.written = true;
    base.valuesSet = from.holdsSetValues(part, owner);
}

}  // namespace internal
}  // namespace tervox
