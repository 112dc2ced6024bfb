/*
 * Turns the program's arguments into a ParseResult, checking the form and range of numbers, and
 * holds the help text. ParseCommandLine walks the arguments once from left to right, and its
 * lambdas fetch an option's value from the argument after it. The first bad argument ends the walk
 * with nullopt and a message in error. Words without a leading dash are gathered as the
 * sub-command and checked after the walk, so options may stand before or after them.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "engine/app/app.h"
#include "engine/core/log.h"

namespace engine::app {

namespace {

// from_chars stops at the first character that does not fit, so the pointer check turns down
// "12x". An empty string, a leading space or plus sign, and a number too large for long fail as
// well.
bool ParseLong(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::istringstream in(s);
    // Keeps the decimal point a point, whatever the global locale is.
    in.imbue(std::locale::classic());
    in >> out;
    // eof() holds when the number reached the end of the string, so "1.5s" is turned down.
    return !in.fail() && in.eof() && std::isfinite(out);
}

// The stream's default format drops trailing zeros: 86400 prints as "86400", where std::to_string
// would give "86400.000000".
std::string Plain(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

}  // namespace

// The defaults quoted here repeat those in Options and have to be changed together with them.
std::string UsageText() {
    return "usage: skirmish [options]\n"
           "       skirmish prefs dump [--data-dir DIR] [--config FILE]\n"
           "       skirmish prefs set NAME VALUE [--int|--float|--string] [--protected] [--data-dir DIR]\n"
           "       skirmish prefs delete NAME [--protected] [--data-dir DIR]\n"
           "\n"
           "options:\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "  --data-dir DIR      where the saved game lives (default: $XDG_DATA_HOME/skirmish)\n"
           "  --config FILE       settings file that overrides the defaults\n"
           "  --headless          run without a window, GL context or audio device\n"
           "  --scene NAME        start in this scene\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of simulated time\n"
           "  --dt S              fixed frame time in seconds (default: the wall clock in a window,\n"
           "                      1/60 headless)\n"
           "  --seed N            seed of the random generator\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --width W           window width (default 1280)\n"
           "  --height H          window height (default 720)\n"
           "  --fullscreen        start in full screen\n"
           "  --input FILE        drive the controls from an input script (or play a recording)\n"
           "  --record FILE       write what you do, with the frame times, as an input script\n"
           "  --log-level LEVEL   debug, info, warning or error (default info)\n"
           "  --report FILE       write a JSON snapshot of the scene when the run ends\n";
}

std::optional<ParseResult> ParseCommandLine(int argc, char** argv, std::string& error) {
    ParseResult r;
    Options& o = r.options;
    // Skips the program's name, so argc must be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, and the loop's own step then goes past it. The value is taken
        // even if it starts with a dash, so "--seed -5" reaches the range check. The reference a
        // was bound before the step and still names the option in messages.
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        auto number = [&](long& out, long min, long max, const char* what) {
            auto v = value(what);
            if (!v) return false;
            // A value below min gets the same message as one that is no number, so the text in
            // `what` has to describe the lower bound too.
            if (!ParseLong(*v, out) || out < min) {
                error = a + ": '" + *v + "' is not " + what;
                return false;
            }
            if (out > max) {
                error = a + ": at most " + std::to_string(max);
                return false;
            }
            return true;
        };
        auto real = [&](double& out, double min, double max, const char* what) {
            auto v = value(what);
            if (!v) return false;
            // Zero and negative values are told what is expected, positive ones out of range are
            // told the bounds: "--dt 0" is "not a positive frame time in seconds", while "--dt 2"
            // answers "from 0.0001 to 1".
            if (!ParseDouble(*v, out) || !(out > 0.0)) {
                error = a + ": '" + *v + "' is not " + what;
                return false;
            }
            if (out < min || out > max) {
                error = a + ": from " + Plain(min) + " to " + Plain(max);
                return false;
            }
            return true;
        };
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this flag, so a bad argument further along still fails.
            r.help = true;
        } else if (a == "--version") {
            r.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--data-dir" || a == "--config" || a == "--scene" || a == "--screenshot" ||
                   a == "--input" || a == "--report" || a == "--record") {
            auto v = value("a value");
            if (!v) return std::nullopt;
            // An empty string in Options stands for an option that was not given, so an empty
            // value would silently count as none.
            if (v->empty()) {
                error = a + " needs a non-empty value";
                return std::nullopt;
            }
            if (a == "--data-dir") o.dataDir = *v;
            if (a == "--config") o.configFile = *v;
            if (a == "--scene") o.scene = *v;
            if (a == "--screenshot") o.screenshot = *v;
            if (a == "--input") o.inputScript = *v;
            if (a == "--report") o.report = *v;
            if (a == "--record") o.record = *v;
        } else if (a == "--frames") {
            // 0 is a real limit that runs no frame, unlike the default of -1.
            if (!number(o.frames, 0, kMaxFrames, "a whole number of frames")) return std::nullopt;
        } else if (a == "--width" || a == "--height") {
            long v = 0;
            // The upper bound also makes the cast to int below lossless.
            if (!number(v, 64, kMaxScreenSize, "a size of at least 64 pixels")) return std::nullopt;
            (a == "--width" ? o.width : o.height) = static_cast<int>(v);
        } else if (a == "--seed") {
            long v = 0;
            // No long exceeds this maximum, so a larger seed already fails in ParseLong.
            if (!number(v, 0, std::numeric_limits<long>::max(), "a non-negative whole number"))
                return std::nullopt;
            o.seed = static_cast<uint64_t>(v);
        } else if (a == "--seconds") {
            if (!real(o.seconds, kMinFrameTime, kMaxSeconds, "a positive number of seconds"))
                return std::nullopt;
        } else if (a == "--dt") {
            double v = 0;
            if (!real(v, kMinFrameTime, kMaxFrameTimeOption, "a positive frame time in seconds"))
                return std::nullopt;
            o.dt = static_cast<float>(v);
            // Marks the step as asked for, so a windowed run keeps it even when the value equals
            // the default.
            o.fixedDt = true;
        } else if (a == "--log-level") {
            auto v = value("a level");
            if (!v) return std::nullopt;
            auto level = engine::LogLevelFromName(*v);
            if (!level) {
                error = "--log-level: '" + *v + "' is not debug, info, warning or error";
                return std::nullopt;
            }
            o.logLevel = *level;
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            r.command.push_back(a);
        }
    }
    if (!r.command.empty() && !(r.command.size() == 2 && r.command[0] == "prefs" && r.command[1] == "dump")) {
        error = "unknown command '" + r.command[0] + (r.command.size() > 1 ? " " + r.command[1] : "") + "'";
        return std::nullopt;
    }
    return r;
}

}  // namespace engine::app
