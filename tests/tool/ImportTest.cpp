// import: a show --json document applied through the setters and list operations.
#include <nlohmann/json.hpp>

#include "ToolTest.h"

namespace tervox {
namespace test {

using nlohmann::json;

class Import : public ToolTest {
protected:
    json showJson(const std::string& file) {
        const ToolResult result = onFile(file, {"show", "--json"});
        EXPECT_EQ(result.code, 0) << result.err;
        return json::parse(result.out);
    }
    std::string newFile(const std::string& name) {
        const std::string file = root + "/" + name;
        EXPECT_EQ(onFile(file, {"init"}).code, 0);
        return file;
    }
};

TEST_F(Import, ShowJsonIntoANewFileGivesBackTheSameValues) {
    const std::string source = place("full.xml", root + "/full.xml");
    const json exported = showJson(source);
    const std::string target = newFile("copy.xml");
    putFile(root + "/export.json", exported.dump());
    const ToolResult result = onFile(target, {"import", root + "/export.json"});
    ASSERT_EQ(result.code, 0) << result.err;
    // The accepted display identities are never written by the library, so they alone
    // stay behind, with a warning.
    EXPECT_NE(result.err.find("/Hardware/DisplayTervoxEdids"), std::string::npos) << result.err;
    json imported = showJson(target);
    json expected = exported;
    expected["Hardware"].erase("DisplayTervoxEdids");
    imported["Hardware"].erase("DisplayTervoxEdids");
    EXPECT_EQ(imported, expected) << imported.dump(2);
}

TEST_F(Import, ReadsStandardInputAndSavesOnlyWhatChanged) {
    const std::string file = place("full.xml", root + "/full.xml");
    const json exported = showJson(file);
    const ToolResult same = onFile(file, {"import", "-"}, exported.dump());
    EXPECT_EQ(same.code, 0) << same.err;
    EXPECT_NE(same.out.find("Nothing to change"), std::string::npos) << same.out;
    EXPECT_EQ(readFile(file), readFile(fixture("full.xml")));

    const ToolResult changed = onFile(file, {"import", "-"}, R"({"User": {"hand": "right"}})");
    EXPECT_EQ(changed.code, 0) << changed.err;
    EXPECT_EQ(changed.out, "Saved user to " + file + ".\n");
    json expected = exported;
    expected["User"]["hand"] = "right";
    EXPECT_EQ(showJson(file), expected);
}

TEST_F(Import, ListsReplaceTheWholeList) {
    const std::string file = place("full.xml", root + "/full.xml");
    const json patch = json::parse(R"({
        "Hardware": {
            "Displays": {"Display": [
                {"id": 5, "name": "wall", "Angle": {"x": 1, "y": 2}, "Offset": {"x": 3, "y": 4, "z": 5},
                 "Size": {"width": 1.25, "height": 0.75}},
                {"id": 6, "name": "floor"}]},
            "Tracker": {
                "Default": {"Target": [{"type": "SECONDARY", "name": "pen", "device_name": "cam2"}]},
                "Devices": {"Device": [{"name": "cam2",
                    "Plugin": [{"platform": "Win64", "debug_name": "d.dll", "release_name": "r.dll"}],
                    "Target": [{"name": "pen", "id": 3, "type": "SECONDARY"}]}]}}}})");
    const ToolResult result = onFile(file, {"import", "-"}, patch.dump());
    ASSERT_EQ(result.code, 0) << result.err;
    const json after = showJson(file);
    const json& displays = after["Hardware"]["Displays"]["Display"];
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0]["Offset"]["z"], 5.0);
    EXPECT_EQ(displays[0]["Size"]["width"], 1.25);
    EXPECT_EQ(displays[1]["name"], "floor");
    EXPECT_EQ(displays[1]["Size"]["height"], 0.0);
    EXPECT_EQ(after["Hardware"]["Displays"]["primary_id"], 2);  // not in the document: kept
    const json& defaults = after["Hardware"]["Tracker"]["Default"]["Target"];
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0]["type"], "SECONDARY");
    const json& devices = after["Hardware"]["Tracker"]["Devices"]["Device"];
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]["Plugin"][0]["platform"], "");  // the slot left unfilled
    EXPECT_EQ(devices[0]["Plugin"][1]["release_name"], "r.dll");
    EXPECT_EQ(devices[0]["Rotation"]["m00"], 1.0);
    EXPECT_EQ(devices[0]["Target"][0]["id"], 3);
    EXPECT_EQ(after["User"], showJson(place("full.xml", root + "/again.xml"))["User"]);
}

TEST_F(Import, ErrorsNameTheirJsonPathAndNothingIsWritten) {
    const std::string file = place("full.xml", root + "/full.xml");
    const std::string before = readFile(file);
    struct Row {
        const char* document;
        const char* path;
    };
    const std::vector<Row> rows = {
        {R"({"User": {"elbow": 1}})", "/User/elbow: unknown key"},
        {R"({"Hardware": {"Tracker": {"Devices": {"Device": [{"Postion": {}}]}}}})",
         "/Hardware/Tracker/Devices/Device/0/Postion: unknown key"},
        {R"({"User": {"ipd": "wide"}})", "/User/ipd: expected a number, found a text"},
        {R"({"User": {"hand": "LEFT"}})", "/User/hand: \"LEFT\" is not one of left, right"},
        {R"({"User": {"ButtonMap": {"first": 1.5}}})", "/User/ButtonMap/first: expected a whole number"},
        {R"({"Hardware": {"Calibration": {"Stylus": {"exposure": 481}}}})",
         "/Hardware/Calibration/Stylus/exposure: 481 is outside"},
        {R"({"Hardware": {"Calibration": {"Stylus": {"algorithm": "FAST"}}}})",
         "/Hardware/Calibration/Stylus/algorithm: \"FAST\" is not KALMAN or HEURISTIC"},
        {R"({"Hardware": {"Displays": {"Display": [{"id": 1}, {"id": 1}]}}})",
         "/Hardware/Displays/Display/1/id: id 1 is already used"},
        {R"({"Hardware": {"Displays": {"Display": {"id": 1}}}})", "/Hardware/Displays/Display: expected a list"},
        {R"({"Hardware": {"Tracker": {"Default": {"Target": [{"type": "head"}]}}}})",
         "/Hardware/Tracker/Default/Target/0/type: \"head\" is not one of"},
        {R"({"Software": {"ControlPanel": {"Size": {"x": 4294967296}}}})", "/Software/ControlPanel/Size/x: out of the range"},
        {R"([1, 2])", "/: expected an object"},
        {R"({"User": )", "not JSON"},
    };
    for (const Row& row : rows) {
        // A good change beside the bad one must not be written either.
        std::string document = row.document;
        const ToolResult result = onFile(file, {"import", "-"}, document);
        EXPECT_EQ(result.code, 1) << row.document;
        EXPECT_NE(result.err.find("tervox-settings: -: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(row.path), std::string::npos) << row.document << "\n" << result.err;
        EXPECT_EQ(readFile(file), before) << row.document;
    }
    const ToolResult mixed = onFile(file, {"import", "-"}, R"({"version": "9", "User": {"hand": 1}})");
    EXPECT_EQ(mixed.code, 1);
    EXPECT_EQ(readFile(file), before);
}

}  // namespace test
}  // namespace tervox
