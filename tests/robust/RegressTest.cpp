// Files the fuzzers found, kept in tests/data/regress/: each goes through the round trip
// of the settings-file fuzz target (load, every getter, every save, reload, the same
// values, stable bytes), and some say more of what they must give.
#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "RoundTrip.h"
#include "TestUtil.h"

using tervox::internal::DisplaySettings;
using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::test::listFolder;
using tervox::test::readFile;

namespace {

class RegressTest : public tervox::test::TempDirTest {
protected:
    static std::string regress(const std::string& name) {
        return readFile(std::string(TERVOX_TEST_DATA_DIR) + "/regress/" + name);
    }
    std::string path() const { return root + "/Settings.xml"; }
};

TEST_F(RegressTest, EveryFindingSurvivesTheRoundTrip) {
    const std::vector<std::string> names = listFolder(std::string(TERVOX_TEST_DATA_DIR) + "/regress");
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) {
        putFile(path(), regress(name));
        EXPECT_EQ(tervox::fuzz::checkRoundTrip(path()), "") << name;
    }
}

// Findings that TinyXML read short or other than they are, and the library then saved
// changed: none of them is well-formed, and each is refused with the place of its fault.
TEST_F(RegressTest, FindingsThatAreNotWellFormedAreRefusedWithTheirPlace) {
    const struct {
        const char* name;
        const char* place;
    } rows[] = {
        {"controlpanel-mode-unknown.xml", "line 6, column 47: "},
        {"declaration-entity-quote.xml", "line 1, column 15: "},
        {"declaration-typo-quote.xml", "line 1, column 19: "},
        {"declaration-version-empty.xml", "line 1, column 1: "},
        {"declaration-with-stray-quotes.xml", "line 1, column 7: "},
        {"mark-in-a-tag-of-a-file-not-utf8.xml", "line 1, column 21: "},
        {"utf8-lead-byte-at-the-end.xml", "line 2, column 22: "},
        {"utf8-stray-lead-byte.xml", "line 1, column 9: "},
    };
    for (const auto& row : rows) {
        putFile(path(), regress(row.name));
        const std::string before = readFile(path());
        Settings settings(path().c_str());
        EXPECT_FALSE(settings.load()) << row.name;
        EXPECT_EQ(settings.getLastError().getCause(), tervox::internal::SettingsError::CAUSE_MALFORMED) << row.name;
        EXPECT_EQ(std::string(settings.getLastError().getText()).rfind(row.place, 0), 0u)
            << row.name << ": " << settings.getLastError().getText();
        EXPECT_EQ(readFile(path()), before) << row.name;
    }
}

// A byte of another encoding in a file that declares UTF-8 took the '&' or '<' after it
// into one character, so each save escaped it once more. The file is read byte by byte.
TEST_F(RegressTest, StrayByteBeforeMarkupKeepsItsBytes) {
    putFile(path(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Settings>\n    <Hardware />\n"
                    "  e />\n   \xE3<User />\n</Settings>\n");
    Settings settings(path().c_str());
    ASSERT_TRUE(settings.load()) << settings.getLastError().getMessage();
    EXPECT_NE(settings.getDocument()->FirstChildElement("Settings")->FirstChildElement("User"), nullptr)
        << "the element after the byte is an element";
    ASSERT_TRUE(settings.save());
    const std::string once = readFile(path());
    EXPECT_NE(once.find("e /&gt; \xE3\n    <User />"), std::string::npos) << once;
    ASSERT_TRUE(settings.save());
    EXPECT_EQ(readFile(path()), once);
}

TEST_F(RegressTest, StrayByteInAnAttributeReadsAsItsBytes) {
    putFile(path(), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                    "<Settings version=\"Caf\xE9\" log_dir=\"\xE9&amp;\xE9\" />\n");
    Settings settings(path().c_str());
    ASSERT_TRUE(settings.load());
    EXPECT_STREQ(settings.getVersion(), "Caf\xE9");
    EXPECT_STREQ(settings.getLogFileDirectory(), "\xE9&\xE9");
}

// A display name is cut to 127 bytes, here inside a two-byte character; the saved file
// then holds a lone lead byte before the closing quote, which must not take the quote.
TEST_F(RegressTest, NameCutInsideACharacterSavesAndLoads) {
    putFile(path(), regress("display-name-cut-inside-a-character.xml"));
    {
        Settings settings(path().c_str());
        ASSERT_TRUE(settings.load());
        auto* displays = static_cast<DisplaySettings*>(settings.getSettings(SettingsBase::TYPE_DISPLAY));
        ASSERT_TRUE(displays->save());
    }
    Settings again(path().c_str());
    ASSERT_TRUE(again.load()) << readFile(path());
    auto* displays = static_cast<DisplaySettings*>(again.getSettings(SettingsBase::TYPE_DISPLAY));
    DisplaySettings::DisplayData display{};
    ASSERT_TRUE(displays->getDisplayByIndex(0, display));
    EXPECT_EQ(std::string(display.name), std::string(126, 'a') + "\xC3");
    EXPECT_EQ(display.height, 2.0f);
    EXPECT_STREQ(again.getVersion(), "1");
}

// A stray lead byte just before the end of the text made the parser step over the
// terminating NUL and read on into what lay behind it.
TEST_F(RegressTest, NothingBeyondTheEndOfTheTextIsRead) {
    putFile(path(), regress("utf8-lead-byte-at-the-end.xml"));
    Settings settings(path().c_str());
    EXPECT_FALSE(settings.load()) << "the text ends inside an attribute value";
    const TiXmlElement* root = settings.getDocument()->FirstChildElement("Settings");
    const std::string* version = root ? root->Attribute(std::string("version")) : nullptr;
    if (version) {
        EXPECT_EQ(version->find("beyond"), std::string::npos);
    }
}

// The limits hold for the text as it is parsed: in a file that is not UTF-8, a byte that
// would start a UTF-8 character hides no '<' from the count of levels.
TEST_F(RegressTest, StrayBytesHideNoNesting) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Settings>";
    for (int i = 0; i < 300; ++i) text += "\xE3<a>";
    putFile(path(), text);
    Settings settings(path().c_str());
    EXPECT_FALSE(settings.load());
    std::string reason;
    EXPECT_FALSE(Settings::isLoadableFile(path().c_str(), &reason));
    EXPECT_NE(reason.find("nested deeper"), std::string::npos) << reason;
}

}  // namespace
