/*
 * Tests the text cipher built on DES and Base64, and the gold balance stored with it. Neither
 * direction reports failure to the caller: both return their input unchanged, and DecryptDES also
 * logs a "catch:" line. SetGold writes the balance twice, enciphered under the fixed key and as a
 * plain int. GetGold reads the enciphered one, and falls back to the stored text when that does
 * not decipher.
 */
#include "save/weapongm.h"

#include "engine/core/log.h"
#include "save/records.h"
#include "tests/save/save_fixture.h"

using engine::Prefs;
using save::weapongm;

namespace {

using Cipher = SaveTest;

TEST_F(Cipher, RoundTripsAndSizesFollowTheBlockRule) {
    const std::string texts[] = {
        "", "0", "14994", "1234567", "12345678", "昵称不能包含空格！", std::string(17, 'x')};
    for (const std::string& t : texts) {
        std::string e = weapongm::EncryptDES(t, "12345678");
        // Padding adds 1 to 8 bytes, so a text of whole blocks gains a full one: 7 bytes become 8,
        // but 8 become 16.
        size_t bytes = 8 * (t.size() / 8 + 1);
        // Base64 writes four characters for every three bytes begun. For 17 characters that is 24
        // bytes and 32 characters.
        EXPECT_EQ(e.size(), 4 * ((bytes + 2) / 3)) << t;
        EXPECT_EQ(weapongm::DecryptDES(e, "12345678"), t);
        EXPECT_EQ(weapongm::EncryptDES(t, "12345678"), e) << "not deterministic";
    }
    // An eight-digit number: 16 bytes, 24 characters; a five-digit balance: 8 bytes, 12 characters.
    EXPECT_EQ(weapongm::EncryptDES("12345678", "abcdefgh").size(), 24u);
    EXPECT_EQ(weapongm::EncryptDES("14994", "abcdefgh").size(), 12u);
}

// Saves written by earlier runs must keep reading back: the shipped key and IV never change.
TEST_F(Cipher, ShippedKeyAndIvGiveTheKnownOutput) {
    EXPECT_EQ(weapongm::EncryptDES("14994", weapongm::FixedKey()), "V3yPx4/fnNI=");
    EXPECT_EQ(weapongm::EncryptDES("UserName", "12345678"), "0eZnBgV88O9qetxRzbGeMw==");
}

TEST_F(Cipher, EncryptFailuresReturnTheInput) {
    engine::LogCapture log;
    EXPECT_EQ(weapongm::EncryptDES("secret", "1234567"), "secret");  // shorter than eight
    EXPECT_EQ(weapongm::EncryptDES("secret", ""), "secret");
    EXPECT_EQ(weapongm::EncryptDES("secret", "钥匙12345678"), "secret");  // multi-byte characters
    // A key that does not fit is passed over silently here, while DecryptDES logs it.
    EXPECT_TRUE(log.Text().empty());
    // Only the first eight characters count.
    EXPECT_EQ(weapongm::EncryptDES("secret", "12345678-and-more"),
              weapongm::EncryptDES("secret", "12345678"));
}

TEST_F(Cipher, DecryptFailuresLogCatchAndReturnTheInput) {
    const std::string good = weapongm::EncryptDES("abc", "12345678");
    // The last case differs from EncryptDES, which cuts a longer key to eight characters.
    // DecryptDES refuses it, so text enciphered with a long key must be read back with the first
    // eight alone.
    const std::pair<std::string, std::string> cases[] = {
        {"", "12345678"},             // empty
        {"not base64!", "12345678"},  // not Base64
        {"Zm9vYmFy", "12345678"},     // not whole blocks
        {good, "87654321"},           // wrong key: bad padding
        {good, "1234567"},            // key does not fit
        {good, "12345678-and-more"},
    };
    for (const auto& [text, key] : cases) {
        // A new capture for each case keeps the line of an earlier one from satisfying the check.
        engine::LogCapture log;
        EXPECT_EQ(weapongm::DecryptDES(text, key), text);
        EXPECT_TRUE(log.Contains("catch:" + text)) << text;
    }
}

TEST_F(Cipher, SetGoldStoresEncipheredBalanceAndPlainCopy) {
    // Zero, a negative amount and the largest int32 must all survive the way through text.
    for (std::int32_t amount : {0, 14994, -250, 2147483647}) {
        weapongm::SetGold(amount);
        EXPECT_EQ(Prefs::GetString(save::records::kGold),
                  weapongm::EncryptDES(std::to_string(amount), weapongm::FixedKey()));
        EXPECT_EQ(Prefs::GetInt(save::records::kGoldCopy), amount);
        EXPECT_EQ(weapongm::GetGold(), amount);
    }
}

TEST_F(Cipher, GoldBeforeItsRecordExistsReadsZero) {
    engine::LogCapture log;
    EXPECT_EQ(weapongm::GetGold(), 0);
    EXPECT_TRUE(log.Contains("catch:"));
}

TEST_F(Cipher, HandEditedBalanceReadsAsItsText) {
    // Three characters are not valid Base64, so DecryptDES hands back "777" and it is read as a
    // number.
    Prefs::SetString(save::records::kGold, "777");
    EXPECT_EQ(weapongm::GetGold(), 777);
    // These four letters are valid Base64 but decode to three bytes, which is no whole block. The
    // text comes back and, being no number, counts as 0.
    Prefs::SetString(save::records::kGold, "lots");
    EXPECT_EQ(weapongm::GetGold(), 0);
}

}  // namespace
