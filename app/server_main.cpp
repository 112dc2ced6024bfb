// skirmish-server: the game server, and the operator's commands to a running one.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "server/config.h"
#include "server/control.h"
#include "server/operator_commands.h"
#include "server/server.h"

namespace {

void PrintUsage() {
    std::printf(
        "Usage: skirmish-server [--config FILE]            run the server\n"
        "       skirmish-server [--config FILE] COMMAND ...  tell the running server what to do\n"
        "Options: --config FILE (settings, see docs/server.md), --help, --version\n"
        "Commands:\n%s",
        server::kOperatorUsage);
}

// An empty command means that the server itself is to run.
struct CommandLine {
    std::optional<std::string> configFile;
    std::vector<std::string> command;
    bool help = false;
    bool version = false;
};

// Options count only before the first command word; everything after it is passed on untouched,
// even words starting with "--". On nullopt the message has already been printed.
std::optional<CommandLine> Parse(int argc, char** argv) {
    CommandLine c;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // A --config with nothing after it fails this test and ends up in the unknown option
        // branch.
        if (a == "--config" && i + 1 < argc) {
            c.configFile = argv[++i];
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "skirmish-server: unknown option %s\n", a.c_str());
            return std::nullopt;
        } else {
            break;
        }
    }
    for (; i < argc; ++i) c.command.emplace_back(argv[i]);
    // "run" alone is the same as no command and starts the server; "run" with more words is still
    // sent as a command.
    if (!c.command.empty() && c.command.front() == "run" && c.command.size() == 1) c.command.clear();
    return c;
}

// Returns 1 both when the request fails and when the server answers that the command did not
// succeed; that answer goes to stderr.
int RunCommand(const server::ServerConfig& config, const std::vector<std::string>& command) {
    server::ControlReply reply;
    std::string error;
    if (!server::SendControl(config.controlSocket, command, reply, error)) {
        std::fprintf(stderr, "skirmish-server: %s\n", error.c_str());
        return 1;
    }
    std::string text = reply.text;
    // Ends the reply with one newline if it lacks it; an empty reply prints nothing.
    if (!text.empty() && text.back() != '\n') text += '\n';
    std::fputs(text.c_str(), reply.ok ? stdout : stderr);
    return reply.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    auto line = Parse(argc, argv);
    if (!line) return 2;
    // Help and version come before the settings are read, so they work with a broken settings
    // file.
    if (line->help) {
        PrintUsage();
        return 0;
    }
    if (line->version) {
        std::printf("skirmish-server %s\n", SKIRMISH_VERSION);
        return 0;
    }
    std::optional<std::filesystem::path> file;
    if (line->configFile) file = *line->configFile;
    server::ConfigResult config = server::LoadConfig(file);
    if (!config.config) {
        for (const std::string& e : config.errors) std::fprintf(stderr, "skirmish-server: %s\n", e.c_str());
        return 2;
    }
    // Commands need the settings as well, because the control socket's path comes from them.
    if (!line->command.empty()) return RunCommand(*config.config, line->command);
    return server::RunServer(*config.config);
}
