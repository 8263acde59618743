// Files the fuzzers found, kept in tests/data/regress/: each one loads (or is refused)
// without harm, and a file that loads saves and loads again with the same root values.
#include <tervox/CalibrationSettings.h>
#include <tervox/ControlPanelSettings.h>
#include <tervox/DisplaySettings.h>
#include <tervox/Settings.h>
#include <tervox/TrackerSettings.h>
#include <tervox/UserSettings.h>

#include <gtest/gtest.h>

#include <string>

#include "TestUtil.h"

using tervox::internal::Settings;
using tervox::internal::SettingsBase;
using tervox::test::listFolder;
using tervox::test::readFile;

namespace {

class RegressTest : public tervox::test::TempDirTest {};

TEST_F(RegressTest, FuzzerFindingsLoadAndSaveSafely) {
    const std::string folder = std::string(TERVOX_TEST_DATA_DIR) + "/regress";
    for (const std::string& name : listFolder(folder)) {
        const std::string path = root + "/Settings.xml";
        putFile(path, readFile(folder + "/" + name));
        Settings settings(path.c_str());
        const bool loaded = settings.load();
        for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type)
            EXPECT_NE(settings.getSettings(static_cast<SettingsBase::Type>(type)), nullptr) << name;
        if (!loaded) continue;
        for (int type = SettingsBase::TYPE_CALIBRATION; type <= SettingsBase::TYPE_USER; ++type)
            settings.getSettings(static_cast<SettingsBase::Type>(type))->save();
        EXPECT_TRUE(settings.save()) << name;
        Settings again(path.c_str());
        ASSERT_TRUE(again.load()) << name << ": the saved file loads";
        EXPECT_STREQ(again.getVersion(), settings.getVersion()) << name;
        EXPECT_STREQ(again.getLogFileDirectory(), settings.getLogFileDirectory()) << name;
        EXPECT_STREQ(again.getCalibrationFilePath(), settings.getCalibrationFilePath()) << name;
    }
}

}  // namespace
