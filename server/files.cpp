/*
 * Reads and writes the text files that the server keeps in one folder. Writes go to a temporary
 * file that is then renamed over the target, so a reader who opens the file gets the whole old
 * text or the whole new one. EnsureDefaults uses the same path to fill in missing files from the
 * built-in texts and is meant to run before the files are read.
 */
#include "server/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server/defaults.h"

namespace server {

namespace fs = std::filesystem;

namespace {

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The temporary file sits in the target's own folder because rename cannot cross file systems.
// Process id and counter keep names apart between processes and threads: "a.txt" may become
// ".a.txt.tmp-1234-0".
fs::path TempBeside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    std::string name = ".";
    name.append(path.filename().string()).append(".tmp-").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(counter++));
    return path.parent_path() / name;
}

std::string_view DefaultText(std::string_view name) {
    for (const DefaultFile& f : DefaultFiles())
        if (f.name == name) return f.text;
    // A name without a built-in text gives an empty view, for which EnsureDefaults creates an
    // empty file.
    return {};
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::string_view text, std::string& error) {
    fs::path temp = TempBeside(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Errno("cannot create " + temp.string());
        return false;
    }
    // The data is synced before the rename; otherwise a crash could leave the new name on a file
    // whose contents never reached the disk.
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!written) error = Errno("cannot write " + temp.string());
    // Closed on every path, but a close error is reported only if nothing failed earlier, so the
    // first cause is kept.
    if (::close(fd) != 0 && written) {
        written = false;
        error = Errno("cannot close " + temp.string());
    }
    if (written && ::rename(temp.c_str(), path.c_str()) != 0) {
        written = false;
        error = Errno("cannot rename over " + path.string());
    }
    if (!written) {
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. A failure here returns
    // false although the new text is already in place.
    if (!SyncFolder(path.parent_path())) {
        error = Errno("cannot sync the folder of " + path.string());
        return false;
    }
    return true;
}

FilesFolder::FilesFolder(fs::path dir, std::string stateFile, std::string versionFile)
    : dir_(std::move(dir)), stateFile_(std::move(stateFile)), versionFile_(std::move(versionFile)) {}

bool FilesFolder::EnsureDefaults(std::string& error) const {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        error = "cannot make the files folder " + dir_.string() + ": " + ec.message();
        return false;
    }
    // The state and version files are created under their configured names, while their texts are
    // looked up under the fixed default names.
    std::vector<std::pair<std::string, std::string_view>> wanted = {
        {stateFile_, DefaultText(kDefaultStateFile)},
        {versionFile_, DefaultText(kDefaultVersionFile)},
        {std::string(kNicknameFile), DefaultText(kNicknameFile)},
    };
    for (std::string_view name : kFolderFiles) wanted.emplace_back(std::string(name), DefaultText(name));
    for (const auto& [name, text] : wanted) {
        // A file that exists is left alone, so edits survive a restart.
        if (fs::exists(dir_ / name, ec)) continue;
        if (!WriteFileAtomically(dir_ / name, text, error)) return false;
    }
    return true;
}

std::optional<std::string> FilesFolder::Read(std::string_view name) const {
    std::ifstream in(dir_ / std::string(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A missing file and an empty one look the same here; a caller that must tell them apart needs
// Read.
std::string FilesFolder::ReadOrEmpty(std::string_view name) const {
    return Read(name).value_or(std::string{});
}

bool FilesFolder::Write(std::string_view name, std::string_view text, std::string& error) const {
    return WriteFileAtomically(dir_ / std::string(name), text, error);
}

}  // namespace server
