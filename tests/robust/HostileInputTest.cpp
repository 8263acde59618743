// The tool given keys, values and imports no one would type: each command answers at
// once (the test's timeout catches one that does not), refuses what it cannot take and
// writes nothing it should not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestUtil.h"

namespace {

using tervox::test::readFile;
using tervox::test::writeFile;

// The longest single argument the system passes to a program (Linux: 128 KiB with its NUL).
const std::size_t LONGEST_ARGUMENT = 128 * 1024 - 1;

// Runs the tool with `args` to its end: its exit status (-1 when it did not exit).
int runTool(const std::vector<std::string>& args) {
    std::vector<std::string> words = {TERVOX_TOOL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return tervox::test::runProcess(words).code;
}

class HostileInputTest : public tervox::test::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path = root + "/Settings.xml";
        writeFile(path, readFile(std::string(TERVOX_TEST_DATA_DIR) + "/../../examples/sample/Settings.xml"));
        before = readFile(path);
        ASSERT_FALSE(before.empty());
    }

    std::string path;
    std::string before;
};

TEST_F(HostileInputTest, EveryCommandRefusesAKeyAsLongAsAnArgumentCanBe) {
    const std::string key(LONGEST_ARGUMENT, 'u');
    const std::string index = "display.display[" + std::string(LONGEST_ARGUMENT - 22, '7') + "].name";
    const std::vector<std::vector<std::string>> commands = {
        {"get", key},      {"get", index},      {"set", key, "1"},   {"set", index, "1"},
        {"reset", key},    {"describe", key},   {"keys", key},       {"show", key},
        {"add", key},      {"remove", key},     {"remove", index},   {"watch", key},
        {"set", "user.ipd", key}, {"set", "user.hand", key}, {"add", "display.display", key},
    };
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> args = {"--file", path};
        args.insert(args.end(), command.begin(), command.end());
        const int status = runTool(args);
        EXPECT_TRUE(status == 1 || status == 2) << command[0] << " " << command[1].substr(0, 24) << ": " << status;
        EXPECT_EQ(readFile(path), before) << command[0] << " " << command[1].substr(0, 24);
    }
}

TEST_F(HostileInputTest, AnImportOfAHugeUnknownKeyWritesNothing) {
    const std::string megabyte(std::size_t(1) << 20, 'u');
    const std::string sixteen(std::size_t(16) << 20, 'u');
    const std::vector<std::string> documents = {
        "{\"" + megabyte + "\": 1}",
        "{\"user\": {\"" + megabyte + "\": 1}}",
        "{\"tracker\": {\"device\": [{\"name\": \"a\", \"" + megabyte + "\": 1}]}}",
        "{\"" + sixteen + "\": 1}",
        "{\"user\": {\"ipd\": \"" + sixteen + "\"}}",
    };
    const std::string import = root + "/import.json";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        writeFile(import, documents[i]);
        const int status = runTool({"--file", path, "import", import});
        EXPECT_TRUE(status == 0 || status == 1) << "document " << i << ": " << status;
        EXPECT_EQ(readFile(path), before) << "document " << i;
    }
}

}  // namespace
