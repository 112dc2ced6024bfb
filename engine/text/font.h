#pragma once
// System fonts through fontconfig and FreeType.
//
// The game ships no font files: it draws with a font of the system that covers Chinese. The search
// prefers WenQuanYi Micro Hei, then any font that declares Chinese coverage, then any font at all.
// Characters the main font lacks (symbols, emoji, rare scripts in nicknames) are looked up in a
// fallback font found for that character; if no font has it, the main font's missing-glyph box
// is drawn, so every string renders as something.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace text {

struct FontFile {
    std::string path;
    int faceIndex = 0;  // face inside a collection (.ttc)
    std::string family;
    bool operator==(const FontFile&) const = default;
};

// The font the game draws with, chosen as described above; nothing when the system has no fonts.
std::optional<FontFile> FindSystemFont();
// A font that has a glyph for `cp`, if fontconfig knows one.
std::optional<FontFile> FindFontFor(char32_t cp);

struct LineMetrics {
    float ascender = 0;    // baseline to top of the line, pixels
    float descender = 0;   // baseline to bottom, pixels (positive)
    float lineHeight = 0;  // baseline to baseline
};

// A glyph as coverage values (0..255), rows top to bottom.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int bearingX = 0;  // pen position to left edge
    int bearingY = 0;  // baseline to top edge (up is positive)
    float advance = 0;
    std::vector<uint8_t> coverage;
};

// A glyph of one face of the set.
struct GlyphId {
    int face = 0;
    uint32_t index = 0;
    bool operator==(const GlyphId&) const = default;
    auto operator<=>(const GlyphId&) const = default;
};

// The main face plus fallback faces loaded on demand. Not thread-safe: the text is drawn on the
// main thread.
class FontSet {
  public:
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Opens the system font (FindSystemFont). Logs and returns null when there is none.
    static std::unique_ptr<FontSet> CreateSystem();
    // Opens a given font file; fallback faces are still looked up through fontconfig.
    static std::unique_ptr<FontSet> Open(const FontFile& file);

    const FontFile& MainFont() const { return files_.front(); }
    // The face and glyph that draw `cp`.
    GlyphId Resolve(char32_t cp);
    // Metrics of the main face at `pixelSize`.
    LineMetrics Metrics(int pixelSize);
    float Advance(GlyphId glyph, int pixelSize);
    // Extra advance between two glyphs of the same face (0 across faces or without kerning data).
    float Kerning(GlyphId left, GlyphId right, int pixelSize);
    GlyphBitmap Render(GlyphId glyph, int pixelSize);

  private:
    struct Library;
    FontSet();
    bool AddFace(const FontFile& file);
    void SetSize(int face, int pixelSize);

    std::unique_ptr<Library> lib_;
    std::vector<FontFile> files_;
    std::vector<void*> faces_;  // FT_Face, kept opaque so callers need no FreeType headers
    std::vector<int> faceSize_;
    std::unordered_map<char32_t, GlyphId> resolved_;
    std::map<std::pair<int, int>, LineMetrics> metrics_;
    std::map<std::tuple<int, uint32_t, int>, float> advances_;
};

}  // namespace text
