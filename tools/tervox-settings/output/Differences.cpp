/*
 * Prints differences that were worked out beforehand, one form per kind: changed, removed, added,
 * reordered. It reads each value at print time from the side it belongs to, with that side's own
 * key, so the keys of both sides must still be usable here. Colour goes through two helpers that
 * leave text plain on every stream but standard output.
 */
#include "output/Differences.h"

#include "output/Colour.h"
#include "output/Listing.h"

namespace tool {

namespace {

// Colour on standard output only, where paint() decides it.
std::string painted(std::FILE* out, const std::string& text, Paint colour) {
    return out == stdout ? paint(text, colour) : text;
}

// A record only one side has: its key in that side (A or B) and its values.
void printRecord(std::FILE* out, SettingsKeys& keys, const Difference& d, char sign, bool brief) {
    // The sign picks the side throughout: '-' goes with keyA, and the caller then passes the
    // settings of A; '+' goes with keyB and B. A sign that does not fit the settings would look up
    // the wrong record.
    const std::string& record = sign == '-' ? d.keyA : d.keyB;
    const Paint colour = sign == '-' ? Paint::OLD : Paint::NEW;
    std::fprintf(out, "%s%s\n", brief ? "  " : "",
                 painted(out, std::string(1, sign) + " " + d.key + "  (" + record +
                                  (brief ? "" : sign == '-' ? " in A" : " in B") + ")", colour).c_str());
    if (brief) return;
    // The leading dot is cut only for display: record "r[0]" with field ".x" is looked up as
    // "r[0].x" and shown as "x".
    for (const std::string& field : d.fields)
        std::fprintf(out, "%s\n", painted(out, "    " + field.substr(field[0] == '.' ? 1 : 0) + " = " +
                                                   shownValue(keys, record + field), colour).c_str());
}

std::string line(std::FILE* out, const std::string& key, const std::string& old, const std::string& now) {
    // changeLine colours by the state of standard output, so other streams get the same form built
    // without it.
    return out == stdout ? changeLine(key, old, now) : key + ": " + old + " -> " + now;
}

}  // namespace

void printDifferences(std::FILE* out, Sides sides, const std::vector<Difference>& differences, const std::string& nameA,
                      const std::string& nameB, bool brief) {
    if (!nameA.empty() || !nameB.empty())
        std::fprintf(out, "%s\n%s\n", painted(out, "--- " + nameA, Paint::HEADING).c_str(),
                     painted(out, "+++ " + nameB, Paint::HEADING).c_str());
    const char* indent = brief ? "  " : "";
    for (const Difference& d : differences) {
        if (d.kind == Difference::CHANGED)
            std::fprintf(out, "%s%s\n", indent, line(out, d.key, shownValue(sides.a, d.keyA), shownValue(sides.b, d.keyB)).c_str());
        else if (d.kind == Difference::REMOVED)
            printRecord(out, sides.a, d, '-', brief);
        else if (d.kind == Difference::ADDED)
            printRecord(out, sides.b, d, '+', brief);
        else
            std::fprintf(out, "%s%s: the records come in another order: %s -> %s\n", indent,
                         painted(out, d.key, Paint::KEY).c_str(), painted(out, joined(d.orderA), Paint::OLD).c_str(),
                         painted(out, joined(d.orderB), Paint::NEW).c_str());
    }
}

}  // namespace tool
