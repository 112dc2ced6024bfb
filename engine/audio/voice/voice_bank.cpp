/*
 * Turns a JSON table of lines into one audio clip for each gender, team and line. ParseVoiceTable
 * checks the text and fills a table whose styles cover each gender and team pair, which
 * BuildVoiceClips relies on. BuildVoiceClips takes what it can from the cache folder, runs
 * espeak-ng for the rest, passes that sound through RadioVoice and stores it, and uses
 * MakeToneVoice where no speech came out. A cache file's name holds a hash of text and style, so
 * an edited line misses its old file and is made again.
 */
#include "engine/audio/voice/voice_bank.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/audio/synth/dsp.h"
#include "engine/audio/voice/process.h"
#include "engine/audio/wav.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace {

// Bumped whenever the spoken sound changes (arguments, post-processing), so old cache
// files are replaced.
constexpr int kVoiceProcessVersion = 1;
// Counted in bytes, so a UTF-8 letter outside ASCII uses up two or more of them.
constexpr size_t kMaxTextBytes = 200;

bool IsNameChar(char c) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Names accepted here become parts of clip names and cache file names, so a slash, dot or space
// must not get through.
bool IsPlainName(std::string_view s, size_t maxLength) {
    return !s.empty() && s.size() <= maxLength && std::all_of(s.begin(), s.end(), IsNameChar);
}

// Wider than IsPlainName because espeak-ng joins language and variant with these signs, as in
// "en-us+f3".
bool IsVoiceName(std::string_view s) {
    return !s.empty() && s.size() <= 40 &&
           std::all_of(s.begin(), s.end(), [](char c) { return IsNameChar(c) || c == '+' || c == '-'; });
}

// Returns the reason for refusing the text, or an empty string when it is fine. A zero byte is
// refused along with line breaks because a program argument ends at its first zero byte.
std::string CheckText(const std::string& text) {
    if (text.empty()) return "empty text";
    if (text.size() > kMaxTextBytes) return "text longer than " + std::to_string(kMaxTextBytes) + " bytes";
    if (std::any_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; }))
        return "text with a line break";
    return {};
}

VoiceTableResult Fail(std::string why) {
    return {std::nullopt, "voice table: " + std::move(why)};
}

// One bad entry refuses the whole list, and so does an empty one, since a table without genders or
// teams would yield no clips.
std::optional<std::vector<std::string>> ReadNames(const nlohmann::json& j, const char* key) {
    // The contains test must come first: operator[] on a const JSON object is undefined for a key
    // that is absent.
    if (!j.contains(key) || !j[key].is_array() || j[key].empty()) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& v : j[key]) {
        if (!v.is_string() || !IsPlainName(v.get<std::string>(), 16)) return std::nullopt;
        names.push_back(v.get<std::string>());
    }
    return names;
}

std::string Hex(uint64_t v) {
    // Sixteen hex digits plus the closing zero. The padding keeps the hash part of each cache name
    // the same length.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// One clip that may have to be made. The style is a copy and feeds the espeak-ng arguments, while
// female and teamIndex matter only to the tone fallback.
struct Job {
    std::string name;
    std::string text;
    VoiceStyle style;
    bool female;
    int teamIndex;
    std::filesystem::path file;  // cache file; empty when there is no cache
};

// espeak-ng's voice through a radio: band-limited, a little driven, silence trimmed.
ClipPtr RadioVoice(const std::string& name, const AudioClip& spoken) {
    synth::Signal s(spoken.SampleCount());
    for (size_t i = 0; i < s.size(); ++i) s[i] = spoken.Samples()[i] / 32768.0f;
    // About 328 on the 16-bit scale. Samples quieter than this at either end count as silence;
    // quiet stretches in the middle stay.
    const float threshold = 0.01f;
    size_t first = 0, last = s.size();
    while (first < last && std::fabs(s[first]) < threshold) ++first;
    while (last > first && std::fabs(s[last - 1]) < threshold) --last;
    const int rate = spoken.Frequency();
    // Gives back 30 ms on each side of the trimmed speech so soft starts and endings are not
    // chopped. At 22050 Hz that is 661 samples. The two lines below keep the widened range inside
    // the signal, and comparing before subtracting stops the unsigned first from wrapping below
    // zero.
    const size_t pad = static_cast<size_t>(rate * 0.03);
    first = first > pad ? first - pad : 0;
    last = std::min(s.size(), last + pad);
    synth::Signal cut(s.begin() + static_cast<std::ptrdiff_t>(first),
                      s.begin() + static_cast<std::ptrdiff_t>(last));

    synth::Biquad hp = synth::Biquad::HighPass(220.0f, 0.707f, rate);
    // The cutoff has to stay under half the sample rate. At 8000 Hz the limit is 3600 Hz instead
    // of 3800.
    synth::Biquad lp = synth::Biquad::LowPass(std::min(3800.0f, rate * 0.45f), 0.707f, rate);
    float peak = 0.0f;
    for (float& v : cut) {
        // The filters carry state from sample to sample, so samples must pass through once and in
        // order. The gain of 1.8 pushes loud parts into the bend of tanh, which adds the driven
        // sound and keeps values within -1 and 1.
        v = std::tanh(lp.Process(hp.Process(v)) * 1.8f);
        peak = std::max(peak, std::fabs(v));
    }
    // Scales the loudest sample to 0.9, so lines come out at a similar level. The test avoids
    // dividing by zero when the signal is silent.
    if (peak > 1e-6f)
        for (float& v : cut) v *= 0.9f / peak;
    return synth::ToClip(name, cut, rate);
}

// The text travels as a single argument, so spaces and quotes in it need no escaping. The "--"
// ends the options, so a text beginning with a dash is still spoken, and "-b 1" declares it to be
// UTF-8. The sound arrives on standard output, where RunCaptured collects it.
std::vector<std::string> EspeakArguments(const Job& job) {
    return {"-v", job.style.voice,
            "-p", std::to_string(job.style.pitch),
            "-s", std::to_string(job.style.speed),
            "-b", "1",
            "-z", "--stdout",
            "--", job.text};
}

// Deletes cache files of the same clip made from an older text, style or process version. The dot
// in the prefix matters: "ManGo." does not match a file of the clip "ManGo_GR".
void RemoveStaleSiblings(const std::filesystem::path& keep, const std::string& clipName) {
    std::error_code ec;
    const std::string prefix = clipName + ".";
    for (const auto& entry : std::filesystem::directory_iterator(keep.parent_path(), ec)) {
        const std::string file = entry.path().filename().string();
        if (entry.path() != keep && file.starts_with(prefix) && file.ends_with(".wav"))
            std::filesystem::remove(entry.path(), ec);
    }
}

void LogToneFallbackOnce() {
    static bool logged = false;
    if (logged) return;
    logged = true;
    LogWarning("audio: espeak-ng not found, voice lines are tone patterns");
}

}  // namespace

// The reference points into this line, so it is valid only as long as the line is.
const std::string& VoiceLine::TextFor(const std::string& team) const {
    auto it = teamText.find(team);
    return it == teamText.end() ? text : it->second;
}

// BuildVoiceClips loops in this same order, so entry i here names clip i there. Change both
// together.
std::vector<std::string> VoiceTable::ClipNames() const {
    std::vector<std::string> names;
    for (const auto& gender : genders)
        for (const auto& team : teams)
            for (const auto& line : lines) names.push_back(VoiceClipName(gender, line.clip, team));
    return names;
}

std::string VoiceClipName(std::string_view gender, std::string_view line, std::string_view team) {
    std::string name;
    name.reserve(gender.size() + line.size() + team.size());
    name.append(gender).append(line).append(team);
    return name;
}

VoiceTableResult ParseVoiceTable(std::string_view text) {
    // With exceptions turned off, bad JSON yields a discarded value, which the next line turns
    // into an ordinary error.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Fail("not a JSON object");

    VoiceTable table;
    auto genders = ReadNames(j, "genders");
    auto teams = ReadNames(j, "teams");
    if (!genders) return Fail("\"genders\" must be a list of plain names");
    if (!teams) return Fail("\"teams\" must be a list of plain names");
    table.genders = *genders;
    table.teams = *teams;

    const nlohmann::json voices = j.value("voices", nlohmann::json::object());
    if (!voices.is_object()) return Fail("\"voices\" must be an object");
    // Fills a style for each pair, listed under "voices" or not, so the at() lookup in
    // BuildVoiceClips finds its key. Keys in "voices" that match no pair are ignored.
    for (const auto& gender : table.genders) {
        for (const auto& team : table.teams) {
            const std::string key = gender + team;
            // Any gender name other than "Woman" gets the male defaults.
            VoiceStyle style{gender == "Woman" ? "en+f3" : "en+m3", gender == "Woman" ? 60 : 40, 165};
            if (voices.contains(key)) {
                const auto& v = voices[key];
                if (!v.is_object()) return Fail("voice " + key + " must be an object");
                // Each setting falls back separately: an entry holding only "pitch": 70 keeps the
                // default voice and the speed of 165. The checks that follow see the merged
                // values.
                style.voice = v.value("voice", style.voice);
                style.pitch = v.value("pitch", style.pitch);
                style.speed = v.value("speed", style.speed);
                if (!IsVoiceName(style.voice)) return Fail("voice " + key + " has a bad voice name");
                if (style.pitch < 0 || style.pitch > 99) return Fail("voice " + key + " pitch outside 0..99");
                if (style.speed < 80 || style.speed > 450)
                    return Fail("voice " + key + " speed outside 80..450");
            }
            table.styles[key] = style;
        }
    }

    if (!j.contains("lines") || !j["lines"].is_array()) return Fail("\"lines\" must be a list");
    for (const auto& l : j["lines"]) {
        if (!l.is_object() || !l.contains("clip") || !l["clip"].is_string() || !l.contains("text") ||
            !l["text"].is_string())
            return Fail("every line needs a \"clip\" and a \"text\"");
        VoiceLine line{l["clip"].get<std::string>(), l["text"].get<std::string>(), {}};
        if (!IsPlainName(line.clip, 64)) return Fail("line \"" + line.clip + "\" is not a plain clip name");
        if (std::string why = CheckText(line.text); !why.empty())
            return Fail("line " + line.clip + ": " + why);
        if (l.contains("team_text")) {
            if (!l["team_text"].is_object())
                return Fail("line " + line.clip + ": \"team_text\" must be an object");
            for (const auto& [team, words] : l["team_text"].items()) {
                // Words for a team missing from "teams" could never be used, so a misspelt team
                // name is reported rather than ignored.
                if (std::find(table.teams.begin(), table.teams.end(), team) == table.teams.end())
                    return Fail("line " + line.clip + ": unknown team " + team);
                if (!words.is_string()) return Fail("line " + line.clip + ": team text must be text");
                if (std::string why = CheckText(words.get<std::string>()); !why.empty())
                    return Fail("line " + line.clip + ": " + why);
                line.teamText[team] = words.get<std::string>();
            }
        }
        // Two lines with one clip name would produce equal clip names and delete each other's
        // cache files in RemoveStaleSiblings.
        const bool duplicate = std::any_of(table.lines.begin(), table.lines.end(),
                                           [&](const VoiceLine& other) { return other.clip == line.clip; });
        if (duplicate) return Fail("line " + line.clip + " appears twice");
        table.lines.push_back(std::move(line));
    }
    return {std::move(table), {}};
}

// An empty file opens well but is not valid JSON, so it ends as "not a JSON object".
VoiceTableResult LoadVoiceTable(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open " + path.filename().string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseVoiceTable(text);
}

// Only absolute paths are taken from the environment. A variable that is unset, empty or relative
// falls through to the next choice.
std::filesystem::path DefaultVoiceCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "skirmish" / "voices";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "skirmish" / "voices";
    return std::filesystem::temp_directory_path() / "skirmish-voices";
}

ClipPtr MakeToneVoice(const std::string& clipName, const std::string& text, bool female, int teamIndex) {
    // One beep per vowel group, so longer lines take longer.
    int syllables = 0;
    bool inVowel = false;
    for (char c : text) {
        // strchr also finds the closing zero of its string, so a zero byte in the text would count
        // as a vowel without the second test.
        const bool vowel = std::strchr("aeiouyAEIOUY", c) != nullptr && c != '\0';
        // Counts only the step from non-vowel to vowel: "Enemy team" has the groups E, e, y and
        // ea, giving 4 beeps and a length of 4 * 0.16 + 0.05 = 0.69 s.
        if (vowel && !inVowel) ++syllables;
        inVowel = vowel;
    }
    // Text without Latin vowels still gets one beep, and long text stops at twelve.
    syllables = std::clamp(syllables, 1, 12);
    const int rate = 22050;
    const float step = 0.16f;
    synth::Builder b(syllables * step + 0.05f, synth::HashName(clipName), rate);
    // Even team indexes use the full pitch and odd ones 0.9 of it, so a female line for team 1
    // starts from 297 Hz. Teams 0 and 2 share a pitch.
    const float base = (female ? 330.0f : 185.0f) * (teamIndex % 2 == 0 ? 1.0f : 0.9f);
    for (int i = 0; i < syllables; ++i) {
        const float f = base * b.rng().Uniform(0.9f, 1.15f);
        const synth::Envelope env{0.01f, 0.05f};
        // Three tones at one, two and three times the base frequency, with falling strength. The
        // second frequency is 0.97 of the first in each call, which keeps them in tune with each
        // other.
        b.Tone(i * step, 0.12f, 0.6f, f, f * 0.97f, env);
        b.Tone(i * step, 0.12f, 0.25f, f * 2.0f, f * 1.94f, env);
        b.Tone(i * step, 0.12f, 0.1f, f * 3.0f, f * 2.91f, env);
    }
    b.Normalize(0.6f);
    return b.ToClip(clipName);
}

// Returns one clip per entry of ClipNames, in that order. Failures of the cache or of espeak-ng
// are logged and worked around, not returned.
std::vector<ClipPtr> BuildVoiceClips(const VoiceTable& table, const VoiceBuildOptions& options,
                                     VoiceBuildReport* report) {
    VoiceBuildReport counts;
    const std::filesystem::path dir = options.cacheDir.empty() ? DefaultVoiceCacheDir() : options.cacheDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const bool cacheOk = !ec && std::filesystem::is_directory(dir, ec);
    if (!cacheOk) LogWarning("audio: voice cache folder unusable, voices are made in memory only");

    std::vector<ClipPtr> clips;
    std::vector<Job> pending;
    // pendingSlot[i] is the place in clips that pending[i] must fill. The run results share the
    // index i as well, so these lists must grow in step.
    std::vector<size_t> pendingSlot;
    for (size_t g = 0; g < table.genders.size(); ++g) {
        for (size_t t = 0; t < table.teams.size(); ++t) {
            const std::string& gender = table.genders[g];
            const std::string& team = table.teams[t];
            const VoiceStyle& style = table.styles.at(gender + team);
            for (const VoiceLine& line : table.lines) {
                Job job{VoiceClipName(gender, line.clip, team),
                        line.TextFor(team),
                        style,
                        gender == "Woman",
                        static_cast<int>(t),
                        {}};
                // Holds what shapes the sound. The separator keeps neighbouring fields apart:
                // without it pitch 1 with speed 180 and pitch 11 with speed 80 would both read
                // "1180".
                const std::string key = job.text + '\x1f' + style.voice + '\x1f' +
                                        std::to_string(style.pitch) + '\x1f' + std::to_string(style.speed) +
                                        '\x1f' + std::to_string(kVoiceProcessVersion);
                if (cacheOk) job.file = dir / (job.name + "." + Hex(synth::HashName(key)) + ".wav");
                if (!job.file.empty() && std::filesystem::exists(job.file, ec)) {
                    WavResult cached = ReadWavFile(job.file, job.name);
                    if (cached) {
                        clips.push_back(cached.clip);
                        ++counts.fromCache;
                        continue;
                    }
                    LogWarning("audio: cached voice " + job.name + " unreadable (" + cached.error +
                               "), remaking it");
                    std::filesystem::remove(job.file, ec);
                }
                pendingSlot.push_back(clips.size());
                // Reserves the slot so that later cached clips keep their position.
                clips.push_back(nullptr);
                pending.push_back(std::move(job));
            }
        }
    }

    if (!pending.empty()) {
        // Looked up only when something is missing from the cache, so a full cache works without
        // espeak-ng installed.
        const std::optional<std::filesystem::path> espeak = FindExecutable(options.espeak);
        std::vector<CapturedRun> runs;
        if (espeak) {
            std::vector<std::vector<std::string>> argv;
            for (const Job& job : pending) argv.push_back(EspeakArguments(job));
            runs = RunCaptured(*espeak, argv, options.parallel, options.timeoutSeconds);
        } else {
            LogToneFallbackOnce();
        }
        for (size_t i = 0; i < pending.size(); ++i) {
            const Job& job = pending[i];
            ClipPtr clip;
            if (espeak) {
                if (runs[i].ok) {
                    // The output came through a pipe, where the header may hold placeholder sizes.
                    // ParseWav refuses a chunk longer than the data, so the sizes must be set
                    // first.
                    FixStreamedWavSizes(runs[i].output);
                    WavResult spoken = ParseWav(runs[i].output, job.name);
                    if (spoken && spoken.clip->SampleCount() > 0)
                        clip = RadioVoice(job.name, *spoken.clip);
                    else
                        LogWarning("audio: espeak-ng gave no usable sound for " + job.name +
                                   (spoken ? std::string() : " (" + spoken.error + ")"));
                } else {
                    LogWarning("audio: espeak-ng failed for " + job.name + ": " + runs[i].error);
                }
            }
            if (clip) {
                ++counts.spoken;
                std::string error;
                if (!job.file.empty()) {
                    // Older versions go only after the new file is in place; a failed write leaves
                    // them and still returns the clip from memory.
                    if (WriteWavFile(job.file, *clip, &error))
                        RemoveStaleSiblings(job.file, job.name);
                    else
                        LogWarning("audio: cannot cache voice " + job.name + ": " + error);
                }
            } else {
                // Tones are not written to the cache, so a later run tries espeak-ng again for
                // this line.
                clip = MakeToneVoice(job.name, job.text, job.female, job.teamIndex);
                ++counts.tones;
            }
            clips[pendingSlot[i]] = clip;
        }
    }
    if (report) *report = counts;
    LogDebug("audio: " + std::to_string(clips.size()) + " voice lines (" + std::to_string(counts.fromCache) +
             " cached, " + std::to_string(counts.spoken) + " spoken, " + std::to_string(counts.tones) +
             " tones)");
    return clips;
}

}  // namespace engine::audio
