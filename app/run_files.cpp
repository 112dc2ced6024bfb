/*
 * Checks the files named on the command line before the run uses them and describes the first
 * problem found. RunFilesProblem sorts the options into inputs and outputs, tests each by itself,
 * then compares the outputs with the store's files, the inputs and one another. The comparisons go
 * through SameFile, so links and different spellings of a path are recognised. The checks only
 * look: they create and change nothing.
 */
#include "app/run_files.h"

#include <sys/stat.h>

#include <optional>
#include <string_view>
#include <vector>

namespace skirmish {

namespace {

namespace fs = std::filesystem;

// The option is a view, which is fine for the string literals RunFilesProblem puts in it; text
// built at run time would have to outlive the struct.
struct NamedFile {
    std::string_view option;
    fs::path path;
};

// Where a path leads once every link on it that exists is followed.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist yet, which is normal for
    // an output.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path, ec).lexically_normal() : resolved;
}

// An inode number is unique only within its device, so both are compared.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const fs::path& path) {
    struct stat info {};
    // stat follows symbolic links, so a link has the identity of its target. A missing file has
    // none.
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// The same file by its place or, for one that exists, by its identity (a hard link).
bool SameFile(const fs::path& a, const fs::path& b) {
    // Comparing places also works for files that do not exist; identity is needed for hard links,
    // whose paths differ.
    if (Resolved(a) == Resolved(b)) return true;
    std::optional<FileId> ia = IdOf(a), ib = IdOf(b);
    return ia && ib && *ia == *ib;
}

// The saved game's own files: the store "prefs.db" with whatever SQLite keeps beside it and the
// copies set aside ("prefs.db.unreadable-..."), and the lock of a running game.
bool IsStoreFile(const fs::path& path, const fs::path& dataDir) {
    const fs::path resolved = Resolved(path);
    const fs::path folder = Resolved(dataDir);
    // Goes by name alone, so "prefs.db-wal" is refused even while no such file exists.
    if (resolved.parent_path() == folder) {
        const std::string name = resolved.filename().string();
        if (name.starts_with("prefs.db") || name == "game.lock") return true;
    }
    std::error_code ec;
    // Finds a path elsewhere that is a hard link to a store file. If the folder cannot be read,
    // the iterator starts at its end and the loop is skipped.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if ((name.starts_with("prefs.db") || name == "game.lock") && SameFile(path, entry.path()))
            return true;
    }
    return false;
}

std::string Named(const NamedFile& f, std::string_view what) {
    return std::string(f.option) + " " + f.path.string() + ": " + std::string(what);
}

// A missing input is not reported here, only a folder given in place of a file.
std::string InputProblem(const NamedFile& f) {
    std::error_code ec;
    if (fs::is_directory(f.path, ec)) return Named(f, "is a folder, not a file");
    return {};
}

std::string OutputProblem(const NamedFile& f, const fs::path& dataDir) {
    std::error_code ec;
    if (fs::is_directory(f.path, ec)) return Named(f, "is a folder, not a file");
    // Made absolute first, since a bare "out.json" has an empty parent path and would fail the
    // folder test.
    const fs::path folder = fs::absolute(f.path, ec).parent_path();
    if (!fs::is_directory(folder, ec)) return Named(f, "its folder " + folder.string() + " is not there");
    if (IsStoreFile(f.path, dataDir)) return Named(f, "would overwrite the saved game; choose another file");
    return {};
}

}  // namespace

std::string RunFilesProblem(const engine::app::Options& options, const fs::path& dataDir) {
    std::vector<NamedFile> inputs, outputs;
    if (!options.inputScript.empty()) inputs.push_back({"--input", options.inputScript});
    if (!options.configFile.empty()) inputs.push_back({"--config", options.configFile});
    if (!options.report.empty()) outputs.push_back({"--report", options.report});
    if (!options.record.empty()) outputs.push_back({"--record", options.record});
    if (!options.screenshot.empty()) outputs.push_back({"--screenshot", options.screenshot});

    for (const NamedFile& f : inputs)
        if (std::string problem = InputProblem(f); !problem.empty()) return problem;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (std::string problem = OutputProblem(outputs[i], dataDir); !problem.empty()) return problem;
        for (const NamedFile& in : inputs)
            if (SameFile(outputs[i].path, in.path))
                return Named(outputs[i], "is also the file of " + std::string(in.option));
        // Looking back at earlier outputs covers each pair once and blames the later one: --report
        // a.json --record a.json gives "--record a.json: is also the file of --report".
        for (size_t j = 0; j < i; ++j)
            if (SameFile(outputs[i].path, outputs[j].path))
                return Named(outputs[i], "is also the file of " + std::string(outputs[j].option));
    }
    return {};
}

}  // namespace skirmish
