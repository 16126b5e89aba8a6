#include "platform/engine/fonts.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <tuple>

#include "host/fontconfig_setup.h"
#include "host/text.h"
#include "platform/engine/live_objects.h"
#include "platform/engine/rasterize.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace engine {
namespace {

// 12 points at 300 dots per inch, for a font that asks for no size.
constexpr double kDefaultEm = 50.0;
constexpr double kMaxEm = 4000.0;
// Glyph positions stay where the 28.4 fixed point of paths can still follow them.
constexpr LONGLONG kMaxPosition = 0x3FFFFFF;

std::atomic<ULONG> nextFontUniq{1};
cairo_user_data_key_t faceKey;

// A glyph handle of a text run carries its face's slot above the glyph index: slot 0, the font's own
// face, leaves the handle the plain glyph index its glyph set lists.
constexpr int kSlotShift = 16;
constexpr size_t kLastSlot = 0xFFFE;
// The low half of a surrogate pair (its glyph sits on the high half) and ignorable characters: no mark.
constexpr HGLYPH kNoGlyph = 0xFFFFFFFF;

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    host::InitFontconfig();
    return lib;
  }();
  return library;
}

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

// What fontconfig is asked for: the family (sans-serif when the font names none), weight and slant.
struct FaceKey {
  std::string family;
  int weight = FW_NORMAL;
  bool italic = false;
  bool operator<(const FaceKey& other) const {
    return std::tie(family, weight, italic) < std::tie(other.family, other.weight, other.italic);
  }
};

FaceKey KeyOf(const LOGFONTW& lf) {
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  FaceKey key;
  key.family = n > 0 ? host::Utf8(std::u16string_view(lf.lfFaceName, n)) : std::string("sans-serif");
  key.weight = lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : FW_NORMAL;
  key.italic = lf.lfItalic != 0;
  return key;
}

// What fontconfig is asked for the key, with its configured substitutions (the fallback order among them).
FcPattern* PatternFor(const FaceKey& key) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(key.family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(key.weight));
  FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

bool FileOf(FcPattern* font, std::string* file, int* index) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  *file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(font, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
  return true;
}

// The file and face index fontconfig picks for the logical font.
bool MatchFont(const FaceKey& key, std::string* file, int* index) {
  FcPattern* pattern = PatternFor(key);
  if (pattern == nullptr) return false;
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  const bool ok = FileOf(match, file, index);
  FcPatternDestroy(match);
  return ok;
}

// A face opened once per font file and kept for the life of the process: the match and the opening cost
// far more than the text drawn with them. Every size shares it, so nothing here sets the face's size:
// advances are scaled by hand and cairo sizes the face itself whenever it draws.
struct LoadedFace {
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;  // holds the face; this table keeps one reference for good
};

// Under FontLock. Null when the file cannot be opened (tried again next time).
const LoadedFace* OpenFace(FT_Library lib, const std::string& file, int index) {
  static auto* faces = new std::map<std::pair<std::string, int>, LoadedFace>;
  if (const auto found = faces->find({file, index}); found != faces->end()) return &found->second;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), index, &face) != 0 || face == nullptr) return nullptr;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  LoadedFace loaded;
  loaded.face = face;
  loaded.cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
  // cairo may keep the face in its caches after we let go; it closes the FreeType face last.
  if (cairo_font_face_set_user_data(loaded.cairoFace, &faceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(loaded.cairoFace);
    FT_Done_Face(face);
    return nullptr;
  }
  return &faces->emplace(std::make_pair(file, index), loaded).first->second;
}

// Characters that only steer their neighbours (joiners, variation selectors, direction marks): when no
// face has them they take no room and leave no mark, rather than drawing a box.
bool Ignorable(char32_t c) {
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

}  // namespace

// The faces of one family, weight and slant: the one fontconfig matches, then, in fontconfig's fallback
// order, those that characters missing from it were found in. Kept for the life of the process.
struct FaceFamily {
  FaceKey key;
  std::vector<const LoadedFace*> slots;  // [0] the matched face
  FcFontSet* fallbacks = nullptr;        // asked for when a character first needs it
  bool fallbacksAsked = false;
  std::map<char32_t, int> slotOf;  // characters missing from the matched face: their slot, -1 for none
};

namespace {

// Under FontLock. Null when no font can be loaded for the key (asked again next time).
FaceFamily* FamilyFor(FT_Library lib, const FaceKey& key) {
  static auto* families = new std::map<FaceKey, FaceFamily>;
  if (const auto found = families->find(key); found != families->end()) return &found->second;
  std::string file;
  int index = 0;
  if (!MatchFont(key, &file, &index)) return nullptr;
  const LoadedFace* face = OpenFace(lib, file, index);
  if (face == nullptr) return nullptr;
  FaceFamily family;
  family.key = key;
  family.slots.push_back(face);
  return &families->emplace(key, std::move(family)).first->second;
}

// Under FontLock. The slot of the first face, in fallback order, that draws c; -1 when none does. Only
// outline faces count: the engine draws glyphs as coverage in the text's one colour, as the printer's
// panels take them, so colour bitmap faces (emoji pictures) have nothing to give.
int SlotFor(FaceFamily* family, char32_t c) {
  if (FT_Get_Char_Index(family->slots[0]->face, c) != 0) return 0;
  if (const auto found = family->slotOf.find(c); found != family->slotOf.end()) return found->second;
  if (!family->fallbacksAsked) {
    family->fallbacksAsked = true;
    if (FcPattern* pattern = PatternFor(family->key)) {
      FcResult result = FcResultNoMatch;
      family->fallbacks = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
      FcPatternDestroy(pattern);
    }
  }
  int slot = -1;
  for (int i = 0; family->fallbacks != nullptr && i < family->fallbacks->nfont && slot < 0; ++i) {
    FcPattern* font = family->fallbacks->fonts[i];
    FcBool outline = FcFalse;
    FcCharSet* chars = nullptr;
    std::string file;
    int index = 0;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c)) continue;
    if (!FileOf(font, &file, &index)) continue;
    const LoadedFace* face = OpenFace(Library(), file, index);
    if (face == nullptr || FT_Get_Char_Index(face->face, c) == 0) continue;
    const auto known = std::find(family->slots.begin(), family->slots.end(), face);
    if (known == family->slots.end() && family->slots.size() > kLastSlot) break;
    slot = static_cast<int>(known - family->slots.begin());
    if (known == family->slots.end()) family->slots.push_back(face);
  }
  family->slotOf.emplace(c, slot);
  return slot;
}

void SetTextOptions(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

}  // namespace

std::mutex& FontLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

Font* NewFont(const LOGFONTW& logfont) {
  std::lock_guard<std::mutex> guard(FontLock());
  FT_Library lib = Library();
  FaceFamily* family = lib != nullptr ? FamilyFor(lib, KeyOf(logfont)) : nullptr;
  if (family == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const LoadedFace* loaded = family->slots[0];
  FT_Face face = loaded->face;

  double em = kDefaultEm;
  if (logfont.lfHeight < 0) {
    em = -static_cast<double>(logfont.lfHeight);
  } else if (logfont.lfHeight > 0) {
    // A positive height is the cell (ascent plus descent); the em is the part of it the design allots.
    double cell = static_cast<double>(face->ascender - face->descender);
    em = cell > 0 ? logfont.lfHeight * face->units_per_EM / cell : logfont.lfHeight;
  }
  em = std::clamp(em, 1.0, kMaxEm);

  auto* f = new (std::nothrow) Font{};
  if (f == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  f->logfont = logfont;
  f->face = face;
  f->family = family;
  f->em = em;
  double scale = face->units_per_EM > 0 ? em / face->units_per_EM : 1.0;
  f->ascent = static_cast<LONG>(std::ceil(face->ascender * scale));
  f->descent = static_cast<LONG>(std::ceil(-face->descender * scale));
  f->cairoFace = cairo_font_face_reference(loaded->cairoFace);

  f->obj.iUniq = nextFontUniq++;
  f->obj.iFace = 1;
  f->obj.cxMax = static_cast<ULONG>(std::ceil(face->max_advance_width * scale));
  f->obj.flFontType = FO_TYPE_TRUETYPE | FO_NOGRAY16;
  f->obj.iTTUniq = reinterpret_cast<ULONG_PTR>(f);
  f->obj.sizLogResPpi = SIZE{300, 300};
  f->obj.ulStyleSize = 0;
  MarkLive(f, Kind::kFont);
  return f;
}

void FreeFont(Font* font) {
  if (font == nullptr) return;
  MarkDead(font);
  std::lock_guard<std::mutex> guard(FontLock());
  cairo_font_face_destroy(font->cairoFace);
  delete font;
}

Font* FindFont(FONTOBJ* pfo) { return Find<Font>(pfo, Kind::kFont); }

FD_GLYPHSET* GlyphSetOf(Font* font) {
  std::lock_guard<std::mutex> guard(FontLock());
  if (font->glyphset.empty()) {
    // Printable characters of the Basic Multilingual Plane, in runs of consecutive characters.
    struct Entry {
      WCHAR ch;
      HGLYPH glyph;
    };
    std::vector<Entry> entries;
    FT_UInt glyph = 0;
    FT_ULong ch = FT_Get_First_Char(font->face, &glyph);
    while (glyph != 0) {
      if (ch >= 0x20 && ch <= 0xFFFF) entries.push_back(Entry{static_cast<WCHAR>(ch), glyph});
      ch = FT_Get_Next_Char(font->face, ch, &glyph);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.ch < b.ch; });
    std::vector<std::pair<size_t, size_t>> runs;  // first entry, length
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!runs.empty() && runs.back().second < 0xFFFF &&
          entries[runs.back().first + runs.back().second - 1].ch + 1 == entries[i].ch) {
        ++runs.back().second;
      } else {
        runs.emplace_back(i, 1);
      }
    }
    size_t header = offsetof(FD_GLYPHSET, awcrun) + std::max<size_t>(runs.size(), 1) * sizeof(WCRUN);
    size_t bytes = header + entries.size() * sizeof(HGLYPH);
    font->glyphset.assign((bytes + 7) / 8, 0);
    auto* base = reinterpret_cast<BYTE*>(font->glyphset.data());
    auto* set = reinterpret_cast<FD_GLYPHSET*>(base);
    set->cjThis = static_cast<ULONG>(bytes);
    set->flAccel = GS_16BIT_HANDLES;
    set->cGlyphsSupported = static_cast<ULONG>(entries.size());
    set->cRuns = static_cast<ULONG>(runs.size());
    auto* wcruns = reinterpret_cast<WCRUN*>(base + offsetof(FD_GLYPHSET, awcrun));
    auto* handles = reinterpret_cast<HGLYPH*>(base + header);
    for (size_t r = 0; r < runs.size(); ++r) {
      wcruns[r].wcLow = entries[runs[r].first].ch;
      wcruns[r].cGlyphs = static_cast<USHORT>(runs[r].second);
      wcruns[r].phg = handles;
      for (size_t k = 0; k < runs[r].second; ++k) *handles++ = entries[runs[r].first + k].glyph;
    }
  }
  return reinterpret_cast<FD_GLYPHSET*>(font->glyphset.data());
}

static HGLYPH GlyphOfLocked(Font* font, WCHAR ch) { return FT_Get_Char_Index(font->face, ch); }

// Under FontLock: the handle that draws c, from the font's own face or the first fallback face that has
// it; the own face's missing-glyph box when no face has it.
static HGLYPH HandleOfLocked(Font* font, char32_t c) {
  const int slot = SlotFor(font->family, c);
  if (slot < 0) return Ignorable(c) ? kNoGlyph : 0;
  const HGLYPH glyph = FT_Get_Char_Index(font->family->slots[slot]->face, c);
  return static_cast<HGLYPH>(slot) << kSlotShift | glyph;
}

// Under FontLock: one handle per UTF-16 unit, a surrogate pair's glyph on its first unit.
static void HandlesOfLocked(Font* font, const WCHAR* text, ULONG count, bool glyphIndices, std::vector<HGLYPH>* out) {
  out->resize(count);
  for (ULONG i = 0; i < count; ++i) {
    if (glyphIndices) {
      (*out)[i] = text[i];
      continue;
    }
    char32_t c = text[i];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    (*out)[i] = HandleOfLocked(font, c);
    if (pair) (*out)[++i] = kNoGlyph;
  }
}

static FT_Face FaceOfLocked(Font* font, HGLYPH handle) {
  const size_t slot = handle >> kSlotShift;
  return slot < font->family->slots.size() ? font->family->slots[slot]->face : nullptr;
}

static LONG AdvanceOfLocked(Font* font, HGLYPH handle) {
  // Design units, scaled here: cairo resizes the shared face whenever it draws with it.
  FT_Face face = handle == kNoGlyph ? nullptr : FaceOfLocked(font, handle);
  if (face == nullptr || face->units_per_EM == 0) return 0;
  if (FT_Load_Glyph(face, handle & 0xFFFF, FT_LOAD_NO_SCALE) != 0) return 0;
  return static_cast<LONG>(std::lround(face->glyph->advance.x * font->em / face->units_per_EM));
}

HGLYPH GlyphOf(Font* font, WCHAR ch) {
  std::lock_guard<std::mutex> guard(FontLock());
  return GlyphOfLocked(font, ch);
}

LONG AdvanceOf(Font* font, HGLYPH glyph) {
  std::lock_guard<std::mutex> guard(FontLock());
  return AdvanceOfLocked(font, glyph);
}

LONG RunWidth(Font* font, const WCHAR* text, ULONG count, bool glyphIndices, const INT* dx) {
  std::lock_guard<std::mutex> guard(FontLock());
  std::vector<HGLYPH> handles;
  if (dx == nullptr) HandlesOfLocked(font, text, count, glyphIndices, &handles);
  LONGLONG width = 0;
  for (ULONG i = 0; i < count; ++i) {
    width += dx != nullptr ? dx[i] : AdvanceOfLocked(font, handles[i]);
    width = std::clamp<LONGLONG>(width, -kMaxPosition, kMaxPosition);
  }
  return static_cast<LONG>(width);
}

std::u32string CharactersWithoutFont(Font* font, const WCHAR* text, ULONG count) {
  std::lock_guard<std::mutex> guard(FontLock());
  std::vector<HGLYPH> handles;
  HandlesOfLocked(font, text, count, false, &handles);
  std::u32string missing;
  for (ULONG i = 0; i < count; ++i) {
    if (handles[i] != 0) continue;
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    if (c >= 0x20 && missing.find(c) == std::u32string::npos) missing.push_back(c);
  }
  return missing;
}

Text* NewText(Font* font, const WCHAR* text, ULONG count, POINTL origin, bool glyphIndices, const INT* dx) {
  if (font == nullptr || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* t = new (std::nothrow) Text{};
  if (t == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  t->chars.assign(text, text + count);
  t->glyphs.resize(count);
  LONG x = origin.x;
  {
    std::lock_guard<std::mutex> guard(FontLock());
    std::vector<HGLYPH> handles;
    HandlesOfLocked(font, text, count, glyphIndices, &handles);
    for (ULONG i = 0; i < count; ++i) {
      GLYPHPOS& g = t->glyphs[i];
      g.hg = handles[i];
      g.pgdf = nullptr;
      g.ptl = POINTL{x, origin.y};
      LONGLONG next = static_cast<LONGLONG>(x) + (dx != nullptr ? dx[i] : AdvanceOfLocked(font, g.hg));
      x = static_cast<LONG>(std::clamp<LONGLONG>(next, -kMaxPosition, kMaxPosition));
    }
  }
  STROBJ& s = t->obj;
  s.cGlyphs = count;
  s.flAccel = SO_HORIZONTAL | (dx == nullptr ? SO_FLAG_DEFAULT_PLACEMENT : 0) |
              (glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0);
  s.ulCharInc = 0;
  s.rclBkGround = RECTL{std::min(origin.x, x), origin.y - font->ascent, std::max(origin.x, x), origin.y + font->descent};
  s.pgp = t->glyphs.data();
  s.pwszOrg = t->chars.data();
  MarkLive(t, Kind::kText);
  return t;
}

void FreeText(Text* text) {
  if (text == nullptr) return;
  MarkDead(text);
  delete text;
}

Text* FindText(STROBJ* pstro) { return Find<Text>(pstro, Kind::kText); }

void TextEnumStart(STROBJ* pstro) {
  if (Text* t = FindText(pstro)) t->enumerated = false;
}

BOOL TextEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  if (pc != nullptr) *pc = 0;
  if (ppgpos != nullptr) *ppgpos = nullptr;
  if (pstro == nullptr || pc == nullptr || ppgpos == nullptr) return FALSE;
  Text* t = FindText(pstro);
  if (t == nullptr) {
    // A run someone else built: its glyph array is all there is.
    *pc = pstro->cGlyphs;
    *ppgpos = pstro->pgp;
    return FALSE;
  }
  // The whole run comes in one batch; FALSE says no batch follows it.
  if (!t->enumerated) {
    *pc = static_cast<ULONG>(t->glyphs.size());
    *ppgpos = t->glyphs.data();
    t->enumerated = true;
  }
  return FALSE;
}

bool GlyphCoverage(Font* font, const STROBJ& text, const RECTL& limit, Coverage* out) {
  std::lock_guard<std::mutex> guard(FontLock());
  // Per face slot, the glyphs it draws.
  std::map<size_t, std::vector<cairo_glyph_t>> bySlot;
  // Glyphs that cannot reach the box are left out: far-off positions would overflow cairo's fixed point.
  double reach = 2.0 * font->em;
  for (ULONG i = 0; i < text.cGlyphs && text.pgp != nullptr; ++i) {
    const GLYPHPOS& g = text.pgp[i];
    if (g.hg == kNoGlyph || (g.hg >> kSlotShift) >= font->family->slots.size()) continue;
    if (g.ptl.x < limit.left - reach || g.ptl.x > limit.right + reach || g.ptl.y < limit.top - reach ||
        g.ptl.y > limit.bottom + reach) {
      continue;
    }
    bySlot[g.hg >> kSlotShift].push_back(
        cairo_glyph_t{g.hg & 0xFFFF, static_cast<double>(g.ptl.x), static_cast<double>(g.ptl.y)});
  }
  return CoverageOf(
      limit,
      [&](cairo_t* cr) {
        SetTextOptions(cr);
        for (const auto& [slot, glyphs] : bySlot) {
          cairo_set_font_face(cr, font->family->slots[slot]->cairoFace);
          cairo_set_font_size(cr, font->em);
          cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        }
      },
      out);
}

}  // namespace engine
