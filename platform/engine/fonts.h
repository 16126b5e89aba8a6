// Realised fonts (fontconfig match, FreeType face, cairo face), their glyph sets, and text runs laid
// out in device dots.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/pixels.h"
#include "win/ddi.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

namespace engine {

struct FaceFamily;  // the matched face and the fallback faces of one family, weight and slant

struct Font {
  FONTOBJ obj;  // first: the FONTOBJ leads back to its record
  LOGFONTW logfont{};
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
  FaceFamily* family = nullptr;  // for characters the face lacks
  double em = 0;  // em height in dots
  LONG ascent = 0;
  LONG descent = 0;
  std::vector<std::uint64_t> glyphset;  // the FD_GLYPHSET block, built when first asked for
};

// Every FreeType and cairo text call runs under this lock: a face is not safe for two threads.
std::mutex& FontLock();

Font* NewFont(const LOGFONTW& logfont);  // null with the last error set when no font can be loaded
void FreeFont(Font* font);
Font* FindFont(FONTOBJ* pfo);
FD_GLYPHSET* GlyphSetOf(Font* font);

HGLYPH GlyphOf(Font* font, WCHAR ch);  // 0 when the font's own face has no glyph for it
LONG AdvanceOf(Font* font, HGLYPH glyph);
// The characters of the text (each once, in order) that neither the font's face nor any fallback face
// fontconfig offers for it can draw: they print as the missing-glyph box.
std::u32string CharactersWithoutFont(Font* font, const WCHAR* text, ULONG count);

struct Text {
  STROBJ obj;
  std::vector<GLYPHPOS> glyphs;
  std::u16string chars;
  bool enumerated = false;
};

// A run from origin (the first glyph's origin on the baseline), one glyph per UTF-16 unit: a character
// the font's face lacks takes its glyph from the first fallback face that has it. With glyphIndices the
// text holds glyph indices of the font's face. dx, when given, holds the advance after each unit.
Text* NewText(Font* font, const WCHAR* text, ULONG count, POINTL origin, bool glyphIndices, const INT* dx);
void FreeText(Text* text);
Text* FindText(STROBJ* pstro);
LONG RunWidth(Font* font, const WCHAR* text, ULONG count, bool glyphIndices, const INT* dx);

void TextEnumStart(STROBJ* pstro);
BOOL TextEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);

// The dots the run's glyphs cover inside limit.
bool GlyphCoverage(Font* font, const STROBJ& text, const RECTL& limit, Coverage* out);

}  // namespace engine
