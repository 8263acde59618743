/*
 * Runs a three-way merge of XML elements over tables of small documents and compares the printed
 * result with the expected text. Each row holds a common base, the state being saved (mine) and
 * the state it meets (theirs). expectMerges parses them, lets mergeElement work the changes of
 * mine into theirs, and prints theirs. A difference from the base counts as a change by that side,
 * and where both sides changed the same thing, mine wins. The remaining tests call two helpers
 * directly: sameElement, which compares elements, and recordKeyAttribute, which names the
 * attribute that identifies a record in a list.
 */
#include "file/DocumentMerge.h"
#include "file/RecordKeys.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "TestUtil.h"

namespace {

using tervox::internal::MergeScope;
using tervox::internal::mergeElement;
using tervox::internal::recordKeyAttribute;
using tervox::internal::sameElement;
using tervox::test::parsedDocument;

// Stream printing leaves out indents and line breaks, so an expected result fits in one string
// literal. The comparison is by text: the order of attributes and children counts, and so does the
// space before "/>".
std::string compact(const TiXmlNode& node) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    node.Accept(&printer);
    return printer.CStr();
}

// One row of a merge table. The four documents are given as source text and parsed anew for each
// row, so rows cannot affect one another.
struct MergeCase {
    const char* what;
    const char* base;  // null: no common version
    // The state being saved; its values win where both sides changed the same one.
    const char* mine;
    // The state the merge writes into. What only this side has, such as foreign attributes or
    // comments, stays where it is.
    const char* theirs;
    const char* merged;
};

void expectMerges(const MergeCase& row, MergeScope scope) {
    // The element "none" only gives the parser something to read. For a row without a base, a null
    // pointer goes to mergeElement, not this element.
    TiXmlDocument base = parsedDocument(row.base ? row.base : "<none />");
    TiXmlDocument mine = parsedDocument(row.mine);
    TiXmlDocument theirs = parsedDocument(row.theirs);
    // The elements belong to the three documents, which therefore have to outlive the call. The
    // result is read from theirs, so no fourth document is needed.
    mergeElement(row.base ? base.RootElement() : nullptr, *mine.RootElement(),
                 *theirs.RootElement(), scope);
    EXPECT_EQ(compact(theirs), row.merged) << row.what;
}

// The base is what tells a removal from an addition. An attribute that mine lacks was removed by
// mine if the base has it, as with x="1", and added by theirs if the base lacks it too, as with
// foreign="kept". Without that distinction a save would either drop values it does not know or
// bring back deleted ones.
TEST(DocumentMerge, AttributesTakeWhatEachSideChanged) {
    // Attributes already in theirs keep their place and new ones go to the end: "hand" stands
    // first in mine, yet comes after ipd and x in the result. In the last row base and mine both
    // hold an empty a, so mine left it alone and the removal by theirs stands. Were the empty
    // value in the base taken for a missing one, mine would seem to have added it.
    const MergeCase rows[] = {
        {"nobody changed anything", "<User ipd=\"1\" />", "<User ipd=\"1\" />", "<User ipd=\"1\" />",
         "<User ipd=\"1\" />"},
        {"mine changed a value", "<User ipd=\"1\" />", "<User ipd=\"2\" />", "<User ipd=\"1\" />",
         "<User ipd=\"2\" />"},
        {"theirs changed a value", "<User ipd=\"1\" />", "<User ipd=\"1\" />", "<User ipd=\"3\" />",
         "<User ipd=\"3\" />"},
        {"each changed another value", "<User ipd=\"1\" scale=\"1\" />",
         "<User ipd=\"2\" scale=\"1\" />", "<User ipd=\"1\" scale=\"5\" />",
         "<User ipd=\"2\" scale=\"5\" />"},
        {"both changed one value: this save wins", "<User ipd=\"1\" />", "<User ipd=\"2\" />",
         "<User ipd=\"3\" />", "<User ipd=\"2\" />"},
        {"mine added one, after theirs' attributes", "<User ipd=\"1\" />",
         "<User hand=\"left\" ipd=\"1\" />", "<User ipd=\"1\" x=\"y\" />",
         "<User ipd=\"1\" x=\"y\" hand=\"left\" />"},
        {"theirs added one that mine does not know", "<User ipd=\"1\" />", "<User ipd=\"2\" />",
         "<User ipd=\"1\" foreign=\"kept\" />", "<User ipd=\"2\" foreign=\"kept\" />"},
        {"mine removed one", "<User ipd=\"1\" x=\"1\" />", "<User ipd=\"1\" />",
         "<User ipd=\"1\" x=\"1\" />", "<User ipd=\"1\" />"},
        {"theirs removed one mine left alone", "<User ipd=\"1\" x=\"1\" />",
         "<User ipd=\"1\" x=\"1\" />", "<User ipd=\"1\" />", "<User ipd=\"1\" />"},
        {"theirs removed one mine changed", "<User ipd=\"1\" x=\"1\" />",
         "<User ipd=\"1\" x=\"2\" />", "<User ipd=\"1\" />", "<User ipd=\"1\" x=\"2\" />"},
        {"both added one: this save's value", "<User />", "<User a=\"mine\" />",
         "<User a=\"theirs\" />", "<User a=\"mine\" />"},
        {"an empty value is a value", "<User a=\"\" />", "<User a=\"\" />", "<User />", "<User />"},
    };
    for (const MergeCase& row : rows) expectMerges(row, MergeScope::SUBTREE);
}

// These parents have no key for their children, so an element is matched with the one of the same
// name and the same position among its namesakes. Comments, text and elements that only theirs has
// take no part and keep their places.
TEST(DocumentMerge, ChildElementsMergeByNameAndPlace) {
    // In the last row the first E is 1 in base and mine but 5 in theirs, so 5 stays; the second is
    // 2 in base and theirs but 9 in mine, so 9 is taken. In the row before it, ButtonMap is the
    // first child in mine and therefore goes in front of Other.
    const MergeCase rows[] = {
        {"each changed another child",
         "<User><ButtonMap first=\"0\" /><Audio listening=\"none\" /></User>",
         "<User><ButtonMap first=\"2\" /><Audio listening=\"none\" /></User>",
         "<User><ButtonMap first=\"0\" /><Audio listening=\"speakers\" /></User>",
         "<User><ButtonMap first=\"2\" /><Audio listening=\"speakers\" /></User>"},
        {"theirs' foreign element, comment and text stay",
         "<User><Audio /></User>", "<User><Audio a=\"1\" /></User>",
         "<User><!-- note --><Audio /><Extra deep=\"1\"><Inner /></Extra>text</User>",
         "<User><!-- note --><Audio a=\"1\" /><Extra deep=\"1\"><Inner /></Extra>text</User>"},
        {"mine created a child the base lacked",
         "<User />", "<User><ButtonMap first=\"1\" /></User>", "<User><Other /></User>",
         "<User><ButtonMap first=\"1\" /><Other /></User>"},
        {"children of one name pair up by place",
         "<L><E v=\"1\" /><E v=\"2\" /></L>", "<L><E v=\"1\" /><E v=\"9\" /></L>",
         "<L><E v=\"5\" /><E v=\"2\" /></L>", "<L><E v=\"5\" /><E v=\"9\" /></L>"},
    };
    for (const MergeCase& row : rows) expectMerges(row, MergeScope::SUBTREE);
}

// Records in a list are matched by a key attribute, so a record added or removed ahead of others
// does not shift the pairs. A record that one side removed goes if the other left it alone. If the
// other changed it, mine decides: its removal stands against a change in theirs, and its changed
// record returns after a removal by theirs.
TEST(DocumentMerge, RecordsPairUpByTheirKey) {
    // A new record from mine goes next to its neighbour in mine: "mine" follows "a" and so lands
    // before "theirs", while "new" lands in front of "a". In the row on displays, id 1 is in the
    // base but not in mine, so it goes, and id 3 is not in the base, so it was added by theirs and
    // stays. Pairing by place would have matched id 2 of mine with id 3. Where a key occurs twice,
    // the first is paired with the first and the second with the second.
    const MergeCase rows[] = {
        {"each added a device",
         "<Devices><Device name=\"a\" /></Devices>",
         "<Devices><Device name=\"a\" /><Device name=\"mine\" /></Devices>",
         "<Devices><Device name=\"a\" /><Device name=\"theirs\" /></Devices>",
         "<Devices><Device name=\"a\" /><Device name=\"mine\" /><Device name=\"theirs\" /></Devices>"},
        {"mine added one in front",
         "<Devices><Device name=\"a\" /></Devices>",
         "<Devices><Device name=\"new\" /><Device name=\"a\" /></Devices>",
         "<Devices><Device name=\"a\" /><Device name=\"b\" /></Devices>",
         "<Devices><Device name=\"new\" /><Device name=\"a\" /><Device name=\"b\" /></Devices>"},
        {"mine removed one, theirs changed another",
         "<Devices><Device name=\"a\" v=\"1\" /><Device name=\"b\" v=\"1\" /></Devices>",
         "<Devices><Device name=\"b\" v=\"1\" /></Devices>",
         "<Devices><Device name=\"a\" v=\"1\" /><Device name=\"b\" v=\"2\" /></Devices>",
         "<Devices><Device name=\"b\" v=\"2\" /></Devices>"},
        {"mine removed one theirs changed: this save wins",
         "<Devices><Device name=\"a\" v=\"1\" /></Devices>", "<Devices />",
         "<Devices><Device name=\"a\" v=\"2\" /></Devices>", "<Devices />"},
        {"theirs removed one mine left alone",
         "<Devices><Device name=\"a\" v=\"1\" /><Device name=\"b\" /></Devices>",
         "<Devices><Device name=\"a\" v=\"1\" /><Device name=\"b\" /></Devices>",
         "<Devices><Device name=\"b\" /></Devices>", "<Devices><Device name=\"b\" /></Devices>"},
        {"theirs removed one mine changed: it comes back as mine",
         "<Devices><Device name=\"a\" v=\"1\" /><Device name=\"b\" /></Devices>",
         "<Devices><Device name=\"a\" v=\"3\" /><Device name=\"b\" /></Devices>",
         "<Devices><Device name=\"b\" /></Devices>",
         "<Devices><Device name=\"a\" v=\"3\" /><Device name=\"b\" /></Devices>"},
        {"each changed another field of one display",
         "<Displays><Display id=\"1\" name=\"x\"><Offset x=\"0\" /></Display></Displays>",
         "<Displays><Display id=\"1\" name=\"y\"><Offset x=\"0\" /></Display></Displays>",
         "<Displays><Display id=\"1\" name=\"x\"><Offset x=\"4\" /></Display></Displays>",
         "<Displays><Display id=\"1\" name=\"y\"><Offset x=\"4\" /></Display></Displays>"},
        {"displays are known by id, not by place",
         "<Displays><Display id=\"1\" /><Display id=\"2\" /></Displays>",
         "<Displays><Display id=\"2\" /></Displays>",
         "<Displays><Display id=\"3\" /><Display id=\"1\" /><Display id=\"2\" /></Displays>",
         "<Displays><Display id=\"3\" /><Display id=\"2\" /></Displays>"},
        {"records with one key pair up in order",
         "<Devices><Device name=\"d\" v=\"1\" /><Device name=\"d\" v=\"2\" /></Devices>",
         "<Devices><Device name=\"d\" v=\"1\" /><Device name=\"d\" v=\"7\" /></Devices>",
         "<Devices><Device name=\"d\" v=\"5\" /><Device name=\"d\" v=\"2\" /></Devices>",
         "<Devices><Device name=\"d\" v=\"5\" /><Device name=\"d\" v=\"7\" /></Devices>"},
        {"both added one key: merged, this save wins its values",
         "<Devices />", "<Devices><Device name=\"n\" v=\"mine\" /></Devices>",
         "<Devices><Device name=\"n\" v=\"theirs\" w=\"1\" /></Devices>",
         "<Devices><Device name=\"n\" v=\"mine\" w=\"1\" /></Devices>"},
        {"a device's plug-ins by platform and targets by type",
         "<Device name=\"d\"><Plugin platform=\"Win32\" release_name=\"a\" />"
         "<Target type=\"HEAD\" id=\"0\" /><Target type=\"PRIMARY\" id=\"1\" /></Device>",
         "<Device name=\"d\"><Plugin platform=\"Win32\" release_name=\"b\" />"
         "<Target type=\"PRIMARY\" id=\"1\" /></Device>",
         "<Device name=\"d\"><Plugin platform=\"Win32\" release_name=\"a\" />"
         "<Plugin platform=\"Win64\" release_name=\"c\" /><Target type=\"HEAD\" id=\"0\" />"
         "<Target type=\"PRIMARY\" id=\"5\" /></Device>",
         "<Device name=\"d\"><Plugin platform=\"Win32\" release_name=\"b\" />"
         "<Plugin platform=\"Win64\" release_name=\"c\" /><Target type=\"PRIMARY\" id=\"5\" /></Device>"},
        {"default targets by type",
         "<Default><Target type=\"HEAD\" name=\"g\" /></Default>",
         "<Default><Target type=\"HEAD\" name=\"g\" /><Target type=\"PRIMARY\" name=\"s\" /></Default>",
         "<Default><Target type=\"HEAD\" name=\"h\" /></Default>",
         "<Default><Target type=\"HEAD\" name=\"h\" /><Target type=\"PRIMARY\" name=\"s\" /></Default>"},
    };
    // SUBTREE makes the merge go down into matched records, which the row with a whole device
    // needs. There the HEAD target goes because mine removed it, Win64 stays because only theirs
    // has it, Win32 takes release_name "b" from mine, and PRIMARY takes id 5 from theirs.
    for (const MergeCase& row : rows) expectMerges(row, MergeScope::SUBTREE);
}

// With no base, nothing can be recognised as removed, so whatever only theirs has is kept: the
// attribute x and the device "b" survive although mine lacks them. Where both have a value, mine
// is taken, so ipd becomes 2 and v becomes 1. Device "a" keeps its second place from theirs.
TEST(DocumentMerge, WithoutABaseMineWinsAndTheirsRecordsStay) {
    const MergeCase rows[] = {
        {"values", nullptr, "<User ipd=\"2\" scale=\"1\" />", "<User ipd=\"3\" scale=\"1\" x=\"k\" />",
         "<User ipd=\"2\" scale=\"1\" x=\"k\" />"},
        {"records", nullptr, "<Devices><Device name=\"a\" v=\"1\" /></Devices>",
         "<Devices><Device name=\"b\" /><Device name=\"a\" v=\"2\" /></Devices>",
         "<Devices><Device name=\"b\" /><Device name=\"a\" v=\"1\" /></Devices>"},
    };
    for (const MergeCase& row : rows) expectMerges(row, MergeScope::SUBTREE);
}

// Each side changed one attribute of the root: version becomes 2 from mine and log_dir becomes "b"
// from theirs. The children remain as theirs has them, with ipd at 7 and the element New in place.
TEST(DocumentMerge, TheRootMergesItsAttributesOnly) {
    const MergeCase row = {
        "root", "<Settings version=\"1\" log_dir=\"a\"><User ipd=\"1\" /></Settings>",
        "<Settings version=\"2\" log_dir=\"a\"><User ipd=\"1\" /></Settings>",
        "<Settings version=\"1\" log_dir=\"b\"><User ipd=\"7\" /><New /></Settings>",
        "<Settings version=\"2\" log_dir=\"b\"><User ipd=\"7\" /><New /></Settings>"};
    expectMerges(row, MergeScope::ATTRIBUTES);
}

// The order of attributes carries no meaning in XML and is ignored, while the order of child
// elements counts. Text and comments are left out of the comparison, as the last row shows.
TEST(DocumentMerge, SameElementComparesValuesAndChildrenInOrder) {
    // The second and third rows swap the same two elements. A comparison that only looked up the
    // attributes of the first element in the second would find x="1" and miss the extra y, so both
    // directions are tested.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } rows[] = {
        {"<E x=\"1\" y=\"2\" />", "<E y=\"2\" x=\"1\" />", true},
        {"<E x=\"1\" />", "<E x=\"1\" y=\"2\" />", false},
        {"<E x=\"1\" y=\"2\" />", "<E x=\"1\" />", false},
        {"<E x=\"1\" />", "<E x=\"2\" />", false},
        {"<E x=\"1\" />", "<F x=\"1\" />", false},
        {"<E><A /><B /></E>", "<E><A /><B /></E>", true},
        {"<E><A /><B /></E>", "<E><B /><A /></E>", false},
        {"<E><A /></E>", "<E><A /><A /></E>", false},
        {"<E><A k=\"1\" /></E>", "<E><A k=\"2\" /></E>", false},
        {"<E>text<!-- c --><A /></E>", "<E><A /></E>", true},
    };
    for (const auto& row : rows) {
        TiXmlDocument a = parsedDocument(row.a);
        TiXmlDocument b = parsedDocument(row.b);
        EXPECT_EQ(sameElement(*a.RootElement(), *b.RootElement()), row.same) << row.a << " / " << row.b;
    }
}

// The key depends on the parent as well as on the child. A null result means that the list has no
// key, as with ButtonMap under User, whose like are paired by place in the merge tests above.
TEST(RecordKeys, NamesTheKeyOfEachListOfTheFile) {
    EXPECT_STREQ(recordKeyAttribute("Displays", "Display"), "id");
    EXPECT_STREQ(recordKeyAttribute("Devices", "Device"), "name");
    EXPECT_STREQ(recordKeyAttribute("Default", "Target"), "type");
    EXPECT_STREQ(recordKeyAttribute("Device", "Target"), "type");
    EXPECT_STREQ(recordKeyAttribute("Device", "Plugin"), "platform");
    EXPECT_EQ(recordKeyAttribute("User", "ButtonMap"), nullptr);
    EXPECT_EQ(recordKeyAttribute("devices", "Device"), nullptr) << "names compare with case";
    // A null parent name is valid input and gives the same answer as an unknown list, so a caller
    // need not test for it first.
    EXPECT_EQ(recordKeyAttribute(nullptr, "Device"), nullptr);
}

}  // namespace
