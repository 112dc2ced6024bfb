/*
 * Tests how defaults and an optional user file are merged into one Settings value, and what is
 * left when the user file is bad. Parse works on text and LoadFiles on paths; both return the
 * settings together with a list of errors, so a refused user file still leaves usable defaults.
 * Problems met later, when a getter finds no key or the wrong kind, go to the log instead, and the
 * getter returns its fallback. The last tests cover input that must be turned away before it is
 * read or parsed.
 */
#include "engine/config/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/config/paths.h"
#include "engine/core/log.h"
#include "tests/engine/config/temp_dir.h"

using engine::config::Settings;
using testing_support::TempDir;

namespace {

// Holds a string, an integer, a boolean, a float and lists of both integers and strings, so
// overrides and kind checks can be tried against each. Several tests below rely on host being
// "example.test" as the sign that the defaults survived.
constexpr const char* kDefaults = R"(
[save]
fixed_key = "abcdefgh"
iv = [1, 2, 3, 4, 5, 6, 7, 8]
[server]
host = "example.test"
peer_port = 25000
[device]
privileged_ids = ["1", "2"]
[debug]
enabled = false
ratio = 1.5
)";

TEST(Settings, UserFileOverridesOnlyWhatItNames) {
    auto r = Settings::Parse(kDefaults, R"(
[server]
host = "other.test"
[device]
privileged_ids = []
[debug]
ratio = 3
)");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    const Settings& s = r.settings;
    EXPECT_EQ(s.GetString("server.host"), "other.test");
    EXPECT_EQ(s.GetInt("server.peer_port"), 25000);
    EXPECT_EQ(s.GetString("save.fixed_key"), "abcdefgh");
    EXPECT_EQ(s.GetIntList("save.iv"), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // An empty list in the user file replaces the default list; the two are not joined.
    EXPECT_TRUE(s.GetStringList("device.privileged_ids").empty());
    EXPECT_DOUBLE_EQ(s.GetFloat("debug.ratio"), 3.0);  // an integer stands for a number
    EXPECT_FALSE(s.GetBool("debug.enabled", true));
}

TEST(Settings, WrongKindInUserFileKeepsTheDefault) {
    auto r = Settings::Parse(kDefaults, R"(
[server]
peer_port = "25001"
host = "kept.test"
)");
    // Only the mistyped key is dropped: the quoted port is an error and 25000 stays, while host
    // from the same file still takes effect.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("server.peer_port"), std::string::npos);
    EXPECT_EQ(r.settings.GetInt("server.peer_port"), 25000);
    EXPECT_EQ(r.settings.GetString("server.host"), "kept.test");
}

TEST(Settings, BadTomlInUserFileKeepsAllDefaults) {
    // The table header is never closed, so the text cannot be parsed and nothing from it is used,
    // not even the host line. The last two arguments name the sources in error messages.
    auto r = Settings::Parse(kDefaults, "[server\nhost = 'x'\n", "defaults", "my.toml");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.errors[0].find("my.toml"), std::string::npos);
    EXPECT_EQ(r.settings.GetString("server.host"), "example.test");
}

TEST(Settings, MissingOrMistypedKeyLogsAndYieldsFallback) {
    auto r = Settings::Parse(kDefaults);
    engine::LogCapture log;
    EXPECT_EQ(r.settings.GetString("server.nothing", "fb"), "fb");
    EXPECT_TRUE(log.Contains("missing setting server.nothing"));
    EXPECT_EQ(r.settings.GetInt("server.host", -1), -1);
    EXPECT_TRUE(log.Contains("server.host"));
    // The key exists but holds integers, and a list of the wrong element kind reads as empty
    // rather than being converted.
    EXPECT_TRUE(r.settings.GetStringList("save.iv").empty());
}

TEST(Settings, UnknownUserKeyIsKeptWithWarning) {
    // The warning is logged while parsing, so the capture has to exist before Parse is called.
    engine::LogCapture log;
    auto r = Settings::Parse(kDefaults, "[server]\nhots = 'typo'\n");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(log.Contains("unknown setting server.hots"));
    EXPECT_EQ(r.settings.GetString("server.hots"), "typo");
}

TEST(Settings, ExplicitUserFileMustExistTheXdgOneMayNot) {
    TempDir dir;
    auto defaults = dir.Write("defaults.toml", kDefaults);
    // The last argument says whether the user file must exist. With true, a missing file is an
    // error naming its path, though the defaults are still loaded; with false, it is simply
    // skipped.
    auto required = Settings::LoadFiles(defaults, dir / "absent.toml", true);
    ASSERT_FALSE(required.ok());
    EXPECT_NE(required.errors[0].find("absent.toml"), std::string::npos);
    EXPECT_EQ(required.settings.GetString("server.host"), "example.test");

    EXPECT_TRUE(Settings::LoadFiles(defaults, dir / "absent.toml", false).ok());

    auto user = dir.Write("user.toml", "[server]\nhost = \"file.test\"\n");
    auto loaded = Settings::LoadFiles(defaults, user, true);
    EXPECT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.settings.GetString("server.host"), "file.test");
}

TEST(Settings, UserFileComesFromXdgConfigHome) {
    TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(engine::config::UserSettingsFile(), dir.path() / "skirmish" / "settings.toml");
    dir.Write("skirmish/settings.toml", "[server]\nhost = \"xdg.test\"\n");
    auto r = Settings::Load();
    // Unset before the ASSERT, because a failing ASSERT returns at once and would leave later
    // tests looking into a folder that has been removed.
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    EXPECT_EQ(r.settings.GetString("server.host"), "xdg.test");
}

// The shipped defaults: every setting the game reads is there, with its kind.
TEST(Settings, ShippedDefaultsHoldEverySetting) {
    auto r = Settings::LoadFiles(engine::config::ContentDir() / "settings.toml", std::nullopt, false);
    ASSERT_TRUE(r.ok()) << r.errors.front();
    const Settings& s = r.settings;
    for (const char* key :
         {"server.host", "server.state_url", "server.version_url", "server.local_files_dir",
          "device.development_id", "device.id_salt", "lobby.privileged_id", "adverts.app_id",
          "adverts.app_key", "adverts.unit_id", "debug.pass", "sponsor.qq_address", "sponsor.wx_address",
          "sponsor.qr_picture_address", "live.page_address", "map.bundle_file"}) {
        // Has comes first so that a missing key fails the check instead of dereferencing the end
        // iterator from find.
        EXPECT_TRUE(s.Has(key) && std::holds_alternative<std::string>(s.Values().find(key)->second)) << key;
    }
    EXPECT_EQ(s.GetInt("server.peer_port"), 25000);
    EXPECT_FALSE(s.GetStringList("device.privileged_ids").empty());
    EXPECT_FALSE(s.GetStringList("nickname.author_handles").empty());

    std::string key = s.GetString("save.fixed_key");
    ASSERT_EQ(key.size(), 8u);
    // Read as unsigned char: where plain char is signed, a byte of 0x80 or more would be negative
    // and pass the test.
    for (unsigned char c : key) EXPECT_LT(c, 0x80);
    auto iv = s.GetIntList("save.iv");
    ASSERT_EQ(iv.size(), 8u);
    for (auto b : iv) EXPECT_TRUE(b >= 0 && b <= 255);
    for (const char* id : {"device.development_id", "lobby.privileged_id"}) {
        auto len = s.GetString(id).size();
        EXPECT_TRUE(len >= 14 && len <= 17) << id;
    }
}

// What is not a settings file is refused unread, naming the file and saying why; the
// defaults stay. /dev/zero would otherwise be read for ever, a pipe would block.
TEST(Settings, FilesThatAreNotSettingsFilesAreRefusedUnread) {
    TempDir dir;
    auto defaults = dir.Write("defaults.toml", kDefaults);
    // The comment mark, the space and the newline add three bytes, so the file is
    // kMaxSettingsBytes + 3 long. It is valid TOML, which leaves size as the only ground for
    // refusal.
    auto huge = dir.Write("huge.toml", "# " + std::string(engine::config::kMaxSettingsBytes, 'x') + "\n");
    std::filesystem::create_directories(dir / "folder.toml");
    const auto pipe = dir / "pipe.toml";
    // Nobody opens the pipe for writing, so an ordinary open for reading would hang the test
    // rather than fail it.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "is not a regular file"},
        {pipe, "is not a regular file"},
        {dir / "folder.toml", "is a folder"},
        {huge, "is larger than"},
    };
    for (const auto& c : cases) {
        auto r = Settings::LoadFiles(defaults, c.file, true);
        ASSERT_EQ(r.errors.size(), 1u) << c.file;
        EXPECT_NE(r.errors[0].find(c.file.string()), std::string::npos) << r.errors[0];
        EXPECT_NE(r.errors[0].find(c.reason), std::string::npos) << r.errors[0];
        EXPECT_EQ(r.settings.GetString("server.host"), "example.test");
    }
}

// TOML is UTF-8; the parser reads past the end of some strings holding other bytes.
TEST(Settings, TextThatIsNotUtf8IsRefusedBeforeParsing) {
    // Four ways to break UTF-8: continuation bytes with no lead byte, a lead byte followed by a
    // quote instead of its continuation, an encoded surrogate (ED A0 80 is U+D800), and F8, which
    // never occurs in UTF-8. They sit in strings and in a comment, so the check has to cover the
    // whole text.
    for (const std::string& text : {std::string("'# Po\x8E\x8D of'\nx = 1\n"), std::string("host = \"\xC3\""),
                                    std::string("a = '\xED\xA0\x80'"), std::string("b = 1 # \xF8")}) {
        auto r = Settings::Parse(kDefaults, text, "defaults", "bytes.toml");
        ASSERT_EQ(r.errors.size(), 1u) << text;
        EXPECT_NE(r.errors[0].find("not UTF-8"), std::string::npos) << r.errors[0];
        EXPECT_EQ(r.settings.GetString("server.host"), "example.test");
    }
    // Multi-byte characters that are well formed pass, so the rule is UTF-8 and not plain ASCII.
    EXPECT_TRUE(Settings::Parse(kDefaults, "[server]\nhost = \"主机\"\n", "defaults", "ok.toml").ok());
}

// The TOML parser recurses once per level of nesting; text that nests deeper than any
// settings file is refused before it gets there, wherever the nesting comes from.
TEST(Settings, DeepNestingIsRefusedBeforeParsing) {
    auto repeat = [](const std::string& piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    auto join = [](std::initializer_list<std::string> parts) {
        std::string out;
        for (const std::string& p : parts) out.append(p);
        return out;
    };
    // Dotted keys and table headers nest without repeated brackets: "a." written 5000 times asks
    // for 5000 tables inside one another, so counting brackets alone would miss them.
    const struct {
        const char* what;
        std::string text;
    } deep[] = {
        {"nested lists", join({"[server]\nhost = ", repeat("[", 7000), repeat("]", 7000), "\n"})},
        {"nested inline tables", join({"x = ", repeat("{a = ", 3000), "1", repeat("}", 3000), "\n"})},
        {"dotted key", join({repeat("a.", 5000), "b = 1\n"})},
        {"table header", join({"[", repeat("a.", 5000), "b]\nc = 1\n"})},
        {"lists of inline tables", join({"x = ", repeat("[{a = ", 2000), "1", repeat("}]", 2000), "\n"})},
        {"unclosed", join({"x = ", repeat("[", 100000)})},
    };
    for (const auto& c : deep) {
        auto r = Settings::Parse(kDefaults, c.text, "defaults", "deep.toml");
        ASSERT_EQ(r.errors.size(), 1u) << c.what;
        // Even the unclosed text must give this message and not a syntax error, which shows that
        // depth is judged before the parser runs.
        EXPECT_NE(r.errors[0].find("nested deeper"), std::string::npos) << c.what << ": " << r.errors[0];
        EXPECT_EQ(r.settings.GetString("server.host"), "example.test") << c.what;
    }
    // Brackets inside strings and comments, and a few real levels, are fine.
    auto fine = Settings::Parse(kDefaults,
                                "[server]\nhost = \"[[[[[[[[[[[[[[[[[[[[{{{{{{{{\" # ]]]]]]]]]]]]]]]]]]]]\n"
                                "[a.b.c]\nd.e = { f = [1, 2] }\nf = '''\n[[[[[[[[[[[[[[[[[[[[\n'''\n");
    // The real nesting here is a, b, c, d, e, f and then a list. Counting the brackets in the
    // quoted string, the comment or the multi-line string would wrongly refuse this text.
    ASSERT_TRUE(fine.ok()) << fine.errors[0];
    EXPECT_EQ(fine.settings.GetString("server.host"), "[[[[[[[[[[[[[[[[[[[[{{{{{{{{");
}

}  // namespace
