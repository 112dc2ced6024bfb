#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"

namespace {

std::optional<engine::app::ParseResult> Parse(std::vector<std::string> args, std::string& error) {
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
    EXPECT_FALSE(plain->options.logLevel);

    auto dump = Parse({"prefs", "dump", "--data-dir", "x"}, error);
    ASSERT_TRUE(dump);
    EXPECT_EQ(dump->command, (std::vector<std::string>{"prefs", "dump"}));
}

TEST(CommandLine, RejectsBadArguments) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},      {"--frames", "ten"},     {"--frames", "-3"},
        {"--dt", "0"},     {"--dt", "abc"},         {"--seconds", "-1"},
        {"--width", "10"}, {"--seed", "1.5"},       {"--bogus"},
        {"prefs"},         {"prefs", "drop"},       {"play"},
        {"--scene", ""},   {"--log-level", "loud"}, {"--record"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
