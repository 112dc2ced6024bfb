/*
 * Runs DumpPrefs on stores in three states: absent, with a "view" that does not decipher, and
 * filled with plain and protected records. The dump writes one JSON object per line, which Lines
 * parses so that the tests can look at single fields. Each test also proves that the store is the
 * same after the dump as before it. Two of them reopen the store read-only for this and open it
 * normally again at the end, as the fixture expects.
 */
#include "save/dump.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "engine/core/log.h"

#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"
#include "tests/save/save_fixture.h"

using engine::Prefs;
using nlohmann::json;

namespace {

std::vector<json> Lines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

using Dump = SaveTest;

// The dump only reads: opened read-only, a first start gets no "view" and no file at all.
TEST_F(Dump, FirstStartWritesNothing) {
    // SetUp has already opened the store, so it is closed and its file removed to get back to the
    // state before a first start.
    Prefs::Close();
    std::filesystem::remove(dir / "prefs.db");
    ASSERT_TRUE(Prefs::OpenReadOnly(dir.path()));
    std::ostringstream out;
    save::DumpPrefs(out);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(Prefs::SetInt("UserGP", 1));
    Prefs::Close();
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db"));
    ASSERT_TRUE(Prefs::Open(dir.path()));
}

TEST_F(Dump, ViewThatDoesNotFitNamesTheSettingAndChangesNothing) {
    save::PlayerPrefs_MD5::Init();
    save::PlayerPrefs_MD5::SetString("UserName", "小明");
    // The text deciphers well, but only under "otherKey", so the fixed key in the settings does
    // not fit it.
    Prefs::SetString("view", save::weapongm::EncryptDES("12345678", "otherKey"));
    // RawFile closes and reopens the store, so these bytes already hold the writes above and can
    // be compared with the file at the end.
    const std::string before = RawFile();
    Prefs::Close();
    // Key is static and outlives Close. Left in place, it could let the dump decipher records
    // without reading "view".
    save::PlayerPrefs_MD5::Key.clear();

    ASSERT_TRUE(Prefs::OpenReadOnly(dir.path()));
    engine::LogCapture log;
    std::ostringstream out;
    save::DumpPrefs(out);
    EXPECT_TRUE(log.Contains("save.fixed_key"));
    bool sawView = false;
    for (const json& l : Lines(out.str())) {
        EXPECT_FALSE(l.contains("protected"));
        if (l["name"] != "view") continue;
        sawView = true;
        EXPECT_NE(l["problem"].get<std::string>().find("save.fixed_key"), std::string::npos);
    }
    EXPECT_TRUE(sawView);
    Prefs::Close();
    std::ifstream in(dir / "prefs.db", std::ios::binary);
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), before);
    ASSERT_TRUE(Prefs::Open(dir.path()));
}

TEST_F(Dump, ShowsEveryRecordAndDeciphersProtectedOnes) {
    save::PlayerPrefs_MD5::Init();
    save::PlayerPrefs_MD5::SetString("UserName", "小明");
    save::records::GrantItem("AK47", 999);
    save::weapongm::SetGold(14994);
    Prefs::SetFloat("鼠标移动速度", 30.0f);
    // The length is passed by hand. These two bytes cannot occur in UTF-8, and the JSON library
    // throws on such text by default when it writes it.
    Prefs::SetString("binary", std::string("\xff\xfe", 2));
    auto before = Prefs::All();

    std::ostringstream out;
    save::DumpPrefs(out);
    auto lines = Lines(out.str());
    ASSERT_EQ(lines.size(), before.size());

    std::map<std::string, json> byName;
    // Files each line under its deciphered name if it has one, else under its stored name. The
    // companion is thus found as "AK47_MD5" and not as its ciphertext.
    for (const json& l : lines) byName[l.value("deciphered_name", l["name"].get<std::string>())] = l;
    EXPECT_EQ(byName["UserName"]["protected"], true);
    EXPECT_EQ(byName["UserName"]["deciphered_value"], "小明");
    // The companion was written as a number but shows as the text "25", because protected values
    // are stored as enciphered strings.
    EXPECT_EQ(byName["AK47_MD5"]["deciphered_value"], "25");
    EXPECT_EQ(byName["AK47"]["type"], "int");
    EXPECT_EQ(byName["AK47"]["value"], 999);
    EXPECT_FALSE(byName["AK47"].contains("protected"));
    EXPECT_EQ(byName["UserRZ"]["value"], 14994);
    EXPECT_EQ(byName["鼠标移动速度"]["value"], 30.0);
    EXPECT_EQ(byName["binary"]["type"], "string");  // bad bytes are shown, not fatal

    auto after = Prefs::All();
    ASSERT_EQ(after.size(), before.size());
    // Compares by position, so it also requires that both calls of All give the records in the
    // same order.
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].stringValue, before[i].stringValue);
        EXPECT_EQ(after[i].intValue, before[i].intValue);
    }
}

}  // namespace
