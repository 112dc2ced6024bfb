// The navigation cache: one file per distinct input, named after the hash of the geometry
// and the build settings, holding that hash again and a hash of the mesh data so that a
// damaged or foreign file is noticed and rebuilt instead of trusted.
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/bounded_file.h"
#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/nav/navmesh.h"

namespace engine::nav {

namespace {

constexpr char kMagic[8] = {'S', 'K', 'N', 'A', 'V', 'M', 'S', 'H'};
// Stored in the header only, not part of the file name. After a raise, an old file is still found
// under the same name, refused by ReadCache and overwritten by the rebuild.
constexpr std::uint32_t kFormatVersion = 1;
// Raised whenever the build pipeline changes what it produces from the same input.
constexpr std::uint32_t kBuilderVersion = 1;
// 256 MiB of mesh data. ReadCache adds the header size to this for its bound, so a huge file under
// the cache name is refused instead of loaded.
constexpr std::uint64_t kMaxDataSize = 256u * 1024u * 1024u;

using Digest = Sha256Digest;

// Identifies everything the build depends on. The builder version goes in too, so raising it
// changes every digest and with it every file name. A setting that affects the mesh must be listed
// here, or a change to it would keep finding the old file.
Digest InputHash(const TriangleSoup& soup, const BuildSettings& s) {
    Sha256 h;
    h.AddValue(kBuilderVersion);
    for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError,
                    s.detailSampleDistance, s.detailSampleMaxError})
        h.AddValue(f);
    // Each array is preceded by its length, so no values can pass from the vertices to the indices
    // and give the same byte stream. The 64-bit cast keeps the digest independent of the width of
    // size_t.
    h.AddValue(static_cast<std::uint64_t>(soup.vertices.size()));
    for (const Vec3& v : soup.vertices) {
        h.AddValue(static_cast<float>(v.x));
        h.AddValue(static_cast<float>(v.y));
        h.AddValue(static_cast<float>(v.z));
    }
    h.AddValue(static_cast<std::uint64_t>(soup.indices.size()));
    h.Add(soup.indices.data(), soup.indices.size() * sizeof(std::uint32_t));
    return h.Finish();
}

Digest DataHash(const std::vector<unsigned char>& data) {
    Sha256 h;
    h.Add(data.data(), data.size());
    return h.Finish();
}

// Two lowercase digits a byte, high half first: 0xA3 becomes "a3".
std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Copied to and from the file as raw bytes, so order and field sizes are the file format; a change
// needs a new kFormatVersion. The offsets are 0, 8, 12, 16, 48 and 56, 88 bytes in all without
// padding. The reserved word puts the hash at 16 and is written as zero.
struct Header {
    char magic[8];
    std::uint32_t formatVersion;
    std::uint32_t reserved;
    unsigned char inputHash[32];
    std::uint64_t dataSize;
    unsigned char dataHash[32];
};

// Reads the mesh data out of a cache file; empty when the file is missing, foreign or damaged.
std::vector<unsigned char> ReadCache(const std::filesystem::path& file, const Digest& input, bool* damaged) {
    *damaged = false;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    *damaged = true;
    std::string why;
    // From here on the file exists, so every early return leaves `damaged` set, while a missing
    // file is an ordinary miss.
    const auto bytes = ReadFileBounded(file, sizeof(Header) + kMaxDataSize, why);
    if (!bytes) {
        LogWarning("navigation cache: " + why);
        return {};
    }
    Header header{};
    if (bytes->size() < sizeof(header)) return {};
    std::memcpy(&header, bytes->data(), sizeof(header));
    // The name carries only half of the input hash, so the whole one is compared here. The size
    // must match exactly: a 1088-byte file needs dataSize 1000, so a cut or lengthened file fails
    // before its data is hashed. The subtraction cannot wrap, as the length was checked above.
    if (std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || header.formatVersion != kFormatVersion ||
        std::memcmp(header.inputHash, input.data(), input.size()) != 0 || header.dataSize == 0 ||
        header.dataSize != bytes->size() - sizeof(header))
        return {};
    std::vector<unsigned char> data(bytes->begin() + sizeof(header), bytes->end());
    if (std::memcmp(DataHash(data).data(), header.dataHash, sizeof(header.dataHash)) != 0) return {};
    *damaged = false;
    return data;
}

// Writes beside the final name first so that a crash never leaves half a file under it.
bool WriteCache(const std::filesystem::path& file, const Digest& input,
                const std::vector<unsigned char>& data) {
    std::error_code ec;
    // An existing directory is no error, hence the test of `ec` and not of the returned value.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof(kMagic));
    header.formatVersion = kFormatVersion;
    std::memcpy(header.inputHash, input.data(), input.size());
    header.dataSize = data.size();
    const Digest dataHash = DataHash(data);
    std::memcpy(header.dataHash, dataHash.data(), dataHash.size());

    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof(header));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Buffered bytes may fail only when they reach the disk, so the stream is flushed before
        // its state is tested.
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // The stream is closed by the end of its block before the rename. The temporary file lies in
    // the same directory, so the rename stays on one file system, and it replaces a refused file
    // of that name.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

// The first 16 digest bytes give 32 hex digits. LoadOrBuild forms the same name itself because it
// also needs the whole digest; the two must stay alike.
std::string NavMesh::CacheFileName(const TriangleSoup& soup, const BuildSettings& settings) {
    const Digest d = InputHash(soup, settings);
    return "navmesh-" + Hex(d.data(), 16) + ".bin";
}

// Tries the cache first and builds on any miss. Cache trouble is only logged; `error` is handed to
// Build alone. When the build fails the result is null and `origin` is left as it was.
std::unique_ptr<NavMesh> NavMesh::LoadOrBuild(const TriangleSoup& soup, const BuildSettings& settings,
                                              const std::filesystem::path& cacheDir, std::string* error,
                                              MeshOrigin* origin) {
    const Digest input = InputHash(soup, settings);
    const std::string name = "navmesh-" + Hex(input.data(), 16) + ".bin";
    const std::filesystem::path file = cacheDir / name;

    bool damaged = false;
    std::vector<unsigned char> cached = ReadCache(file, input, &damaged);
    std::string why;
    if (!cached.empty()) {
        // The hashes show that the bytes are those once written, but FromData can still refuse
        // them. That counts as damage too, with its reason in `why`, and leads to a rebuild.
        if (auto mesh = FromData(std::move(cached), settings, &why)) {
            if (origin) *origin = MeshOrigin::Cache;
            return mesh;
        }
        damaged = true;
    }
    if (damaged) {
        LogWarning("navigation cache " + name + " is damaged" + (why.empty() ? "" : " (" + why + ")") +
                   "; rebuilding it");
    }

    auto mesh = Build(soup, settings, error);
    if (!mesh) return nullptr;
    if (origin) *origin = MeshOrigin::Built;
    // A failed write costs only a rebuild next time, so the mesh is returned all the same.
    if (!WriteCache(file, input, mesh->Data())) LogWarning("could not write navigation cache " + name);
    return mesh;
}

}  // namespace engine::nav
