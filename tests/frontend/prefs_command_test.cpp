// "skirmish prefs set" and "prefs delete": plain and protected records written as the game would,
// bad values refused with nothing written, and no edit while a game runs on the save.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "app/prefs_command.h"
#include "tests/frontend/store_fixture.h"

namespace {

using skirmish::PrefsEdit;

// Sends whole command lines through parsing and execution. The exit codes checked below are 0 for
// a completed edit, 1 for a save in use by a game and 2 for a command line that was refused.
class PrefsCommand : public StoreTest {
  protected:
    static std::optional<PrefsEdit> Parse(std::vector<std::string> words, std::string& error) {
        // The program name has to go in before the pointers are taken, because inserting moves the
        // strings and would leave earlier pointers dangling. The pointers refer to this function's
        // own copy of the words, which lives until parsing returns.
        words.insert(words.begin(), "skirmish");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        return skirmish::ParsePrefsEdit(static_cast<int>(argv.size()), argv.data(), error);
    }
    // Runs one command line; the store is open again afterwards for the checks.
    int Run(std::vector<std::string> words, std::string* said = nullptr) {
        // The store is closed for the command and opened again from the directory afterwards, so
        // the checks read what was saved and not what this process still held.
        engine::Prefs::Close();
        std::string error;
        std::optional<PrefsEdit> edit = Parse(std::move(words), error);
        std::ostringstream err;
        // A line that does not parse is not executed; its code is 2 and the parser's text becomes
        // the message.
        int code = edit ? skirmish::RunPrefsEdit(*edit, err) : 2;
        if (said) *said = edit ? err.str() : error;
        EXPECT_TRUE(engine::Prefs::Open(dir.path()));
        // The key is static and outlives the closed store, so it is emptied before Init prepares
        // the protected records again.
        save::PlayerPrefs_MD5::Key.clear();
        save::PlayerPrefs_MD5::Init();
        return code;
    }
};

TEST_F(PrefsCommand, PlainRecordsOfEachType) {
    EXPECT_EQ(Run({"prefs", "set", "UserGP", "120", "--int"}), 0);
    EXPECT_EQ(Run({"prefs", "set", "鼠标移动速度", "42.5", "--float"}), 0);
    // Without a type option the value is stored as text.
    EXPECT_EQ(Run({"prefs", "set", "GameMode", "团队模式"}), 0);
    EXPECT_EQ(Int("UserGP"), 120);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("鼠标移动速度"), 42.5f);
    EXPECT_EQ(Text("GameMode"), "团队模式");
    EXPECT_EQ(Run({"prefs", "delete", "UserGP"}), 0);
    EXPECT_FALSE(Has("UserGP"));
}

TEST_F(PrefsCommand, ProtectedRecordsAreEncipheredWithTheInstallationKey) {
    EXPECT_EQ(Run({"prefs", "set", "UserName", "战士", "--protected"}), 0);
    EXPECT_EQ(Run({"prefs", "set", "AK47_MD5", "25", "--int", "--protected"}), 0);
    // A protected name must not also appear as a plain record under the same key.
    EXPECT_FALSE(Has("UserName"));
    EXPECT_EQ(save::PlayerPrefs_MD5::GetString("UserName"), "战士");
    // The companion of an item is the protected number under its name with _MD5 appended, so the
    // command can create one and, with the same option, delete it.
    EXPECT_TRUE(save::records::HasCompanion("AK47"));
    EXPECT_EQ(Run({"prefs", "delete", "AK47_MD5", "--protected"}), 0);
    EXPECT_FALSE(save::records::HasCompanion("AK47"));
}

TEST_F(PrefsCommand, PremiumBalanceGoesThroughSetGoldWithItsPlainCopy) {
    EXPECT_EQ(Run({"prefs", "set", "AK47-G", "88001", "--int", "--protected"}), 0);
    EXPECT_EQ(save::weapongm::GetGold(), 88001);
    // The edit names one key but has to change two records. Writing the protected one alone would
    // leave the plain copy behind.
    EXPECT_EQ(Int("UserRZ"), 88001);
    std::string said;
    // No --int is given, yet the word is refused, because this key takes a number whatever the
    // options say. The earlier balance remains.
    EXPECT_EQ(Run({"prefs", "set", "AK47-G", "lots", "--protected"}, &said), 2);
    EXPECT_EQ(save::weapongm::GetGold(), 88001);
}

TEST_F(PrefsCommand, BadInputIsRefusedAndChangesNothing) {
    engine::Prefs::SetInt("UserGP", 7);
    std::string said;
    EXPECT_EQ(Run({"prefs", "set", "UserGP", "12x", "--int"}, &said), 2);
    EXPECT_NE(said.find("'12x' is not a whole number"), std::string::npos) << said;
    // The number has to use up the whole text: 1.5 would be valid, but the unfinished exponent
    // after it is not.
    EXPECT_EQ(Run({"prefs", "set", "UserGP", "1.5e", "--float"}, &said), 2);
    EXPECT_EQ(Run({"prefs", "set", "UserGP"}, &said), 2);
    EXPECT_NE(said.find("usage: skirmish prefs set"), std::string::npos);
    EXPECT_EQ(Run({"prefs", "set", "UserGP", "3", "--hex"}, &said), 2);
    EXPECT_NE(said.find("unknown option --hex"), std::string::npos);
    // Checked once after four refused lines. The store was closed and reopened for each, so a
    // stray write would show here.
    EXPECT_EQ(Int("UserGP"), 7);
}

TEST_F(PrefsCommand, NothingIsWrittenWhileAGameRuns) {
    engine::Prefs::SetInt("UserGP", 7);
    std::string said;
    {
        skirmish::RunningGameLock game(dir.path());
        // Without the lock in hand the refusal below would prove nothing, so the test stops here
        // if it was not obtained.
        ASSERT_TRUE(game.held());
        EXPECT_EQ(Run({"prefs", "set", "UserGP", "9", "--int"}, &said), 1);
        EXPECT_NE(said.find("a game is running"), std::string::npos) << said;
    }
    EXPECT_EQ(Int("UserGP"), 7);
    // The lock ended with the block above, and the identical command now succeeds. That ties the
    // refusal to the running game and not to the edit.
    EXPECT_EQ(Run({"prefs", "set", "UserGP", "9", "--int"}), 0);
    EXPECT_EQ(Int("UserGP"), 9);
}

}  // namespace
