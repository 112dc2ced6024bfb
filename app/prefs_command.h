#pragma once
// "skirmish prefs set NAME VALUE [--int|--float|--string] [--protected]" and
// "skirmish prefs delete NAME [--protected]": prepare a saved game for support and tests. Each
// write goes through the same calls as the game's own (protected records enciphered with the
// installation key, the premium balance through SetGold), and neither runs while a game holds
// the store open.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace skirmish {

struct PrefsEdit {
    enum class Kind { Set, Delete } kind = Kind::Set;
    enum class Type { Int, Float, String } type = Type::String;
    std::string name;
    std::string value;
    bool isProtected = false;
    std::string dataDir;
    std::string configFile;
};

// Held by a running game for as long as it has its store open: an advisory lock on the file
// "game.lock" of the data folder, which the system lets go when the game ends in any way.
class RunningGameLock {
  public:
    explicit RunningGameLock(const std::filesystem::path& dataDir);
    ~RunningGameLock();
    RunningGameLock(const RunningGameLock&) = delete;
    RunningGameLock& operator=(const RunningGameLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Whether argv is a "prefs set" or "prefs delete" command line (argv[1] and argv[2]).
bool IsPrefsEdit(int argc, char** argv);
// Reads the command line; nullopt with `error` on a bad one.
std::optional<PrefsEdit> ParsePrefsEdit(int argc, char** argv, std::string& error);
// Carries the edit out on the store of the current data folder. Returns the exit code and says
// what went wrong on `err`; nothing is written when it fails.
int RunPrefsEdit(const PrefsEdit& edit, std::ostream& err);

}  // namespace skirmish
