/*
 * Packs named scenes and texts into one binary file and reads them back with checks. The layout is
 * magic, version and entry count, then a table with name, kind, size and checksum per entry, then
 * the data in table order. Serialize and LoadFromMemory must agree on this layout. RegisterScenes
 * hands the scenes of a loaded bundle to the engine, which later builds them through the builder
 * kept in the shared BundleState.
 */
#include "engine/bundle/bundle.h"

#include <array>
#include <fstream>
#include <set>

#include "engine/core/bounded_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'S', 'K', 'R', 'Z', 'B', 'N', 'D', 'L'};
// The loader accepts this value alone, so raise it whenever the layout changes.
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxEntries = 4096;

void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads little-endian values from a string and returns false instead of running past the end. It
// keeps only a reference, so the string must outlive it. A failed read leaves the position where
// it was, and the position never exceeds the size.
class Reader {
  public:
    explicit Reader(const std::string& b) : b_(b) {}
    bool U8(uint8_t& v) {
        if (pos_ + 1 > b_.size()) return false;
        v = static_cast<uint8_t>(b_[pos_++]);
        return true;
    }
    bool U16(uint16_t& v) {
        if (pos_ + 2 > b_.size()) return false;
        // The inner casts matter where char is signed: a byte such as 0xFF would otherwise become
        // -1 and set all the upper bits.
        v = static_cast<uint16_t>(static_cast<uint8_t>(b_[pos_]) | static_cast<uint8_t>(b_[pos_ + 1]) << 8);
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (pos_ + 4 > b_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Bytes(size_t n, std::string& out) {
        // Subtracting instead of adding keeps a huge n from wrapping around. The test also runs
        // before the copy, so a false size in a file cannot cause a large allocation.
        if (n > b_.size() - pos_) return false;
        out.assign(b_, pos_, n);
        pos_ += n;
        return true;
    }
    size_t remaining() const { return b_.size() - pos_; }

  private:
    const std::string& b_;
    size_t pos_ = 0;
};

// Shared by the whole program: the builder used by registered scenes, and the bundles kept alive
// through KeepOpen.
struct BundleState {
    AssetBundle::SceneBuilder builder;
    std::vector<std::shared_ptr<AssetBundle>> open;
};
BundleState& State() {
    // Created on first use, so it is ready even if called while other static objects are being set
    // up.
    static BundleState s;
    return s;
}

}  // namespace

// The table holds the result of eight shift steps for each byte value, so the loop over the data
// handles one byte per step. Starting from all ones makes leading zero bytes count. Empty data
// gives 0, since the start value and the final inversion cancel out.
uint32_t Crc32(const std::string& data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : data) c = table[(c ^ ch) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Sizes are narrowed to their stored widths without a check here; Write tests them beforehand. One
// entry with a 7-byte name and 100 bytes of data takes 16 + 18 + 100 = 134 bytes.
std::string AssetBundle::Serialize(const std::vector<BundleEntry>& entries) {
    std::string out(kMagic, sizeof kMagic);
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) {
        PutU16(out, static_cast<uint16_t>(e.name.size()));
        out += e.name;
        out.push_back(static_cast<char>(e.kind));
        PutU32(out, static_cast<uint32_t>(e.data.size()));
        PutU32(out, Crc32(e.data));
    }
    for (const auto& e : entries) out += e.data;
    return out;
}

bool AssetBundle::Write(const std::filesystem::path& path, const std::vector<BundleEntry>& entries,
                        std::string& error) {
    for (const auto& e : entries) {
        // The name length is stored in 16 bits and the data size in 32. Larger values would be cut
        // off and spoil the offsets of what follows. LoadFromMemory refuses empty names.
        if (e.name.empty() || e.name.size() > 0xFFFF || e.data.size() > 0xFFFFFFFFu) {
            error = "bundle entry '" + e.name + "' has a bad name or size";
            return false;
        }
    }
    // Written beside the target and renamed at the end, so a failed write does not damage an
    // existing bundle. The inner block closes the file before the rename.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + tmp.string();
            return false;
        }
        std::string bytes = Serialize(entries);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot move the bundle into place: " + ec.message();
        return false;
    }
    return true;
}

// Returns either a complete bundle or null with a reason; entries read before a failure are
// dropped. A count of zero is valid and gives an empty bundle.
std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(const std::string& bytes, std::string& error) {
    Reader r(bytes);
    std::string magic;
    if (!r.Bytes(sizeof kMagic, magic) || magic != std::string(kMagic, sizeof kMagic)) {
        error = "not an asset bundle";
        return nullptr;
    }
    uint32_t version = 0, count = 0;
    if (!r.U32(version) || version != kVersion) {
        error = "unsupported bundle version";
        return nullptr;
    }
    if (!r.U32(count) || count > kMaxEntries) {
        error = "bad entry count";
        return nullptr;
    }
    struct Header {
        std::string name;
        uint8_t kind;
        uint32_t size, crc;
    };
    // All headers stand before the first data byte, so they are collected here and the data is
    // read in a second pass.
    std::vector<Header> headers;
    std::set<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        Header h;
        uint16_t len = 0;
        if (!r.U16(len) || len == 0 || !r.Bytes(len, h.name) || !r.U8(h.kind) || !r.U32(h.size) ||
            !r.U32(h.crc)) {
            error = "truncated entry table";
            return nullptr;
        }
        // Must be tested while the kind is still a plain number, before the second pass casts it
        // to the enum.
        if (h.kind != static_cast<uint8_t>(BundleEntryKind::Scene) &&
            h.kind != static_cast<uint8_t>(BundleEntryKind::Text)) {
            error = "entry '" + h.name + "' has an unknown kind";
            return nullptr;
        }
        // Find returns the first match and scenes are registered by name, so a second entry of the
        // same name could not be told apart.
        if (!names.insert(h.name).second) {
            error = "two entries are named '" + h.name + "'";
            return nullptr;
        }
        headers.push_back(std::move(h));
    }
    auto bundle = std::make_shared<AssetBundle>();
    for (const Header& h : headers) {
        BundleEntry e;
        e.name = h.name;
        e.kind = static_cast<BundleEntryKind>(h.kind);
        if (!r.Bytes(h.size, e.data)) {
            error = "entry '" + h.name + "' is truncated";
            return nullptr;
        }
        if (Crc32(e.data) != h.crc) {
            error = "entry '" + h.name + "' is damaged (checksum mismatch)";
            return nullptr;
        }
        bundle->entries_.push_back(std::move(e));
    }
    // The sizes in the table must account for the file down to its last byte.
    if (r.remaining() != 0) {
        error = "trailing bytes after the last entry";
        return nullptr;
    }
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path,
                                                       std::string& error) {
    auto bytes = ReadFileBounded(path, kMaxBundleBytes, error);
    if (!bytes) return nullptr;
    auto b = LoadFromMemory(*bytes, error);
    // Only parse errors get the path put in front; an error from ReadFileBounded is passed on as
    // it is.
    if (!b) error = path.string() + ": " + error;
    return b;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.kind == BundleEntryKind::Scene) out.push_back(e.name);
    return out;
}

// The pointer leads into this bundle's entries, so do not keep it longer than the bundle.
const BundleEntry* AssetBundle::Find(const std::string& name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

void AssetBundle::SetSceneBuilder(SceneBuilder builder) {
    State().builder = std::move(builder);
}

void AssetBundle::RegisterScenes() {
    for (const auto& e : entries_) {
        if (e.kind != BundleEntryKind::Scene) continue;
        // The lambda captures these copies, not the entry, so a registered scene still works after
        // the bundle itself is gone.
        std::string name = e.name, data = e.data;
        Engine::Get().RegisterSceneSource(name, [name, data](Scene& scene) {
            // Looked up when the scene is built, not when it is registered. SetSceneBuilder may
            // therefore be called after RegisterScenes, and a replaced builder also serves scenes
            // registered earlier.
            auto& builder = State().builder;
            if (!builder) {
                LogError("bundle scene '" + name + "': the game has no builder for bundled scenes");
                return false;
            }
            return builder(name, data, scene);
        });
    }
}

void AssetBundle::KeepOpen(std::shared_ptr<AssetBundle> bundle) {
    if (bundle) State().open.push_back(std::move(bundle));
}

// Gives up only the references held here. A bundle that someone else still shares lives on, and
// scenes already registered are not withdrawn.
void AssetBundle::UnloadAll() {
    State().open.clear();
}

}  // namespace engine
