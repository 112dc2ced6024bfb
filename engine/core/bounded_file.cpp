#include "engine/core/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Closes the descriptor whichever way the read ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string Named(const std::filesystem::path& path, const std::string& what) {
    return path.string() + ": " + what;
}

// What is wrong with reading this kind of file; empty for a regular file.
std::string KindProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (!S_ISREG(mode)) return "is not a regular file";
    return {};
}

}  // namespace

std::optional<std::string> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& error) {
    // Non-blocking, so that a pipe put where the file should be cannot stall the open itself;
    // the kind is checked on the opened descriptor, so nothing can be swapped in between.
    Descriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) {
        const int why = errno;
        error = Named(path, why == ENOENT ? "no such file"
                                          : "cannot be read (" + std::string(std::strerror(why)) + ")");
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        error = Named(path, "cannot be read (" + std::string(std::strerror(errno)) + ")");
        return std::nullopt;
    }
    if (std::string problem = KindProblem(info.st_mode); !problem.empty()) {
        error = Named(path, problem);
        return std::nullopt;
    }
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = Named(path, tooLarge);
        return std::nullopt;
    }

    // Room for one byte past the limit tells a file that grew while it was read.
    std::string bytes;
    bytes.resize(std::min(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes) {
                error = Named(path, tooLarge);
                return std::nullopt;
            }
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(used * 2, 4096)));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Named(path, "cannot be read (" + std::string(std::strerror(errno)) + ")");
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes) {
        error = Named(path, tooLarge);
        return std::nullopt;
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace engine
