/*
 * Tests the protected layer over Prefs, where a record's name and value are both enciphered with a
 * key drawn for the installation. That key is itself stored in "view", enciphered under the fixed
 * key. It is also held in static state, so Restart, which reopens the store and calls Init, stands
 * for a new run. Init creates "view" when it is absent, while ReadKey only reads it. If "view" is
 * there but does not decipher, Key stays empty, KeyProblem names the cause, and protected reads
 * and writes leave the store alone.
 */
#include "save/playerprefs_md5.h"

#include "engine/core/log.h"
#include "save/des_cipher.h"
#include "save/records.h"
#include "save/weapongm.h"
#include "tests/save/save_fixture.h"

using engine::Prefs;
using save::PlayerPrefs_MD5;
using save::weapongm;

namespace {

using Protected = SaveTest;

TEST_F(Protected, FirstStartCreatesViewAndLaterStartsReadTheSameKey) {
    ASSERT_FALSE(Prefs::HasKey("view"));
    PlayerPrefs_MD5::Init();
    ASSERT_TRUE(Prefs::HasKey("view"));
    // A copy is needed, because Restart loads the static Key again and the two are compared below.
    const std::string key = PlayerPrefs_MD5::Key;
    ASSERT_EQ(key.size(), 8u);
    long n = std::stol(key);
    // The range has eight digits and no leading zero, so the key's text fills the eight bytes of a
    // DES key exactly.
    EXPECT_TRUE(n >= 10000000 && n <= 99999998);
    EXPECT_EQ(Prefs::GetString("view"), weapongm::EncryptDES(key, weapongm::FixedKey()));
    // Eight digits are padded to 16 bytes, which make 24 Base64 characters.
    EXPECT_EQ(Prefs::GetString("view").size(), 24u);

    PlayerPrefs_MD5::SetString("UserName", "小明");
    PlayerPrefs_MD5::SetInt("UserExp", 7);
    Restart();
    EXPECT_EQ(PlayerPrefs_MD5::Key, key);
    EXPECT_TRUE(PlayerPrefs_MD5::HasKey("UserName"));
    EXPECT_EQ(PlayerPrefs_MD5::GetString("UserName"), "小明");
    EXPECT_EQ(PlayerPrefs_MD5::GetInt("UserExp"), 7);
}

TEST_F(Protected, StoredNameIsTheEncipheredNameEveryTime) {
    PlayerPrefs_MD5::Init();
    PlayerPrefs_MD5::SetInt("M16_MD5", 25);
    // The second write must land on the first record. If the same name enciphered differently each
    // time, All would return three records and lookups by name would fail.
    PlayerPrefs_MD5::SetInt("M16_MD5", 25);
    auto all = Prefs::All();
    ASSERT_EQ(all.size(), 2u);  // "view" and the one record
    std::string stored = weapongm::EncryptDES("M16_MD5", PlayerPrefs_MD5::Key);
    EXPECT_EQ(PlayerPrefs_MD5::StoreName("M16_MD5"), stored);
    ASSERT_TRUE(Prefs::HasKey(stored));
    engine::PrefType type;
    ASSERT_TRUE(Prefs::GetType(stored, type));
    // An int is stored as String too, since what goes into the store is the enciphered text of the
    // value.
    EXPECT_EQ(type, engine::PrefType::String);
}

TEST_F(Protected, ValuesOfEveryTypeReadBack) {
    PlayerPrefs_MD5::Init();
    // Written as a difference because 2147483648 does not fit an int, so its negative cannot be
    // written directly as an int literal.
    PlayerPrefs_MD5::SetInt("i", -2147483647 - 1);
    // The floats are compared exactly below, so their stored text must carry enough digits to give
    // back the same float. "0.1" and the largest float are the two samples.
    PlayerPrefs_MD5::SetFloat("f", 0.1f);
    PlayerPrefs_MD5::SetFloat("big", 3.4028235e38f);
    PlayerPrefs_MD5::SetString("s", "");
    EXPECT_EQ(PlayerPrefs_MD5::GetInt("i"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs_MD5::GetFloat("f"), 0.1f);
    EXPECT_EQ(PlayerPrefs_MD5::GetFloat("big"), 3.4028235e38f);
    // An empty string still counts as a record, which GetString alone cannot show because an
    // absent one also reads "".
    EXPECT_TRUE(PlayerPrefs_MD5::HasKey("s"));
    EXPECT_EQ(PlayerPrefs_MD5::GetString("s"), "");
    PlayerPrefs_MD5::DeleteKey("i");
    EXPECT_FALSE(PlayerPrefs_MD5::HasKey("i"));
}

TEST_F(Protected, RecordsAreUnreadableInTheRawFile) {
    PlayerPrefs_MD5::Init();
    PlayerPrefs_MD5::SetString("UserName", "PlainNickname");
    PlayerPrefs_MD5::SetInt("UserExp", 987654);
    std::string raw = RawFile();
    EXPECT_EQ(raw.find("UserName"), std::string::npos);
    EXPECT_EQ(raw.find("PlainNickname"), std::string::npos);
    EXPECT_EQ(raw.find("987654"), std::string::npos);
    // The installation key must not show either, as "view" holds it only in enciphered form.
    EXPECT_EQ(raw.find(PlayerPrefs_MD5::Key), std::string::npos);
    EXPECT_EQ(PlayerPrefs_MD5::GetString("UserName"), "PlainNickname");
}

TEST_F(Protected, AbsentRecordsReadAsEmptyAndZeroAfterCatch) {
    PlayerPrefs_MD5::Init();
    engine::LogCapture log;
    EXPECT_EQ(PlayerPrefs_MD5::GetString("UserName"), "");
    EXPECT_TRUE(log.Contains("catch:"));
    EXPECT_EQ(PlayerPrefs_MD5::GetInt("UserExp"), 0);
    EXPECT_EQ(PlayerPrefs_MD5::GetFloat("UserExp"), 0.0f);
    // The record exists and deciphers, but "abc" is no number, so GetInt falls back to 0 as it
    // does for an absent record.
    PlayerPrefs_MD5::SetString("word", "abc");
    EXPECT_EQ(PlayerPrefs_MD5::GetInt("word"), 0);
}

TEST_F(Protected, ClearingTheStoreGivesANewKeyAndForgetsTheNickname) {
    PlayerPrefs_MD5::Init();
    const std::string oldKey = PlayerPrefs_MD5::Key;
    PlayerPrefs_MD5::SetString("UserName", "before");
    // DeleteAll takes "view" along with the records. Restart then finds no key and has Init draw
    // another one.
    Prefs::DeleteAll();
    Restart();
    EXPECT_TRUE(Prefs::HasKey("view"));
    EXPECT_NE(PlayerPrefs_MD5::Key, oldKey);
    EXPECT_FALSE(PlayerPrefs_MD5::HasKey("UserName"));
}

// Without Init the key would be empty and the record would go under its plain name.
TEST_F(Protected, OperationsBeforeInitStillEncipher) {
    PlayerPrefs_MD5::SetString("UserName", "early");
    EXPECT_FALSE(Prefs::HasKey("UserName"));
    EXPECT_TRUE(Prefs::HasKey("view"));
    // The stored name is ciphertext, so the loop looks through the values of all records for the
    // plain text.
    for (const auto& r : Prefs::All()) EXPECT_NE(r.stringValue, "early") << "value stored in the clear";
    EXPECT_EQ(PlayerPrefs_MD5::GetString("UserName"), "early");
}

// "view" as a build with other settings would have written it.
std::string ViewUnder(const std::string& key, std::string_view fixedKey, const save::cipher::DesBlock& iv) {
    save::cipher::DesBlock k;
    // k is not initialised, so fixedKey must have exactly eight characters to fill it.
    std::copy(fixedKey.begin(), fixedKey.end(), k.begin());
    return save::cipher::Base64Encode(save::cipher::DesCbcEncrypt(key, k, iv));
}

// A changed save.fixed_key or save.iv (or a damaged "view") must never cost the save: "view"
// stays as it is, protected records read as absent and are not written, and the log names
// the setting. With the settings back, everything reads again.
TEST_F(Protected, ViewThatDoesNotDecipherIsLeftAloneAndNothingProtectedIsWritten) {
    PlayerPrefs_MD5::Init();
    const std::string key = PlayerPrefs_MD5::Key;
    const std::string goodView = Prefs::GetString("view");
    PlayerPrefs_MD5::SetString("UserName", "小明");
    save::records::GrantItem("AK47", 999);

    // With the shipped IV, the first case below differs from a good "view" in the fixed key alone.
    save::cipher::DesBlock shippedIv = weapongm::Keys();
    const save::cipher::DesBlock otherIv = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        std::string view;
        const char* named;
    } cases[] = {
        {"another fixed key", ViewUnder(key, "otherKey", shippedIv), "save.fixed_key"},
        {"another iv", ViewUnder(key, weapongm::FixedKey(), otherIv), "save.iv"},
        {"damaged", "not base64 at all", "damaged"},
        {"empty", "", "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetString("view", c.view);
        // Taken after the bad "view" is stored, so that Restart and every call below must leave
        // exactly this state.
        const auto before = Prefs::All();
        // The capture starts before Restart, because Init is what logs the problem.
        engine::LogCapture log;
        Restart();
        EXPECT_TRUE(PlayerPrefs_MD5::Key.empty());
        EXPECT_NE(PlayerPrefs_MD5::KeyProblem().find(c.named), std::string::npos)
            << PlayerPrefs_MD5::KeyProblem();
        EXPECT_TRUE(log.Contains(c.named));

        EXPECT_FALSE(PlayerPrefs_MD5::HasKey("UserName"));
        EXPECT_EQ(PlayerPrefs_MD5::GetString("UserName"), "");
        EXPECT_EQ(PlayerPrefs_MD5::GetInt("UserExp"), 0);
        EXPECT_TRUE(save::records::IsOwned("AK47"));
        // The companion cannot be read without a key, but that does not mean it is missing. Only
        // the plain AK47 record still answers.
        EXPECT_FALSE(save::records::CompanionMissing("AK47")) << "the integrity test must not fire";
        PlayerPrefs_MD5::SetInt("UserExp", 5);
        PlayerPrefs_MD5::DeleteKey("UserName");
        // The plain M4A1 record must be held back as well as its companion, or the record count
        // below would grow by one.
        save::records::GrantItem("M4A1", 999);
        EXPECT_TRUE(log.Contains("protected record UserExp not written"));
        EXPECT_TRUE(log.Contains("protected record UserName not deleted"));

        const auto after = Prefs::All();
        ASSERT_EQ(after.size(), before.size()) << "a write was made";
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].stringValue, before[i].stringValue);
        }
        EXPECT_EQ(Prefs::GetString("view"), c.view);
    }

    // Stands for the old settings coming back. The records were never touched, so the same key
    // opens them again.
    Prefs::SetString("view", goodView);
    Restart();
    EXPECT_EQ(PlayerPrefs_MD5::Key, key);
    EXPECT_EQ(PlayerPrefs_MD5::GetString("UserName"), "小明");
    EXPECT_TRUE(save::records::HasCompanion("AK47"));
}

// Reading the key writes nothing, even where Init would create "view".
TEST_F(Protected, ReadKeyOnAFirstStartWritesNothing) {
    PlayerPrefs_MD5::ReadKey();
    EXPECT_TRUE(PlayerPrefs_MD5::Key.empty());
    // An absent "view" is no problem to report, unlike one that does not decipher.
    EXPECT_TRUE(PlayerPrefs_MD5::KeyProblem().empty());
    EXPECT_TRUE(Prefs::All().empty());
}

}  // namespace
