// import: a show --json document merged into the file through the key model.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using nlohmann::json;

// Drives the tool's import command from outside: a settings file is put under root, a JSON
// document goes in, and the exit code, the messages and the file afterwards are checked. The
// documents come either from the tool's own show --json or are written by hand, and results are
// read back through show --json or get, so the tests cover both directions of the format. Where an
// import must change nothing or is refused, the whole file text is mostly compared with a copy
// read beforehand. Tests that reuse one file over several rows depend on it being unchanged, or
// put back, after each row.
class Import : public ToolTest {
protected:
    json showJson(const std::string& file) {
        const ToolResult result = onFile(file, {"show", "--json"});
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns json. After a failed run the parse is still tried, and it throws
        // when the output is not JSON.
        EXPECT_EQ(result.code, 0) << result.err;
        return json::parse(result.out);
    }
    std::string newFile(const std::string& name) {
        const std::string file = root + "/" + name;
        EXPECT_EQ(onFile(file, {"init"}).code, 0);
        return file;
    }
    // The options go between the command and the closing "-", which makes the tool read the
    // document from its standard input. The result is returned unchecked, as many callers expect a
    // failure.
    ToolResult import(const std::string& file, const std::string& document, std::vector<std::string> options = {}) {
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back("-");
        return onFile(file, args, document);
    }
};

TEST_F(Import, ShowJsonIntoANewFileGivesBackTheSameValues) {
    // The fixture is copied under root first, while the sample is read where it lies. That is
    // enough for a source, because only show runs on it.
    for (const std::string& source : {place("full.xml", root + "/full.xml"), std::string(TERVOX_TOOL_SAMPLE)}) {
        const json exported = showJson(source);
        const std::string target = newFile("copy.xml");
        // dump() writes the parsed value anew, with the keys of each object in alphabetical order,
        // so the import does not get the very text that show printed.
        const ToolResult result = import(target, exported.dump());
        ASSERT_EQ(result.code, 0) << result.err;
        // The accepted display identities are never written by the library, so they alone
        // stay behind, with a warning.
        EXPECT_NE(result.err.find("/display/edid"), std::string::npos) << result.err;
        json imported = showJson(target);
        json expected = exported;
        // Both sides drop the key: the source has identities that the target cannot get, and any
        // other difference must still fail the comparison. Erasing a key that is absent does
        // nothing.
        expected["display"].erase("edid");
        imported["display"].erase("edid");
        EXPECT_EQ(imported, expected) << imported.dump(2);
        // Both rounds use the name copy.xml, so the file has to go before init makes it again.
        removeTree(target);
    }
}

TEST_F(Import, ItsOwnShowJsonChangesNothingAlsoWhereTheSettersWouldRefuse) {
    // A sensor value out of range, repeated display ids and device names, a plug-in slot
    // left unfilled, a default target without a device.
    for (const char* fixture : {"full.xml", "sensor-range.xml", "repeats.xml", "ignored.xml", "enum-texts.xml"}) {
        const std::string file = place(fixture, root + "/" + fixture);
        const std::string before = readFile(file);
        const ToolResult result = import(file, showJson(file).dump());
        EXPECT_EQ(result.code, 0) << fixture << ": " << result.err;
        // The message says that the tool saw no difference, and the byte comparison below shows
        // that it did not rewrite the file in another layout either.
        EXPECT_EQ(result.out, "Nothing to change in " + file + ".\n") << fixture;
        EXPECT_EQ(readFile(file), before) << fixture;
        // --replace goes through without --force here, because the document names every record of
        // the file and so nothing would be removed.
        const ToolResult replaced = import(file, showJson(file).dump(), {"--replace"});
        EXPECT_EQ(replaced.code, 0) << fixture << ": " << replaced.err;
        EXPECT_EQ(readFile(file), before) << fixture;
    }
}

// A part, as show --json PREFIX prints it: the records around and before it carry their
// record key, so that it imports back onto the same record, also among repeated keys.
TEST_F(Import, TheShowJsonOfAPartImportsBackOntoTheSameRecord) {
    // The fixture is the name of a file already put under root, not one still to be copied. The
    // prefix is handed to show as it stands.
    struct Row {
        const char* fixture;
        const char* prefix;
    };
    const std::string sample = root + "/sample.xml";
    putFile(sample, readFile(TERVOX_TOOL_SAMPLE));
    const std::string repeats = place("repeats.xml", root + "/repeats.xml");
    for (const Row& row : std::vector<Row>{{"sample.xml", "tracker.device[1]"},
                                           {"sample.xml", "tracker.device[1].target[0].id"},
                                           {"sample.xml", "tracker.device[0].plugin[1]"},
                                           {"sample.xml", "display.display[1].offset"},
                                           {"sample.xml", "user.audio"},
                                           {"repeats.xml", "display.display[1]"},
                                           {"repeats.xml", "tracker.device[1].name"}}) {
        const std::string file = root + "/" + row.fixture;
        // Several rows share a file. Each expects no change, so the next row starts from the same
        // text without a new copy.
        const std::string before = readFile(file);
        const ToolResult shown = onFile(file, {"show", "--json", row.prefix});
        ASSERT_EQ(shown.code, 0) << row.prefix << ": " << shown.err;
        const ToolResult result = import(file, shown.out);
        EXPECT_EQ(result.code, 0) << row.prefix << ": " << result.err;
        EXPECT_EQ(result.out, "Nothing to change in " + file + ".\n") << row.prefix;
        EXPECT_EQ(readFile(file), before) << row.prefix;
    }
    // The second of two displays with one id, changed as a part, is the one that changes.
    json part = json::parse(onFile(repeats, {"show", "--json", "display.display[1]"}).out);
    // Index 1 holds good in the part as well, since the record before it is printed with its key.
    // Were the part to start at the chosen record, this line would fill another entry.
    part["display"]["display"][1]["name"] = "changed";
    ASSERT_EQ(import(repeats, part.dump()).code, 0);
    // Both displays have the same id, so matching on the id alone would rename the first. The two
    // reads tell which record was taken.
    EXPECT_EQ(onFile(repeats, {"get", "display.display[0].name"}).out, "first\n");
    EXPECT_EQ(onFile(repeats, {"get", "display.display[1].name"}).out, "changed\n");
}

TEST_F(Import, TheShowJsonOfEveryFileTheFuzzersFoundImportsBackAsNoChange) {
    for (const std::string& name : listFolder(TERVOX_REGRESS_DIR)) {
        // rfind with position 0 looks only at the start of the name, so this skips names that
        // begin with "open-" and not those that merely contain it.
        if (name.rfind("open-", 0) == 0) continue;  // known limits of the file format
        const std::string file = root + "/" + name;
        // Works on a copy, so that an import that did write would not alter the stored regression
        // file.
        putFile(file, readFile(std::string(TERVOX_REGRESS_DIR) + "/" + name));
        const ToolResult shown = onFile(file, {"show", "--json"});
        if (shown.code != 0) continue;  // a file that does not load
        const ToolResult result = import(file, shown.out);
        EXPECT_EQ(result.code, 0) << name << ": " << result.err;
        EXPECT_EQ(result.out, "Nothing to change in " + file + ".\n") << name;
    }
}

TEST_F(Import, APartialDocumentChangesOnlyWhatItNames) {
    const std::string file = root + "/Settings.xml";
    putFile(file, readFile(TERVOX_TOOL_SAMPLE));
    const json before = showJson(file);
    // Records are matched by what identifies them, not by their place in the document. Display id
    // 2 is entry 0 here but display[1] in the file, and the Win64 plug-in is likewise entry 0 here
    // but slot 1 there.
    const ToolResult result = import(file, R"({"display": {"display": [{"id": 2, "offset": [0.7, 0, -0.2]}]},
                                               "tracker": {"device": [{"name": "Room tracker",
                                                   "plugin": [{"platform": "Win64", "release_name": "r64.dll"}],
                                                   "target": [{"type": "SECONDARY", "id": 9}]}]},
                                               "user": {"hand": "left"}})");
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "Saved " + file + ".\n");
    // The expected state is the old one with just the four named values replaced, so a change to
    // any other value that show --json prints fails the test too.
    json expected = before;
    expected["display"]["display"][1]["offset"] = {0.7, 0.0, -0.2};
    expected["tracker"]["device"][1]["plugin"][1]["release_name"] = "r64.dll";
    expected["tracker"]["device"][1]["target"][0]["id"] = 9;
    expected["user"]["hand"] = "left";
    EXPECT_EQ(showJson(file), expected);
}

TEST_F(Import, RecordsThatMatchNoneAreAddedAndReplaceRemovesWhatIsLeftOut) {
    const std::string file = place("full.xml", root + "/full.xml");
    // Neither id 5 nor cam2 is in full.xml, so both are appended behind the one display and the
    // one device there. The checks below read them at index 1.
    ASSERT_EQ(import(file, R"({"display": {"display": [{"id": 5, "name": "wall", "size": {"width": 1.25}}]},
                               "tracker": {"device": [{"name": "cam2", "target": [{"type": "PRIMARY", "name": "pen"}]}]}})")
                  .code,
              0);
    json after = showJson(file);
    ASSERT_EQ(after["display"]["display"].size(), 2u);
    EXPECT_EQ(after["display"]["display"][1]["name"], "wall");
    EXPECT_EQ(after["display"]["display"][1]["size"]["width"], 1.25);
    // The document gives the new display a width only, so the height comes from the defaults of a
    // new record.
    EXPECT_EQ(after["display"]["display"][1]["size"]["height"], 0.0);
    ASSERT_EQ(after["tracker"]["device"].size(), 2u);
    EXPECT_EQ(after["tracker"]["device"][1]["target"][0]["name"], "pen");
    EXPECT_EQ(after["tracker"]["device"][1]["plugin"][0]["platform"], "none");

    // Leaves out display 2 and the whole tracker section, and names display 5 without its size, so
    // that replacing has records to remove and values to reset.
    const std::string document = R"({"display": {"display": [{"id": 5, "name": "wall"}]}, "user": {"ipd": 0.07}})";
    const std::string kept = readFile(file);
    // What --replace resets and removes is said, and needs --force.
    const ToolResult refused = import(file, document, {"--replace"});
    EXPECT_EQ(refused.code, 1);
    // The count is 3: display 2 and the two devices, camera and cam2. The targets and plug-ins
    // inside the devices go with them and are not counted on their own.
    EXPECT_NE(refused.err.find("removes 3 records that the document leaves out; --force makes it"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("  - display.display[id=2]  (display.display[0])"), std::string::npos) << refused.err;
    EXPECT_EQ(readFile(file), kept);
    const ToolResult replaced = import(file, document, {"--replace", "--force"});
    ASSERT_EQ(replaced.code, 0) << replaced.err;
    after = showJson(file);
    ASSERT_EQ(after["display"]["display"].size(), 1u);
    EXPECT_EQ(after["display"]["display"][0]["id"], 5);
    EXPECT_EQ(after["display"]["display"][0]["size"]["width"], 0.0);  // left out: back to its default
    EXPECT_EQ(after["display"]["primary_id"], 1);
    // Compared with an empty list, not just by size: a missing key would read as null, and null is
    // not equal to an empty list.
    EXPECT_EQ(after["tracker"]["device"], json::array());
    // 0.07 has no exact 32-bit float; widened to a double it is about 0.0700000003. The comparison
    // holds because show prints the short decimal text and not the widened value.
    EXPECT_EQ(after["user"]["ipd"], 0.07);
    EXPECT_EQ(after["user"]["hand"], "right");
    EXPECT_EQ(after["version"], "Unknown");
    EXPECT_EQ(after["display"]["edid"][0]["string"], "TVX0101");  // never written, never removed
}

TEST_F(Import, ErrorsNameTheirJsonPathAndNothingIsWritten) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string before = readFile(file);
    struct Row {
        const char* document;
        const char* said;
    };
    // Several rows sit just past a limit: 481 is one above the highest exposure, 4294967296 is
    // 2^32 and so one above the largest unsigned 32-bit number, and 1e39 fits a double but not a
    // float, whose largest value is about 3.4e38. 1e999 does not even fit a double. List indexes
    // in the expected paths count entries of the document, not records of the file.
    const std::vector<Row> rows = {
        {R"({"user": {"elbow": 1}})", "/user/elbow: unknown key"},
        {R"({"user": {"ipdd": 1}})", "/user/ipdd: unknown key (did you mean /user/ipd?)"},
        {R"({"display": {"displaym10": [{"id": 0}]}})", "/display/displaym10: unknown key (did you mean /display/display?)"},
        {R"({"tracker": {"device": [{"name": "camera", "postion": [0, 0, 0]}]}})",
         "/tracker/device/0/postion: unknown key (did you mean /tracker/device/0/position?)"},
        {R"({"user": {"ipd": "wide"}})", "/user/ipd: expected a number, found a text"},
        {R"({"user": {"ipd": 1e999}})", "/user/ipd: the number 1e999 is outside the range of any value"},
        {R"({"user": {"ipd": 1e39}})", "/user/ipd: \"1e+39\" is outside the range of a 32-bit float"},
        {R"({"user": {"ipd": 64}})",
         "/user/ipd: 64 m is outside the plausible range 0.04 to 0.08 m (--force stores it all the same)"},
        {R"({"user": {"ipd": 1e-9}})", "/user/ipd: 1e-09 cannot be stored"},
        {R"({"user": {"hand": "middle"}})", "/user/hand: \"middle\" is not one of left, right"},
        {R"({"user": {"buttonmap": {"first": 1.5}}})", "/user/buttonmap/first: expected a whole number, found a number"},
        {R"({"calibration": {"stylus": {"exposure": 481}}})", "/calibration/stylus/exposure: 481 is outside 1 to 480"},
        {R"({"display": {"display": [{"id": 2, "offset": [1, 2]}]}})", "/display/display/0/offset: expected a list of 3 numbers"},
        {R"({"display": {"display": [{"name": "x"}]}})", "/display/display/0: a record names its id"},
        {R"({"display": {"display": [{"id": 2}, {"id": 3, "name": "n"}]}})", ""},
        {R"({"display": {"display": [{"id": 3}, {"id": 3}]}})",
         "/display/display/1/id: a display with the id 3 is already in the list"},
        {R"({"display": {"display": {"id": 1}}})", "/display/display: expected a list, found an object"},
        {R"({"display": {"display": [{"id": 2, "name": "a\u0001"}]}})", "/display/display/0/name: the text holds the character U+0001"},
        {R"({"tracker": {"device": [{"name": "camera", "plugin": [{"platform": "Win16"}]}]}})",
         "/tracker/device/0/plugin/0/platform: no slot takes it"},
        {R"({"controlpanel": {"size": {"x": 4294967296}}})", "/controlpanel/size/x: 4294967296 is outside the range of a 32-bit whole number"},
        {R"({"user": {"audio": {"output_device": {"bytes": "\u0100"}}}})", "/user/audio/output_device/bytes: holds a character above U+00FF"},
        {R"([1, 2])", "/: expected an object, found a list"},
        {R"({"user": )", "-: not JSON"},
    };
    for (const Row& row : rows) {
        const ToolResult result = import(file, row.document);
        if (std::string(row.said).empty()) {  // a document that is sound: two new displays
            EXPECT_EQ(result.code, 0) << row.document << result.err;
            // This import did change the file, so the old text is put back. Later rows compare
            // against it and need the same records to match.
            putFile(file, before);
            continue;
        }
        EXPECT_EQ(result.code, 1) << row.document;
        // Looks for a part of the message only, so the tool may print more around it. The document
        // is added to the output because the rows share this one line.
        EXPECT_NE(result.err.find(row.said), std::string::npos) << row.document << "\n" << result.err;
        EXPECT_EQ(readFile(file), before) << row.document;
    }
    // A good change beside a bad one is not written either.
    const ToolResult mixed = import(file, R"({"version": "9", "user": {"hand": 1}})");
    EXPECT_EQ(mixed.code, 1);
    EXPECT_EQ(readFile(file), before);
    // Forced, an implausible value is taken.
    EXPECT_EQ(import(file, R"({"user": {"ipd": 64}})", {"--force"}).code, 0);
}

TEST_F(Import, TextsThatAreNotUtf8GoOutAsValidJsonAndComeBackByteForByte) {
    const std::string source = root + "/latin.xml";
    // Windows-1252 text in a file that says nothing of its encoding.
    putFile(source, "<Settings version=\"caf\xE9\"><User><Audio output_device=\"Lautsprecher \x93" "B\xFC" "ro\x94\" "
                    "listening=\"speakers\"/></User></Settings>");
    const ToolResult shown = onFile(source, {"show", "--json"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    const json exported = json::parse(shown.out);  // throws on text that is not UTF-8
    // A text that is not UTF-8 becomes an object with the key bytes, where each byte stands as the
    // character of the same number: byte E9 becomes U+00E9. It is not decoded as Windows-1252, so
    // 93 stays U+0093 and does not turn into a quotation mark. This is also why a character above
    // U+00FF is refused on import.
    EXPECT_EQ(exported["version"], json({{"bytes", "caf\u00e9"}}));
    EXPECT_EQ(exported["user"]["audio"]["output_device"]["bytes"], "Lautsprecher \u0093B\u00fcro\u0094");
    // Plain show has another form for the same bytes: it escapes them as \x93 and so on, inside
    // quotes.
    EXPECT_NE(onFile(source, {"show"}).out.find("\"Lautsprecher \\x93B\\xFCro\\x94\""), std::string::npos);

    const std::string target = newFile("target.xml");
    ASSERT_EQ(import(target, shown.out).code, 0);
    // The literal is split after \x93 because a hex escape takes in every hex digit that follows,
    // and the B would be read as part of it. get prints the raw bytes, so they can be compared
    // directly.
    EXPECT_EQ(onFile(target, {"get", "user.audio.output_device"}).out, "Lautsprecher \x93" "B\xFC" "ro\x94\n");
    EXPECT_EQ(onFile(target, {"get", "version"}).out, "caf\xE9\n");
    // Importing into the source as well shows that the bytes form is compared by the bytes it
    // stands for, and not taken for a new text.
    const ToolResult again = import(source, shown.out);
    EXPECT_EQ(again.out, "Nothing to change in " + source + ".\n") << again.err;
}

}  // namespace test
}  // namespace tervox
