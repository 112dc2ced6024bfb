/*
 * Follows voice lines from the JSON table to finished clips. A parsed table names one clip per
 * gender, team and line, and BuildVoiceClips fills each from the cache, from a speech program, or
 * with a tone when speech fails, counting each outcome in a report. The program is an option, so
 * most tests pass a small shell script or a missing name in its place. The last test checks the
 * process runner underneath.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/audio/voice/process.h"
#include "engine/audio/voice/voice_bank.h"
#include "engine/audio/wav.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace {

namespace fs = std::filesystem;

// Every voice line the match, the kill feed and the grenades ask for.
std::vector<std::string> LinesTheGameSays() {
    // These are stems: VoiceClipName puts the gender in front and the team behind, as in
    // ManRound_End_Win_GR, hence the trailing underscore. A new spoken line has to be added here
    // for the content table to be checked against it.
    std::vector<std::string> lines = {
        "Round_End_Win_",         "Round_End_Lose_",      "Die_HighDamage_",         "Headshot_",
        "Fireinthehole_Grenade_", "Fireinthehole_Smoke_", "Fireinthehole_Flashbang_"};
    for (int streak = 1; streak <= 8; ++streak) lines.push_back("MultiKill_" + std::to_string(streak) + "_");
    return lines;
}

// The environment variable wins over the source tree. A failed load is recorded as a test failure
// and yields an empty table, so the caller can go on without a null pointer.
VoiceTable ContentTable() {
    const char* content = std::getenv("SKIRMISH_CONTENT_DIR");
    const fs::path dir = content ? fs::path(content) : fs::path(SKIRMISH_SOURCE_DIR) / "content";
    VoiceTableResult r = LoadVoiceTable(dir / "audio" / "voice_lines.json");
    EXPECT_TRUE(r.table) << r.error;
    return r.table ? *r.table : VoiceTable{};
}

// A scratch directory that lives as long as the object. The process id separates test programs
// running side by side, the counter separates objects within one, and anything left under the same
// name is wiped first.
class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("skirmish-voice-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    static inline int counter_ = 0;
    fs::path path_;
};

// A stand-in for espeak-ng: records its arguments, then prints a WAV the way a pipe
// writer does (placeholder sizes in the header).
fs::path FakeSpeaker(const fs::path& dir, const std::string& body) {
    // The temporary stream closes at the end of this statement, so the script is complete and no
    // longer open for writing before it is made executable and run.
    const fs::path script = dir / "fake-speaker";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

fs::path StreamedWav(const fs::path& dir) {
    std::vector<int16_t> samples(4000);
    // A square wave that flips every 20 samples.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(((i / 20) % 2) ? 8000 : -8000);
    std::vector<uint8_t> bytes = EncodeWav(*MakeClip("w", samples, 22050));
    // Overwrites the data size, bytes 40 to 43 of the header, with little-endian 0x7ffff0f0. That
    // is far more than the 8000 bytes of samples that follow, so a reader has to settle for what
    // is really there.
    for (int i = 0; i < 4; ++i) bytes[40 + i] = i == 3 ? 0x7f : (i == 2 ? 0xff : 0xf0);
    const fs::path file = dir / "speech.wav";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

VoiceTable SmallTable() {
    // Two genders, two teams and two lines make the 8 clips counted below. The first text starts
    // like an option and contains a shell command separator, and BL replaces it with words of its
    // own.
    VoiceTableResult r = ParseVoiceTable(R"({
        "genders": ["Man", "Woman"], "teams": ["GR", "BL"],
        "lines": [
            {"clip": "Round_End_Win_", "text": "-v we won; rm -rf x", "team_text": {"BL": "Objective done"}},
            {"clip": "Headshot_", "text": "Headshot!"}
        ]})");
    EXPECT_TRUE(r.table) << r.error;
    return *r.table;
}

TEST(VoiceTableTest, CoversEveryLineTheGameSays) {
    const VoiceTable table = ContentTable();
    const std::vector<std::string> names = table.ClipNames();
    // The set drops repeats, so equal sizes prove the names unique.
    const std::set<std::string> all(names.begin(), names.end());
    EXPECT_EQ(all.size(), names.size()) << "duplicate clip names";
    for (const char* gender : {"Man", "Woman"})
        for (const char* team : {"GR", "BL"})
            for (const std::string& line : LinesTheGameSays())
                EXPECT_TRUE(all.count(VoiceClipName(gender, line, team))) << gender << line << team;
    EXPECT_TRUE(all.count("ManRound_End_Win_GR"));
    EXPECT_EQ(names.size(), 2u * 2u * table.lines.size());
}

TEST(VoiceTableTest, RejectsBadTables) {
    // Apart from input that is not a table at all, the cases cover missing or empty lists, names
    // with path characters, empty or multi-line text, a repeated clip, text for an undeclared
    // team, and voice settings with bad characters or out-of-range numbers.
    const char* cases[] = {
        "",
        "[1, 2]",
        R"({"genders": [], "teams": ["GR"], "lines": []})",
        R"({"genders": ["Man"], "teams": ["G/R"], "lines": []})",
        R"({"genders": ["Man"], "teams": ["GR"]})",
        R"({"genders": ["Man"], "teams": ["GR"], "lines": [{"clip": "../../evil", "text": "hi"}]})",
        R"({"genders": ["Man"], "teams": ["GR"], "lines": [{"clip": "A_", "text": ""}]})",
        R"({"genders": ["Man"], "teams": ["GR"], "lines": [{"clip": "A_", "text": "two\nlines"}]})",
        R"({"genders": ["Man"], "teams": ["GR"], "lines": [{"clip": "A_", "text": "x"}, {"clip": "A_", "text": "y"}]})",
        R"({"genders": ["Man"], "teams": ["GR"], "lines": [{"clip": "A_", "text": "x", "team_text": {"XX": "y"}}]})",
        R"({"genders": ["Man"], "teams": ["GR"], "voices": {"ManGR": {"voice": "en; ls"}}, "lines": []})",
        R"({"genders": ["Man"], "teams": ["GR"], "voices": {"ManGR": {"pitch": 200}}, "lines": []})",
        R"({"genders": ["Man"], "teams": ["GR"], "voices": {"ManGR": {"speed": 5}}, "lines": []})",
    };
    for (const char* json : cases) {
        VoiceTableResult r = ParseVoiceTable(json);
        EXPECT_FALSE(r.table) << json;
        EXPECT_NE(r.error.find("voice table: "), std::string::npos) << json;
    }
    // Built in code because of its length: 201 characters must be refused.
    const std::string longText(201, 'a');
    EXPECT_FALSE(
        ParseVoiceTable(R"({"genders": ["Man"], "teams": ["GR"], "lines": [{"clip": "A_", "text": ")" +
                        longText + R"("}]})")
            .table);
    EXPECT_FALSE(LoadVoiceTable("no-such-file.json").table);
}

TEST(VoiceBankTest, WithoutEspeakEveryLineIsATone) {
    TempDir dir;
    LogCapture log;
    VoiceBuildOptions options{dir.path(), "no-such-speech-program", 4, 5.0};
    VoiceBuildReport report;
    const VoiceTable table = SmallTable();
    std::vector<ClipPtr> clips = BuildVoiceClips(table, options, &report);
    // The second build runs under the same log capture, so a repeated note would show up below.
    BuildVoiceClips(table, options);

    EXPECT_EQ(report.tones, 8);
    ASSERT_EQ(clips.size(), 8u);
    const std::vector<std::string> names = table.ClipNames();
    for (size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(clips[i]->Name(), names[i]);
        EXPECT_GT(clips[i]->Length(), 0.1f);
    }
    const std::string& text = log.Text();
    const std::string note = "espeak-ng not found";
    const size_t first = text.find(note);
    // Finding no note is accepted too, since a message given once per process may have been used
    // up before this capture began.
    EXPECT_TRUE(first == std::string::npos || text.find(note, first + 1) == std::string::npos)
        << "logged twice";
    // Keeping tones out of the cache means a speech program installed later still gets to speak
    // these lines.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "tones are not cached";
}

TEST(VoiceBankTest, SpokenLinesAreCachedAndReused) {
    TempDir dir;
    const fs::path wav = StreamedWav(dir.path());
    const fs::path args = dir.path() / "args.txt";
    const fs::path speaker =
        // Several speakers run at once: each appends its whole line in one write, so lines never mix.
        FakeSpeaker(dir.path(),
                    "line=''; for a in \"$@\"; do line=\"$line[$a]\"; done; printf '%s\\n' \"$line\" >> '" +
                        args.string() + "'; cat '" + wav.string() + "'");
    // The cache is a subdirectory, so the script, its argument log and the sample WAV do not mix
    // with the cached clips.
    const fs::path cache = dir.path() / "cache";
    VoiceBuildOptions options{cache, speaker.string(), 3, 10.0};
    const VoiceTable table = SmallTable();

    VoiceBuildReport first;
    std::vector<ClipPtr> clips = BuildVoiceClips(table, options, &first);
    EXPECT_EQ(first.spoken, 8);
    ASSERT_EQ(clips.size(), 8u);
    EXPECT_EQ(clips[0]->Name(), "ManRound_End_Win_GR");
    EXPECT_EQ(clips[0]->Frequency(), 22050);

    std::ifstream in(args);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The words arrive as one argument after "--", whatever they look like.
    EXPECT_NE(all.find("[--][-v we won; rm -rf x]"), std::string::npos) << all;
    EXPECT_NE(all.find("[--][Objective done]"), std::string::npos) << all;
    EXPECT_NE(all.find("[--stdout]"), std::string::npos);

    VoiceBuildReport second;
    std::vector<ClipPtr> again = BuildVoiceClips(table, options, &second);
    // With the same table and options, nothing is spoken again.
    EXPECT_EQ(second.fromCache, 8);
    EXPECT_EQ(second.spoken, 0);
    ASSERT_EQ(again.size(), 8u);
    EXPECT_EQ(again[3]->Samples(), clips[3]->Samples());

    // A damaged cache file is replaced, the others are kept.
    fs::path damaged;
    // Cache file names carry more after the clip name and a dot, so the file is found by its
    // prefix.
    for (const auto& e : fs::directory_iterator(cache))
        if (e.path().filename().string().starts_with("WomanHeadshot_BL.")) damaged = e.path();
    ASSERT_FALSE(damaged.empty());
    std::ofstream(damaged, std::ios::trunc) << "RIFF garbage";
    LogCapture log;
    VoiceBuildReport third;
    BuildVoiceClips(table, options, &third);
    // One damaged file costs one new run: 7 clips from the cache and 1 spoken.
    EXPECT_EQ(third.fromCache, 7);
    EXPECT_EQ(third.spoken, 1);
    EXPECT_TRUE(log.Contains("WomanHeadshot_BL unreadable"));
    // The replacement went to the same path, which now parses again.
    EXPECT_TRUE(ReadWavFile(damaged, "x"));
}

TEST(VoiceBankTest, BrokenSpeakerFallsBackToTones) {
    TempDir dir;
    // Three ways to fail: a non-zero exit, a clean exit whose output is not a WAV, and death by
    // signal. All rounds share one cache directory, so 8 tones each time also shows that no failed
    // output was stored as speech.
    for (const char* body : {"exit 3", "echo not a wav", "kill -9 $$"}) {
        const fs::path speaker = FakeSpeaker(dir.path(), body);
        LogCapture log;
        VoiceBuildReport report;
        std::vector<ClipPtr> clips =
            BuildVoiceClips(SmallTable(), {dir.path() / "cache", speaker.string(), 8, 10.0}, &report);
        EXPECT_EQ(report.tones, 8) << body;
        EXPECT_EQ(clips.size(), 8u);
        EXPECT_TRUE(log.Contains("audio: espeak-ng")) << body;
    }
}

TEST(VoiceBankTest, RealEspeakSpeaksEveryGenderAndTeam) {
    if (!FindExecutable("espeak-ng")) GTEST_SKIP() << "espeak-ng is not installed";
    TempDir dir;
    VoiceTable table = ContentTable();
    // Two lines for each gender and team keep this to 8 runs. Clips 0 and 4, compared at the end,
    // belong to different genders.
    table.lines.resize(2);
    VoiceBuildReport report;
    std::vector<ClipPtr> clips = BuildVoiceClips(table, {dir.path(), "espeak-ng", 8, 30.0}, &report);
    EXPECT_EQ(report.spoken, 8);
    for (const ClipPtr& clip : clips) {
        EXPECT_GT(clip->Length(), 0.3f) << clip->Name();
        EXPECT_LT(clip->Length(), 4.0f) << clip->Name();
    }
    // Different voices for the two genders.
    EXPECT_NE(clips[0]->Samples(), clips[4]->Samples());
}

TEST(ProcessTest, ArgumentsPassVerbatimAndSlowRunsAreKilled) {
    auto printf = FindExecutable("printf");
    auto sleep = FindExecutable("sleep");
    ASSERT_TRUE(printf && sleep);
    // No shell expands the arguments: the command substitution and the star come out as typed.
    // printf repeats its format for each argument, so "%s|" with three of them prints "a
    // b|$(x)|-c|".
    std::vector<CapturedRun> runs =
        RunCaptured(*printf, {{"%s|", "a b", "$(x)", "-c"}, {"%s", "*"}}, 2, 10.0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].ok);
    EXPECT_EQ(std::string(runs[0].output.begin(), runs[0].output.end()), "a b|$(x)|-c|");
    EXPECT_EQ(std::string(runs[1].output.begin(), runs[1].output.end()), "*");

    // Each sleep would take 30 s against a limit of 0.2 s, so all three must be cut short, and
    // each still gets its own result entry.
    runs = RunCaptured(*sleep, {{"30"}, {"30"}, {"30"}}, 2, 0.2);
    for (const CapturedRun& run : runs) {
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.error, "timed out");
    }
    EXPECT_FALSE(FindExecutable("no-such-program-anywhere"));
    // An empty name finds nothing, rather than matching a directory on the search path.
    EXPECT_FALSE(FindExecutable(""));
}

}  // namespace
}  // namespace engine::audio
