/*
 * Turns text calls on a device context into one text object, its rectangles, a clip and two
 * brushes, then passes them to the driver's DrvTextOut or, where that is not hooked, to the
 * engine. Drawing, measuring and glyph lookup all start from the font selected into the DC and
 * fail with the last error set when there is none. Drawing moves the reference point to the
 * baseline first, because the background box, underline and strike-out are all placed from the
 * laid-out run.
 */
#include "platform/engine/gdi_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/fonts.h"
#include "platform/engine/gdi_drawing.h"
#include "platform/engine/punts.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

// Lets unique_ptr give the run back on each return path of DrawText, including after the hook has
// used it.
struct TextDeleter {
  void operator()(engine::Text* t) const { engine::FreeText(t); }
};

engine::Font* SelectedFont(const DeviceContext* dc) {
  if (dc->font == nullptr || dc->font->font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return dc->font->font;
}

}  // namespace

BOOL DrawText(DeviceContext* dc, LONG x, LONG y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
              const INT* dx) {
  // A null text is accepted with a count of zero, since such a call can still fill an opaque
  // rectangle.
  if ((text == nullptr && count > 0) || count > kMaxRunLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  engine::Font* font = SelectedFont(dc);
  if (font == nullptr) return FALSE;
  const bool glyphIndices = (options & ETO_GLYPH_INDEX) != 0;

  // With TA_UPDATECP the caller's x and y are ignored and the run starts at the DC's current
  // position.
  if (dc->textAlign & TA_UPDATECP) x = dc->position.x, y = dc->position.y;
  LONG width = engine::RunWidth(font, text, count, glyphIndices, dx);
  // TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24) that of TA_BOTTOM (8), so
  // each serves as the mask for its group and the results must be compared for equality, not
  // tested as bits.
  UINT horizontal = dc->textAlign & TA_CENTER;
  UINT vertical = dc->textAlign & TA_BASELINE;
  POINTL origin{x, y};
  if (horizontal == TA_RIGHT) origin.x -= width;
  if (horizontal == TA_CENTER) origin.x -= width / 2;
  if (vertical == TA_TOP) origin.y += font->ascent;
  if (vertical == TA_BOTTOM) origin.y -= font->descent;
  if (dc->textAlign & TA_UPDATECP) dc->position.x = horizontal == TA_RIGHT ? origin.x : origin.x + width;

  std::unique_ptr<engine::Text, TextDeleter> run(engine::NewText(font, text, count, origin, glyphIndices, dx));
  if (run == nullptr) return FALSE;
  STROBJ* stro = &run->obj;

  RECTL opaqueBox{0, 0, 0, 0};
  RECTL* prclOpaque = nullptr;
  // An explicit ETO_OPAQUE rectangle takes precedence over the background mode, which would fill
  // only the run's own background box.
  if ((options & ETO_OPAQUE) != 0 && rect != nullptr) {
    opaqueBox = engine::Normalized(engine::Rectl(*rect));
    prclOpaque = &opaqueBox;
  } else if (dc->bkMode == OPAQUE && count > 0) {
    opaqueBox = stro->rclBkGround;
    prclOpaque = &opaqueBox;
  }

  // Underline and strike-out as extra rectangles, ended by an empty one.
  RECTL extra[3] = {};
  int extras = 0;
  // A twentieth of the em, but at least one dot: an em of 40 gives 2, an em of 8 rounds to 0 and
  // is raised to 1.
  LONG thickness = std::max<LONG>(1, static_cast<LONG>(std::lround(font->em / 20.0)));
  if (font->logfont.lfUnderline && count > 0) {
    LONG top = origin.y + std::max<LONG>(1, font->descent / 3);
    extra[extras++] = RECTL{stro->rclBkGround.left, top, stro->rclBkGround.right, top + thickness};
  }
  if (font->logfont.lfStrikeOut && count > 0) {
    LONG top = origin.y - font->ascent / 3;
    extra[extras++] = RECTL{stro->rclBkGround.left, top, stro->rclBkGround.right, top + thickness};
  }

  if (count == 0 && prclOpaque == nullptr) return TRUE;
  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return FALSE;
  // One em of margin on each side keeps glyph parts that overhang the background box from being
  // clipped away.
  LONG reach = static_cast<LONG>(std::ceil(font->em));
  RECTL bounds = stro->rclBkGround;
  bounds = RECTL{bounds.left - reach, bounds.top - reach, bounds.right + reach, bounds.bottom + reach};
  if (prclOpaque != nullptr) {
    bounds = RECTL{std::min(bounds.left, opaqueBox.left), std::min(bounds.top, opaqueBox.top),
                   std::max(bounds.right, opaqueBox.right), std::max(bounds.bottom, opaqueBox.bottom)};
  }
  RECTL clipBox{0, 0, 0, 0};
  const RECTL* extraClip = nullptr;
  if ((options & ETO_CLIPPED) != 0 && rect != nullptr) {
    clipBox = engine::Normalized(engine::Rectl(*rect));
    extraClip = &clipBox;
  }
  ClipHolder clip;
  if (!MakeClip(dc, lock.size(), bounds, extraClip, &clip)) return FALSE;
  // No clip object after a successful MakeClip means that nothing is visible, which counts as
  // success.
  if (clip == nullptr) return TRUE;

  BrushHolder fore = SolidBrush(dc->textColor);
  BrushHolder back = SolidBrush(dc->bkColor);
  if (fore == nullptr || back == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  RECTL* prclExtra = extras > 0 ? extra : nullptr;
  // The low byte is the foreground mix and the next byte the background mix; both simply copy.
  MIX mix = R2_COPYPEN | (R2_COPYPEN << 8);
  if (auto hook = FromPfn<PFN_DrvTextOut>(HookedFunction(dc, INDEX_DrvTextOut, HOOK_TEXTOUT))) {
    return hook(lock.get(), stro, &font->obj, &clip->obj, prclExtra, prclOpaque, &fore->obj, &back->obj, nullptr,
                mix);
  }
  return engine::TextOut(lock.get(), stro, &font->obj, &clip->obj, prclExtra, prclOpaque, &fore->obj, &back->obj,
                         mix);
}

// The height is the font's ascent plus descent whatever the text, so an empty string still has a
// line's height.
BOOL TextExtent(DeviceContext* dc, LPCWSTR text, int count, SIZE* size) {
  if (size == nullptr || count < 0 || (text == nullptr && count > 0) || count > static_cast<int>(kMaxRunLength)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  engine::Font* font = SelectedFont(dc);
  if (font == nullptr) return FALSE;
  size->cx = engine::RunWidth(font, text, static_cast<ULONG>(count), false, nullptr);
  size->cy = font->ascent + font->descent;
  return TRUE;
}

DWORD GlyphIndices(DeviceContext* dc, LPCWSTR text, int count, LPWORD glyphs, DWORD flags) {
  if (count < 0 || (count > 0 && (text == nullptr || glyphs == nullptr))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  engine::Font* font = SelectedFont(dc);
  if (font == nullptr) return GDI_ERROR;
  for (int i = 0; i < count; ++i) {
    HGLYPH g = engine::GlyphOf(font, text[i]);
    // Glyph 0 stands for a character the font lacks; it is reported as 0xFFFF only when the caller
    // asked for the mark.
    glyphs[i] = g == 0 && (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : static_cast<WORD>(g);
  }
  return static_cast<DWORD>(count);
}

}  // namespace gdi
