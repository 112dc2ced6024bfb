/*
 * Finds font files through fontconfig, opens them with FreeType and serves glyph ids, metrics,
 * advances, kerning and coverage bitmaps for them. A caller creates a set, turns a character into
 * a GlyphId with Resolve, then passes that id to the measuring and rendering methods. The face
 * number in an id indexes three parallel vectors (file, face, current size), in which face 0 is
 * the main font and fallbacks are appended as characters need them. FreeType keeps the pixel size
 * inside the face, so methods that depend on it go through SetSize first.
 */
#include "engine/text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/log.h"

namespace text {

namespace {

constexpr const char* kPreferredFamily = "WenQuanYi Micro Hei";

// Our own fontconfig configuration, released at exit.
FcConfig* Config() {
    // The static holder loads the configuration on first use and destroys it at exit. The pointer
    // stays null if loading failed, which the two public search functions check before doing
    // anything else.
    struct Holder {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Holder() {
            if (config != nullptr) FcConfigDestroy(config);
        }
    };
    static Holder holder;
    return holder.config;
}

// A pattern without a file path gives nothing, while a missing index or family just keeps its
// default. The strings belong to the pattern, so they are copied into FontFile and the caller may
// destroy the pattern afterwards.
std::optional<FontFile> FileOf(FcPattern* pattern) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return std::nullopt;
    FontFile out;
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch) out.faceIndex = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr)
        out.family = reinterpret_cast<const char*>(family);
    return out;
}

// A font can carry several family names, for instance one per language, so the value index runs
// until fontconfig has no more.
bool HasFamily(FcPattern* pattern, const char* family) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

// Lists the installed fonts, optionally only those that declare `lang`, sorted by file so that the
// choice does not depend on the order fontconfig happens to report them in.
std::vector<FontFile> ListFonts(const char* lang) {
    std::vector<FontFile> out;
    FcPattern* pattern = FcPatternCreate();
    if (lang != nullptr) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
        // The pattern stores its own copy of the language set, so the local one can be destroyed
        // at once.
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_OUTLINE, nullptr);
    FcFontSet* set = FcFontList(Config(), pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            // A font that doesn't state the property counts as an outline font; those that say
            // they are bitmap-only are skipped.
            FcBool outline = FcTrue;
            FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline);
            if (!outline) continue;
            if (auto file = FileOf(set->fonts[i])) out.push_back(*file);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(out.begin(), out.end(), [](const FontFile& a, const FontFile& b) {
        return std::tie(a.path, a.faceIndex) < std::tie(b.path, b.faceIndex);
    });
    return out;
}

// FreeType reports these sizes in 26.6 fixed point, 64 units to the pixel: 832 becomes 13.0 and
// 200 becomes 3.125.
float FromFixed(long v) {
    return static_cast<float>(v) / 64.0f;
}

}  // namespace

std::optional<FontFile> FindSystemFont() {
    if (Config() == nullptr) return std::nullopt;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kPreferredFamily));
    // FcFontMatch expects both substitutions to have been applied to the pattern before it is
    // called.
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(Config(), pattern, &result);
    std::optional<FontFile> found;
    // FcFontMatch returns the closest font even when the requested family isn't installed, so the
    // family is checked before the match is accepted.
    if (match != nullptr && HasFamily(match, kPreferredFamily)) found = FileOf(match);
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (found) return found;

    // The first language with any font decides, and ListFonts sorts its result, so front() is the
    // lowest path and face index.
    for (const char* lang : {"zh-cn", "zh-tw", "zh-hk"}) {
        auto fonts = ListFonts(lang);
        if (!fonts.empty()) return fonts.front();
    }
    auto any = ListFonts(nullptr);
    if (!any.empty()) return any.front();
    return std::nullopt;
}

std::optional<FontFile> FindFontFor(char32_t cp) {
    if (Config() == nullptr) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, cp);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(Config(), pattern, &result);
    std::optional<FontFile> found;
    if (match != nullptr) {
        FcCharSet* matchChars = nullptr;
        // The match is only the nearest candidate and may lack the character, so its own character
        // set has the last word.
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &matchChars) == FcResultMatch &&
            FcCharSetHasChar(matchChars, cp)) {
            found = FileOf(match);
        }
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    return found;
}

// Owns the FreeType library handle, which stays null if initialisation failed.
struct FontSet::Library {
    FT_Library ft = nullptr;
    ~Library() {
        if (ft != nullptr) FT_Done_FreeType(ft);
    }
};

FontSet::FontSet() : lib_(std::make_unique<Library>()) {}

// The faces must go before the library that made them. This body runs before the members are
// destroyed, so lib_ is still alive here.
FontSet::~FontSet() {
    for (void* face : faces_) FT_Done_Face(static_cast<FT_Face>(face));
}

std::unique_ptr<FontSet> FontSet::CreateSystem() {
    auto file = FindSystemFont();
    if (!file) {
        engine::LogError("text: no system font found, text will not be drawn");
        return nullptr;
    }
    return Open(*file);
}

std::unique_ptr<FontSet> FontSet::Open(const FontFile& file) {
    std::unique_ptr<FontSet> set(new FontSet());
    if (FT_Init_FreeType(&set->lib_->ft) != 0) {
        engine::LogError("text: FreeType failed to start");
        return nullptr;
    }
    // The first face added becomes face 0, on which MainFont and Metrics rely; a set without it is
    // never handed out.
    if (!set->AddFace(file)) return nullptr;
    return set;
}

// Appends to the three vectors together so that one index fits them all. A file that can't be
// opened leaves them untouched.
bool FontSet::AddFace(const FontFile& file) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib_->ft, file.path.c_str(), file.faceIndex, &face) != 0) {
        engine::LogWarning("text: cannot open font " + file.path);
        return false;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    files_.push_back(file);
    faces_.push_back(face);
    // 0 marks a face whose size hasn't been set yet, so the first SetSize with a real size takes
    // effect.
    faceSize_.push_back(0);
    return true;
}

// Skips the FreeType call when the face already has this size. The width argument 0 means the same
// as the height.
void FontSet::SetSize(int face, int pixelSize) {
    if (faceSize_[face] == pixelSize) return;
    FT_Set_Pixel_Sizes(static_cast<FT_Face>(faces_[face]), 0, static_cast<FT_UInt>(pixelSize));
    faceSize_[face] = pixelSize;
}

// Tries the loaded faces in the order they were added, then asks fontconfig for a fallback. The
// outcome is cached even when nothing was found, so a missing character costs one search; it then
// stays {0, 0}, the missing-glyph box of the main face.
GlyphId FontSet::Resolve(char32_t cp) {
    if (auto it = resolved_.find(cp); it != resolved_.end()) return it->second;
    GlyphId id{0, 0};
    bool found = false;
    for (size_t f = 0; f < faces_.size() && !found; ++f) {
        FT_UInt index = FT_Get_Char_Index(static_cast<FT_Face>(faces_[f]), cp);
        if (index != 0) {
            id = {static_cast<int>(f), index};
            found = true;
        }
    }
    // Control characters never pull in a fallback font.
    if (!found && cp >= 0x20) {
        if (auto file = FindFontFor(cp)) {
            // Reuses a file that is already loaded. Otherwise known is end(), so face equals
            // files_.size(), exactly the slot AddFace fills: with two faces loaded, face is 2 and
            // the new one lands at index 2.
            auto known = std::find(files_.begin(), files_.end(), *file);
            int face = static_cast<int>(known - files_.begin());
            if (known != files_.end() || AddFace(*file)) {
                FT_UInt index = FT_Get_Char_Index(static_cast<FT_Face>(faces_[face]), cp);
                if (index != 0) id = {face, index};
            }
        }
    }
    resolved_[cp] = id;
    return id;
}

LineMetrics FontSet::Metrics(int pixelSize) {
    auto key = std::make_pair(0, pixelSize);
    if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
    SetSize(0, pixelSize);
    FT_Face face = static_cast<FT_Face>(faces_[0]);
    LineMetrics m;
    // Rounds up to whole pixels and flips the descender, which FreeType gives as negative below
    // the baseline. The line is never shorter than both parts together: an ascender of 832, a
    // descender of -200 and a height of 1000 give 13, 4 and 16, so lineHeight becomes 17.
    m.ascender = std::ceil(FromFixed(face->size->metrics.ascender));
    m.descender = std::ceil(-FromFixed(face->size->metrics.descender));
    m.lineHeight = std::max(std::ceil(FromFixed(face->size->metrics.height)), m.ascender + m.descender);
    metrics_[key] = m;
    return m;
}

float FontSet::Advance(GlyphId glyph, int pixelSize) {
    auto key = std::make_tuple(glyph.face, glyph.index, pixelSize);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    SetSize(glyph.face, pixelSize);
    FT_Face face = static_cast<FT_Face>(faces_[glyph.face]);
    float advance = 0;
    // A glyph that fails to load gets advance 0, and that 0 is cached too.
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT) == 0) advance = FromFixed(face->glyph->advance.x);
    advances_[key] = advance;
    return advance;
}

float FontSet::Kerning(GlyphId left, GlyphId right, int pixelSize) {
    // Glyph indices and kerning tables belong to one face, so a pair across faces has nothing to
    // look up.
    if (left.face != right.face) return 0;
    FT_Face face = static_cast<FT_Face>(faces_[left.face]);
    if (!FT_HAS_KERNING(face)) return 0;
    SetSize(left.face, pixelSize);
    FT_Vector delta{};
    if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return FromFixed(delta.x);
}

GlyphBitmap FontSet::Render(GlyphId glyph, int pixelSize) {
    GlyphBitmap out;
    SetSize(glyph.face, pixelSize);
    FT_Face face = static_cast<FT_Face>(faces_[glyph.face]);
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT) != 0) return out;
    // Read before rendering, so the advance survives when rasterising fails or the pixel format is
    // rejected below.
    out.advance = FromFixed(face->glyph->advance.x);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return out;  // colour bitmap fonts: advance only
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.bearingX = face->glyph->bitmap_left;
    out.bearingY = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's buffer are pitch bytes apart, which can be more than the width, so
        // they are copied one at a time into the tightly packed coverage.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return out;
}

}  // namespace text
