/*
 * Turns a "prefs set" or "prefs delete" command line into one write or delete in the saved game.
 * IsPrefsEdit must have accepted argv before ParsePrefsEdit reads it, and the value check at the
 * end of parsing is what lets the write functions use the parsed numbers without testing them.
 * RunPrefsEdit then takes the lock, opens the store, makes the edit and closes the store, in that
 * order. The game takes the same lock, which is how an edit notices that one is running.
 */
#include "app/prefs_command.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string_view>

#include "engine/config/paths.h"
#include "engine/prefs/prefs.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace skirmish {

namespace {

namespace rec = save::records;

// The type options overwrite one another, so the last one given wins. False means the word is not
// one of these, and the caller goes on to classify it.
bool TakeOption(std::string_view a, PrefsEdit& edit) {
    if (a == "--int")
        edit.type = PrefsEdit::Type::Int;
    else if (a == "--float")
        edit.type = PrefsEdit::Type::Float;
    else if (a == "--string")
        edit.type = PrefsEdit::Type::String;
    else if (a == "--protected")
        edit.isProtected = true;
    else
        return false;
    return true;
}

// The value is checked before the store is opened, so a bad one changes nothing.
bool ValueFits(const PrefsEdit& edit, std::string& error) {
    // A delete has no value, so any type option given with it is ignored.
    if (edit.kind == PrefsEdit::Kind::Delete) return true;
    if (edit.type == PrefsEdit::Type::Int && !save::ParseInt(edit.value)) {
        error = "'" + edit.value + "' is not a whole number (--int)";
        return false;
    }
    if (edit.type == PrefsEdit::Type::Float && !save::ParseFloat(edit.value)) {
        error = "'" + edit.value + "' is not a number (--float)";
        return false;
    }
    // SetGold takes a whole number. The type defaults to String, so the balance with --protected
    // and no type option is refused here too.
    if (edit.isProtected && edit.name == rec::kGold && edit.type != PrefsEdit::Type::Int) {
        error = "the premium balance " + std::string(rec::kGold) + " is a whole number: give --int";
        return false;
    }
    return true;
}

// The numbers are dereferenced unchecked: ValueFits has already parsed the same text with the same
// functions.
void WritePlain(const PrefsEdit& e) {
    switch (e.type) {
        case PrefsEdit::Type::Int:
            engine::Prefs::SetInt(e.name, *save::ParseInt(e.value));
            break;
        case PrefsEdit::Type::Float:
            engine::Prefs::SetFloat(e.name, *save::ParseFloat(e.value));
            break;
        case PrefsEdit::Type::String:
            engine::Prefs::SetString(e.name, e.value);
            break;
    }
}

void WriteProtected(const PrefsEdit& e) {
    using save::PlayerPrefs_MD5;
    // The premium balance has its own cipher and its plain copy.
    if (e.name == rec::kGold) {
        // The type is Int by now, as ValueFits refuses the protected balance with any other.
        save::weapongm::SetGold(*save::ParseInt(e.value));
        return;
    }
    switch (e.type) {
        case PrefsEdit::Type::Int:
            PlayerPrefs_MD5::SetInt(e.name, *save::ParseInt(e.value));
            break;
        case PrefsEdit::Type::Float:
            PlayerPrefs_MD5::SetFloat(e.name, *save::ParseFloat(e.value));
            break;
        case PrefsEdit::Type::String:
            PlayerPrefs_MD5::SetString(e.name, e.value);
            break;
    }
}

void Delete(const PrefsEdit& e) {
    // The balance is deleted under its plain name even with --protected; other protected records
    // go through PlayerPrefs_MD5.
    if (e.isProtected && e.name != rec::kGold) {
        save::PlayerPrefs_MD5::DeleteKey(e.name);
    } else {
        engine::Prefs::DeleteKey(e.name);
    }
}

}  // namespace

RunningGameLock::RunningGameLock(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // An error here is dropped because the open below fails as well when the folder is missing,
    // and held() then reports false.
    std::filesystem::create_directories(dataDir, ec);
    // O_CLOEXEC keeps a program started by the game from inheriting the descriptor, which would
    // hold the lock after the game has ended.
    fd_ = ::open((dataDir / "game.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    // LOCK_NB fails at once when another process has the lock, instead of waiting for it to end.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RunningGameLock::~RunningGameLock() {
    // Closing the descriptor releases the lock. The file itself stays, and its mere presence means
    // nothing.
    if (fd_ >= 0) ::close(fd_);
}

bool IsPrefsEdit(int argc, char** argv) {
    // The count is tested first, so argv[1] and argv[2] exist when they are read.
    if (argc < 3 || std::string_view(argv[1]) != "prefs") return false;
    std::string_view verb = argv[2];
    return verb == "set" || verb == "delete";
}

std::optional<PrefsEdit> ParsePrefsEdit(int argc, char** argv, std::string& error) {
    PrefsEdit edit;
    // Reads argv[2] without a check and takes any verb but "set" as a delete, so IsPrefsEdit must
    // have returned true.
    edit.kind = std::string_view(argv[2]) == "set" ? PrefsEdit::Kind::Set : PrefsEdit::Kind::Delete;
    std::vector<std::string> words;
    for (int i = 3; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--data-dir" || a == "--config") {
            // The next word is taken as the value whatever it looks like; only a missing or empty
            // one is refused.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                error = std::string(a) + " needs a value";
                return std::nullopt;
            }
            (a == "--data-dir" ? edit.dataDir : edit.configFile) = argv[++i];
        } else if (TakeOption(a, edit)) {
            continue;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        } else {
            // A single dash does not make an option, so "prefs set Score -5 --int" keeps "-5" as
            // its value.
            words.emplace_back(a);
        }
    }
    size_t wanted = edit.kind == PrefsEdit::Kind::Set ? 2 : 1;
    // The count is compared first, so words[0] exists when it is read. An empty name is refused,
    // but an empty value passes for a string.
    if (words.size() != wanted || words[0].empty()) {
        error = edit.kind == PrefsEdit::Kind::Set
                    ? "usage: skirmish prefs set NAME VALUE [--int|--float|--string] [--protected]"
                    : "usage: skirmish prefs delete NAME [--protected]";
        return std::nullopt;
    }
    edit.name = words[0];
    if (wanted == 2) edit.value = words[1];
    if (!ValueFits(edit, error)) return std::nullopt;
    return edit;
}

int RunPrefsEdit(const PrefsEdit& edit, std::ostream& err) {
    const auto dir = engine::config::DataDir();
    RunningGameLock noGame(dir);
    // A lock file that could not be opened ends here too, with the same message.
    if (!noGame.held()) {
        err << "skirmish: a game is running on the saved game in " << dir.string()
            << "; close it first (nothing was changed)\n";
        return 1;
    }
    // Open can succeed on a store that does not save to its file, and an edit there would be lost,
    // so both are asked.
    if (!engine::Prefs::Open(dir) || !engine::Prefs::SavesToFile()) {
        engine::Prefs::Close();
        err << "skirmish: the saved game in " << dir.string() << " cannot be written; nothing was changed\n";
        return 1;
    }
    if (edit.isProtected) {
        // The key is checked before the write, so a key problem leaves the records as they were.
        save::PlayerPrefs_MD5::Init();
        if (std::string problem = save::PlayerPrefs_MD5::KeyProblem(); !problem.empty()) {
            engine::Prefs::Close();
            err << "skirmish: protected records of this save cannot be used: " << problem << "\n";
            return 1;
        }
    }
    if (edit.kind == PrefsEdit::Kind::Delete) {
        Delete(edit);
    } else if (edit.isProtected) {
        WriteProtected(edit);
    } else {
        WritePlain(edit);
    }
    engine::Prefs::Close();
    return 0;
}

}  // namespace skirmish
