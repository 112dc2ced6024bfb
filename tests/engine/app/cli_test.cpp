/*
 * Feeds the command-line parser complete, empty, malformed and limit-valued argument lists. Every
 * case goes through Parse, which lays the strings out as main would receive them and returns
 * either the parsed result or nothing plus an error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"

namespace {

std::optional<engine::app::ParseResult> Parse(std::vector<std::string> args, std::string& error) {
    // The program name goes in before any pointer is taken, because inserting afterwards could
    // move the strings and leave argv dangling.
    args.insert(args.begin(), "skirmish");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return engine::app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(CommandLine, ReadsEveryOption) {
    std::string error;
    auto r = Parse({"--headless", "--scene",      "运输船",       "--frames", "120",         "--seconds",
                    "2.5",        "--dt",         "0.02",         "--seed",   "7",           "--data-dir",
                    "d",          "--config",     "c.toml",       "--width",  "800",         "--height",
                    "600",        "--fullscreen", "--screenshot", "s.png",    "--input",     "i.txt",
                    "--report",   "r.json",       "--record",     "rec.txt",  "--log-level", "warning"},
                   error);
    ASSERT_TRUE(r) << error;
    const auto& o = r->options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "运输船");
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_TRUE(o.fixedDt);
    EXPECT_EQ(o.seed.value(), 7u);
    EXPECT_EQ(o.width, 800);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.report, "r.json");
    EXPECT_EQ(o.record, "rec.txt");
    EXPECT_EQ(o.logLevel, engine::LogLevel::Warning);

    auto plain = Parse({}, error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->options.fixedDt) << "a window follows the wall clock unless --dt says otherwise";
    // The level is optional: empty means that none was asked for, which differs from any explicit
    // choice.
    EXPECT_FALSE(plain->options.logLevel);

    // Bare words collect into the command, while an option after them is still read as an option
    // and stays out of it.
    auto dump = Parse({"prefs", "dump", "--data-dir", "x"}, error);
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->command, (std::vector<std::string>{"prefs", "dump"}));
}

TEST(CommandLine, RejectsBadArguments) {
    // Several values are well-formed numbers that do not fit: 1e-50 becomes 0 as a float,
    // 99999999999 needs more than 32 bits, and the longest seed needs more than 64.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-3"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--seconds", "-1"},
        {"--width", "10"},
        {"--seed", "1.5"},
        {"--bogus"},
        {"prefs"},
        {"prefs", "drop"},
        {"play"},
        {"--scene", ""},
        {"--log-level", "loud"},
        {"--record"},
        // Limits past what the game's clock and frame count can hold: no run that never ends.
        {"--seconds", "2e17"},
        {"--seconds", "inf"},
        {"--seconds", "nan"},
        {"--dt", "1e-50"},
        {"--dt", "2"},
        {"--dt", "inf"},
        {"--frames", "99999999999"},
        {"--width", "100000"},
        {"--seed", "99999999999999999999"},
    };
    for (const auto& args : bad) {
        // A new string for each case, so a message left by an earlier refusal cannot pass for this
        // one.
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

// The limits are inclusive: 86400 seconds is taken and 86400.5 is refused. The smallest step must
// also stay above 0 once stored as a float.
TEST(CommandLine, TakesTheLimitsThemselves) {
    std::string error;
    auto r = Parse({"--seconds", "86400", "--dt", "0.0001", "--frames", "1000000000"}, error);
    ASSERT_TRUE(r) << error;
    EXPECT_DOUBLE_EQ(r->options.seconds, engine::app::kMaxSeconds);
    EXPECT_GT(r->options.dt, 0.0f);
    EXPECT_EQ(r->options.frames, engine::app::kMaxFrames);

    EXPECT_FALSE(Parse({"--seconds", "86400.5"}, error));
    EXPECT_NE(error.find("86400"), std::string::npos) << "the refusal names the limit: " << error;
}

}  // namespace
