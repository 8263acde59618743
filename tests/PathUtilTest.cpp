/*
 * Checks how PathUtil turns a specifier into a folder and joins a sub-path to it. The fixture
 * supplies userDir, allUsersDir, homeDir and root, and the first tests resolve against those as
 * they stand. The later ones put ScopedEnv objects over single variables and resolve again, often
 * into the same string, so the order of overrides within a test matters. The last test asks for
 * the module's own path and needs no fixture.
 */
#include <tervox/PathUtil.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestUtil.h"

using tervox::internal::PathUtil;
using tervox::test::ScopedEnv;
using tervox::test::SEP;

namespace {

// Kept apart from the suite PathUtil used at the end, because GoogleTest does not allow TEST and
// TEST_F in one suite.
class PathUtilTest : public tervox::test::TempDirTest {};

TEST_F(PathUtilTest, EachSpecifierReadsItsVariable) {
    const struct {
        PathUtil::PathSpecifier specifier;
        std::string expected;
    } rows[] = {
        {PathUtil::PATH_SPECIFIER_USER_PROFILE, userDir},
        {PathUtil::PATH_SPECIFIER_ALL_USERS_PROFILE, allUsersDir},
        {PathUtil::PATH_SPECIFIER_FALLBACK, allUsersDir},
        {PathUtil::PATH_SPECIFIER_HOME, homeDir},
    };
    for (const auto& row : rows) {
        // The old text shows that the result replaces the string instead of being added to it.
        std::string path = "earlier text";
        EXPECT_TRUE(PathUtil::resolve(row.specifier, path)) << row.specifier;
        EXPECT_EQ(path, row.expected) << row.specifier;
    }
}

TEST_F(PathUtilTest, SubPathIsJoinedWithOneSeparator) {
    std::string path;
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_HOME, "Tervox/Settings.xml", path));
    EXPECT_EQ(path, homeDir + SEP + "Tervox/Settings.xml");
    // An empty sub-path still brings the separator, so the result ends in one, unlike the overload
    // without a sub-path.
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_HOME, "", path));
    EXPECT_EQ(path, homeDir + SEP);
    EXPECT_EQ(PathUtil::SEPARATOR, SEP);
}

TEST_F(PathUtilTest, FailureLeavesThePathAsItWas) {
    ScopedEnv home("TERVOX_HOME", std::nullopt);
    std::string path = "unchanged";
    EXPECT_FALSE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_HOME, path));
    EXPECT_FALSE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_HOME, "sub", path));
    // Numbers that name no specifier must be refused like an unset variable, with the output
    // untouched.
    EXPECT_FALSE(PathUtil::resolve(static_cast<PathUtil::PathSpecifier>(4), path));
    EXPECT_FALSE(PathUtil::resolve(static_cast<PathUtil::PathSpecifier>(-1), path));
    EXPECT_EQ(path, "unchanged");
}

TEST_F(PathUtilTest, NamesAreLookedUpWithoutRegardToCase) {
    // The order matters where the system treats both spellings as one variable, as Windows does:
    // unsetting second would remove the value just set.
    ScopedEnv mixed("UserProfile", std::nullopt);
    ScopedEnv upper("USERPROFILE", root + "/upper");
    std::string path;
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_USER_PROFILE, path));
    EXPECT_EQ(path, root + "/upper");

    ScopedEnv exact("UserProfile", root + "/exact");
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_USER_PROFILE, path));
    EXPECT_EQ(path, root + "/exact") << "an exact-case match wins";
}

TEST_F(PathUtilTest, UnsetOrEmptyVariablesFallBackToTheConfigurationFolders) {
    ScopedEnv user("UserProfile", "");  // empty counts as unset
    ScopedEnv all("AllUsersProfile", std::nullopt);
    std::string path;
    if (tervox::test::ON_WINDOWS) {  // the system sets them; nothing stands in for them
        path = "unchanged";
        EXPECT_FALSE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_USER_PROFILE, path));
        EXPECT_FALSE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_ALL_USERS_PROFILE, path));
        EXPECT_EQ(path, "unchanged");
        return;
    }
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_USER_PROFILE, path));
    EXPECT_EQ(path, root + "/xdg-home");
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_ALL_USERS_PROFILE, path));
    EXPECT_EQ(path, root + "/xdg-dirs");

    // The variable holds a colon-separated list, and the first folder in it is the one used.
    ScopedEnv dirs("XDG_CONFIG_DIRS", root + "/first:" + root + "/second");
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_FALLBACK, path));
    EXPECT_EQ(path, root + "/first");

    // With both XDG variables gone, the user folder comes from HOME plus /.config, and the shared
    // one is the fixed /etc/xdg.
    ScopedEnv xdgHome("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv noDirs("XDG_CONFIG_DIRS", std::nullopt);
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_USER_PROFILE, path));
    EXPECT_EQ(path, root + "/home-folder/.config");
    ASSERT_TRUE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_ALL_USERS_PROFILE, path));
    EXPECT_EQ(path, "/etc/xdg");

    // HOME was the last source left for the user folder, so resolving now fails.
    ScopedEnv noHome("HOME", std::nullopt);
    path = "unchanged";
    EXPECT_FALSE(PathUtil::resolve(PathUtil::PATH_SPECIFIER_USER_PROFILE, path));
    EXPECT_EQ(path, "unchanged");
}

TEST(PathUtil, ModulePathNamesTheSharedLibraryAndNeverChanges) {
    const char* first = PathUtil::getCurrentDllPath();
    const char* second = PathUtil::getCurrentDllPath();
    ASSERT_NE(first, nullptr);
    // EXPECT_EQ on two char pointers compares addresses, so the second call must return the same
    // buffer, not merely equal text.
    EXPECT_EQ(first, second);
    const std::string path = first;
    EXPECT_TRUE(tervox::test::isAbsolutePath(path)) << path;
    EXPECT_NE(path.find(tervox::test::SHARED_LIBRARY_FILE), std::string::npos) << path;
    EXPECT_TRUE(tervox::test::fileExists(path)) << path;
}

}  // namespace
