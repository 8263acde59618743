// Shell completion: the scripts the build makes complete the commands, their options,
// every key of the settings (indexes as typed) and the values of a key, in bash and zsh.
#include <set>

#include <tervox/SettingsKeys.h>

#include "ToolTest.h"

namespace tervox {
namespace test {

using Completion = ToolTest;

namespace {

using internal::SettingsKeys;
using Words = std::set<std::string>;

const std::string BASH_SCRIPT = std::string(TERVOX_TOOL_MADE_DIR) + "/tervox-settings";
const std::string ZSH_SCRIPT = std::string(TERVOX_TOOL_MADE_DIR) + "/_tervox-settings";

// A word for a shell, in single quotes.
std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What bash offers for the last of `words` (the command line up to the cursor).
Words bashOffers(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += " " + quoted(word);
    const ToolResult result = runProcess(
        {"bash", "-c", "source " + quoted(BASH_SCRIPT) + " && COMP_WORDS=(" + line +
                           ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _tervox_settings; "
                           "for word in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$word\"; done"});
    EXPECT_EQ(result.code, 0) << line << ": " << result.err;
    const std::vector<std::string> offered = lines(result.out);
    return Words(offered.begin(), offered.end());
}

// What the zsh script's key or value helper gives for `word`.
Words zshOffers(const std::string& helper, const std::string& word) {
    const ToolResult result = runProcess(
        {TERVOX_ZSH, "-f", "-c", "compdef() { :; }; source " + quoted(ZSH_SCRIPT) + " && " + helper + " " + quoted(word)});
    EXPECT_EQ(result.code, 0) << word << ": " << result.err;
    const std::vector<std::string> offered = lines(result.out);
    return Words(offered.begin(), offered.end());
}

// The keys that complete an empty word: every key and list of the settings, a key inside
// a list up to the list's bracket.
Words keysOfTheSettings() {
    std::vector<std::string> patterns;
    for (unsigned int i = 0; i < SettingsKeys::getListCount(); ++i)
        patterns.push_back(SettingsKeys::getListDescription(i).pattern);
    for (unsigned int i = 0; i < SettingsKeys::getDescriptionCount(); ++i)
        patterns.push_back(SettingsKeys::getDescription(i).pattern);
    Words keys;
    for (const std::string& pattern : patterns) {
        const std::size_t index = pattern.find("[N]");
        keys.insert(index == std::string::npos ? pattern : pattern.substr(0, index + 1));
    }
    return keys;
}

// The names a choice key takes, as the keys of the settings describe them.
Words choicesOf(const char* pattern) {
    Words choices;
    for (unsigned int i = 0; i < SettingsKeys::getDescriptionCount(); ++i) {
        const SettingsKeys::Description& key = SettingsKeys::getDescription(i);
        if (std::string(key.pattern) == pattern)
            for (unsigned int c = 0; c < key.choiceCount; ++c) choices.insert(key.choices[c]);
    }
    return choices;
}

}  // namespace

TEST_F(Completion, BashCompletesCommandsOptionsKeysAndValues) {
    const Words keys = keysOfTheSettings();
    ASSERT_TRUE(keys.count("user.ipd") && keys.count("display.display[") && keys.count("tracker.device["));
    EXPECT_TRUE(choicesOf("user.hand").count("left"));
    EXPECT_EQ(bashOffers({"tervox-settings", "get", ""}), keys);
    EXPECT_EQ(bashOffers({"tervox-settings", "--file", "x.xml", "set", ""}), keys);
    const std::vector<std::pair<std::vector<std::string>, Words>> cases = {
        {{"tervox-settings", "dr"}, {"draw"}},
        {{"tervox-settings", "di"}, {"diff"}},
        {{"tervox-settings", "--f"}, {"--file"}},
        {{"tervox-settings", "show", "--"}, {"--help", "--json", "--file"}},
        {{"tervox-settings", "draw", "--o"}, {"--output"}},
        {{"tervox-settings", "get", "user.h"}, {"user.hand"}},
        {{"tervox-settings", "get", "display.display[12].o"}, {"display.display[12].offset"}},
        {{"tervox-settings", "get", "tracker.device[0].t"}, {"tracker.device[0].target", "tracker.device[0].target["}},
        {{"tervox-settings", "add", "display.d"}, {"display.display", "display.display["}},
        {{"tervox-settings", "add", "display.display", "1"}, {}},  // the new record's id
        {{"tervox-settings", "get", "tracker.device[0].target[3].ty"}, {"tracker.device[0].target[3].type"}},
        {{"tervox-settings", "set", "user.hand", ""}, choicesOf("user.hand")},
        {{"tervox-settings", "set", "user.saw_tlc", ""}, {"true", "false"}},
        {{"tervox-settings", "set", "tracker.device[1].target[0].type", "P"}, {"PRIMARY"}},
        {{"tervox-settings", "set", "user.ipd", ""}, {}},
        // Further pairs: a key, then that key's values.
        {{"tervox-settings", "set", "user.ipd", "0.07", "user.h"}, {"user.hand"}},
        {{"tervox-settings", "set", "user.ipd", "0.07", "user.hand", ""}, choicesOf("user.hand")},
        {{"tervox-settings", "set", "user.ipd", "0.07", "user.hand", "left", "user.saw"}, {"user.saw_tlc"}},
        {{"tervox-settings", "set", "user.ipd", "0.07", "user.hand", "left", "user.saw_tlc", "t"}, {"true"}},
    };
    for (const auto& row : cases) {
        std::string line;
        for (const std::string& word : row.first) line += word + " ";
        EXPECT_EQ(bashOffers(row.first), row.second) << line;
    }
}

TEST_F(Completion, ZshCompletesTheSameKeysAndValues) {
    ASSERT_STRNE(TERVOX_ZSH, "") << "zsh not found when the build was configured; run: bash scripts/install-deps tool";
    const ToolResult syntax = runProcess({TERVOX_ZSH, "-n", ZSH_SCRIPT});
    EXPECT_EQ(syntax.code, 0) << syntax.err;
    EXPECT_EQ(zshOffers("_tervox_settings_key_matches", ""), keysOfTheSettings());
    EXPECT_EQ(zshOffers("_tervox_settings_key_matches", "display.display[12].o"), Words{"display.display[12].offset"});
    EXPECT_EQ(zshOffers("_tervox_settings_key_matches", "tracker.device[2].ta"),
              (Words{"tracker.device[2].target", "tracker.device[2].target["}));
    EXPECT_EQ(zshOffers("_tervox_settings_key_matches", "tracker.device[0].target[3].ty"),
              Words{"tracker.device[0].target[3].type"});
    EXPECT_EQ(zshOffers("_tervox_settings_value_matches", "tracker.device[1].target[0].type"),
              choicesOf("tracker.device[N].target[N].type"));
    EXPECT_EQ(zshOffers("_tervox_settings_value_matches", "user.saw_tlc"), (Words{"true", "false"}));

    // set's further pairs: zsh hands the function the command's arguments as `words`, the
    // cursor's word at CURRENT. compadd exists only inside completion, so a stand-in
    // prints what it is given.
    const std::string compadd = "compadd() { [[ $1 == -S ]] && shift 2; [[ $1 == -- ]] && shift; print -rl -- \"$@\"; }; ";
    struct Pair {
        const char* words;  // the arguments of set, up to the cursor's word
        int current;
        const char* prefix;
        Words offered;
    };
    for (const Pair& pair : std::vector<Pair>{{"user.ipd 0.07 user.h", 3, "user.h", {"user.hand"}},
                                              {"user.ipd 0.07 user.hand ''", 4, "", choicesOf("user.hand")},
                                              {"user.ipd 0.07 user.hand left user.saw", 5, "user.saw", {"user.saw_tlc"}}}) {
        const ToolResult result = runProcess(
            {TERVOX_ZSH, "-f", "-c",
             "compdef() { :; }; source " + quoted(ZSH_SCRIPT) + " && " + compadd + "words=(" + pair.words +
                 ") CURRENT=" + std::to_string(pair.current) + " PREFIX=" + quoted(pair.prefix) +
                 "; _tervox_settings_pair"});
        Words offered;
        for (const std::string& line : lines(result.out))
            if (!line.empty()) offered.insert(line);  // a compadd given nothing prints a blank line
        EXPECT_EQ(offered, pair.offered) << pair.words << ": " << result.err;
    }
}

}  // namespace test
}  // namespace tervox
