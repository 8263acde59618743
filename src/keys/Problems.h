// The problems of a loaded document, found by walking the table: every value's text in
// the file against what the section read from it, the allowed and plausible ranges,
// repeated record keys, the elements and attributes no section knows, elements the
// sections ignore or override, values that name a record no record is (the primary id,
// the default targets' devices and targets), values the file lacks that read otherwise
// than their default, characters XML 1.0 forbids, and the root element. Rules
// that only one section has are added by its keys file (Builder::addCheck).
#ifndef TERVOX_KEYS_PROBLEMS_H
#define TERVOX_KEYS_PROBLEMS_H

#include <string>
#include <vector>

#include <tervox/SettingsKeys.h>

#include "keys/Parts.h"

class TiXmlBase;
class TiXmlElement;

namespace tervox {
namespace internal {
namespace keys {

class ElementFinder;
struct Field;
struct Value;

class ProblemFinder {
public:
    ProblemFinder(SettingsKeys& keys, Parts& parts, std::vector<SettingsKeys::Problem>& problems)
        : keys_(keys), parts_(parts), problems_(problems) {}

    // Finds every problem, in file order within each kind.
    void run();

    SettingsKeys& keys() { return keys_; }
    Parts& parts() { return parts_; }

    // The concrete keys of a value pattern ("display.edid[N].string").
    std::vector<std::string> keysOf(const std::string& pattern);

    // Records a problem of `key`, at the place the file holds it.
    void report(const std::string& key, SettingsKeys::Severity severity, const std::string& message);

    // Records a problem at a node of the document (an element or attribute; may be null).
    void reportAt(const TiXmlBase* place, const std::string& key, SettingsKeys::Severity severity,
                  const std::string& message);

private:
    void checkRoot();
    void checkValues();
    void checkValue(ElementFinder& elements, const Field& field, const Indices& indices);
    void checkMissing(const Field& field, const std::string& key, const Value& value, const std::string& lacking);
    void checkRepeatedKeys();
    void checkReferences();
    void checkReference(const Field& field, const Indices& indices);
    bool findRecord(const Field& keyField, const Indices& parent, const Value& key, Indices& record,
                    std::vector<std::string>* shown = nullptr);
    void checkElements();
    void checkCharacters();

    SettingsKeys& keys_;
    Parts& parts_;
    std::vector<SettingsKeys::Problem>& problems_;
};

}  // namespace keys
}  // namespace internal
}  // namespace tervox

#endif
