/*
 * A printer driver that records what the engine asks of it and then lets the engine do the
 * drawing. DrvEnableDriver hands out a table of functions. The device functions build and take
 * down a Device with its surface, and the drawing hooks copy their arguments into a HookRecord
 * before passing the call to the matching Eng function. Everything is kept in one shared State,
 * which TestDriverState exposes so that tests can set options beforehand and read the results
 * afterwards. Size, format and hooks are read while the device and surface are enabled, so they
 * must be set before that.
 */
#include "tests/engine/test_driver.h"

#include <cstring>

#include "win/ddi.h"
#include "win/spooler.h"

namespace testdriver {
namespace {

// One instance for the whole library, shared by all devices. The code here adds to sequence and
// calls without clearing them, so entries from several DCs follow each other.
State state;

// The object behind the DHPDEV given to the engine. EnablePDEV allocates it and DisablePDEV
// deletes it.
struct Device {
  HDEV hdev = nullptr;
  HANDLE printer = nullptr;
  HSURF surface = nullptr;
};

void Note(ULONG index) { state.sequence.push_back(index); }

// Copies the clip into the record, since the engine's object is good for the duration of the call.
// A null clip leaves the defaults, and a trivial one yields its bounds but no rectangles.
void TakeClip(HookRecord* r, CLIPOBJ* pco) {
  if (pco == nullptr) return;
  r->clipComplexity = pco->iDComplexity;
  r->clipBounds = pco->rclBounds;
  if (pco->iDComplexity == DC_TRIVIAL) return;
  CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  // The layout must match what CLIPOBJ_bEnum fills in: a count followed by the rectangles. Four
  // fit at a time, so a clip of ten takes at least three rounds.
  struct {
    ULONG c;
    RECTL rects[4];
  } batch;
  BOOL more = TRUE;
  while (more) {
    // The result tells whether more follow, not whether this batch is filled, so the last batch is
    // copied too before the loop ends.
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c; ++i) r->clipRects.push_back(batch.rects[i]);
  }
}

void TakePath(HookRecord* r, PATHOBJ* ppo) {
  if (ppo == nullptr) return;
  r->pathFlags = ppo->fl;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA data;
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(ppo, &data);
    // An empty piece is skipped, but the loop condition is still tested, so an empty last piece
    // ends the loop.
    if (data.count == 0) continue;
    PathPiece piece;
    piece.flags = data.flags;
    // The points belong to the engine's path, so they are copied to outlive the call.
    piece.points.assign(data.pptfx, data.pptfx + data.count);
    r->path.push_back(piece);
  }
}

void TakeSource(HookRecord* r, SURFOBJ* src, XLATEOBJ* pxlo) {
  if (src != nullptr) {
    r->sourceFormat = src->iBitmapFormat;
    r->sourceSize = src->sizlBitmap;
  }
  // Just translations backed by a table are recorded, by asking for the result of each index in
  // turn.
  if (pxlo != nullptr && (pxlo->flXlate & XO_TABLE) != 0) {
    for (ULONG i = 0; i < pxlo->cEntries; ++i) r->xlate.push_back(XLATEOBJ_iXlate(pxlo, i));
  }
}

// A missing brush gets its own value, so the hooks need no null checks. A pattern brush gives
// 0xFFFFFFFF, its mark for having no solid colour.
ULONG Color(BRUSHOBJ* pbo) { return pbo != nullptr ? pbo->iSolidColor : kNoBrush; }

// Logs the call twice: its index in sequence, which also holds the device and page calls, and a
// fresh record in calls. The reference points into state.calls, so the hook fills the stored
// record directly.
HookRecord& Record(ULONG index) {
  Note(index);
  state.calls.push_back(HookRecord{});
  state.calls.back().index = index;
  return state.calls.back();
}

DHPDEV APIENTRY EnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                           ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver) {
  Note(INDEX_DrvEnablePDEV);
  state.printer = hDriver;
  state.devmode.clear();
  if (pdm != nullptr) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(pdm);
    // The length comes from the record itself: the public part plus the driver's private bytes
    // straight after it.
    state.devmode.assign(bytes, bytes + pdm->dmSize + pdm->dmDriverExtra);
  }
  state.deviceName = pwszDeviceName != nullptr ? pwszDeviceName : u"";
  GDIINFO caps{};
  caps.ulVersion = 0x5001;
  caps.ulTechnology = DT_RASPRINTER;
  caps.ulHorzRes = static_cast<ULONG>(state.size.cx);
  caps.ulVertRes = static_cast<ULONG>(state.size.cy);
  caps.ulLogPixelsX = caps.ulLogPixelsY = 300;
  caps.cBitsPixel = state.format == BMF_1BPP ? 1 : 24;
  caps.cPlanes = 1;
  caps.szlPhysSize = state.size;
  // Copies no more than the engine's buffer holds, so a caller with a smaller structure gets the
  // leading fields and no overrun.
  std::memcpy(pdevcaps, &caps, std::min<size_t>(cjCaps, sizeof caps));
  DEVINFO info{};
  info.flGraphicsCaps = GCAPS_HALFTONE;
  info.iDitherFormat = state.format;
  std::memcpy(pdi, &info, std::min<size_t>(cjDevInfo, sizeof info));
  // The driver offers no hatch patterns of its own, so each slot the engine provides is set to
  // null.
  for (ULONG i = 0; phsurfPatterns != nullptr && i < cPat; ++i) phsurfPatterns[i] = nullptr;
  auto* d = new Device;
  d->hdev = hdev;
  d->printer = hDriver;
  return reinterpret_cast<DHPDEV>(d);
}

// Stores the engine's handle for the finished device; EnableSurface needs it to associate the
// surface.
void APIENTRY CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Note(INDEX_DrvCompletePDEV);
  reinterpret_cast<Device*>(dhpdev)->hdev = hdev;
}

void APIENTRY DisablePDEV(DHPDEV dhpdev) {
  Note(INDEX_DrvDisablePDEV);
  delete reinterpret_cast<Device*>(dhpdev);
}

HSURF APIENTRY EnableSurface(DHPDEV dhpdev) {
  Note(INDEX_DrvEnableSurface);
  auto* d = reinterpret_cast<Device*>(dhpdev);
  HBITMAP bm = EngCreateBitmap(state.size, 0, state.format, BMF_TOPDOWN, nullptr);
  if (bm == nullptr) return nullptr;
  d->surface = reinterpret_cast<HSURF>(bm);
  // Ties the surface to the device and tells the engine which drawing calls to send to this
  // driver. A call whose hook bit is not set leaves no record.
  EngAssociateSurface(d->surface, d->hdev, state.hooks);
  // Start white, as a page would.
  SURFOBJ* so = EngLockSurface(d->surface);
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
    // The row start follows the signed row step, while the byte count needs its absolute value.
    // All bits set is white in both the 24-bit and the 1-bit format.
    std::memset(static_cast<BYTE*>(so->pvScan0) + y * so->lDelta, 0xFF, static_cast<size_t>(std::abs(so->lDelta)));
  }
  EngUnlockSurface(so);
  state.surface = d->surface;
  return d->surface;
}

// Must run before DisablePDEV, since it still reads the Device that call deletes.
void APIENTRY DisableSurface(DHPDEV dhpdev) {
  Note(INDEX_DrvDisableSurface);
  auto* d = reinterpret_cast<Device*>(dhpdev);
  EngDeleteSurface(d->surface);
  d->surface = nullptr;
  state.surface = nullptr;
}

BOOL APIENTRY StartDoc(SURFOBJ*, LPWSTR pwszDocName, DWORD dwJobId) {
  Note(INDEX_DrvStartDoc);
  state.docName = pwszDocName != nullptr ? pwszDocName : u"";
  state.jobId = dwJobId;
  // Page numbers restart with each document; StartPage counts up from here, so the first page is
  // 1.
  state.pages = 0;
  return TRUE;
}

BOOL APIENTRY StartPage(SURFOBJ*) {
  Note(INDEX_DrvStartPage);
  // A refused page appears in the sequence but does not raise the page count.
  if (state.refuseStartPage) return FALSE;
  ++state.pages;
  return TRUE;
}

BOOL APIENTRY SendPage(SURFOBJ* pso) {
  Note(INDEX_DrvSendPage);
  if (state.writePages) {
    std::string text = "page " + std::to_string(state.pages) + "\n";
    DWORD written = 0;
    // The device is found through the surface, which EnableSurface associated with it. A missing
    // device or a failed write makes the page fail.
    auto* d = reinterpret_cast<Device*>(pso->dhpdev);
    if (d == nullptr || !WritePrinter(d->printer, text.data(), static_cast<DWORD>(text.size()), &written)) return FALSE;
  }
  return TRUE;
}

BOOL APIENTRY EndDoc(SURFOBJ*, FLONG fl) {
  Note(INDEX_DrvEndDoc);
  state.endDocFlags = fl;
  return TRUE;
}

// Like the other drawing hooks, it records first and draws afterwards, and it stores the engine's
// result as well as returning it. The log therefore holds the arguments as they arrived, even if
// drawing fails.
BOOL APIENTRY StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* org,
                         LINEATTRS* la, MIX mix) {
  HookRecord& r = Record(INDEX_DrvStrokePath);
  r.brush = Color(pbo);
  r.mix = mix;
  if (la != nullptr) r.lineFlags = la->fl, r.lineWidth = la->elWidth;
  TakeClip(&r, pco);
  TakePath(&r, ppo);
  return r.result = EngStrokePath(pso, ppo, pco, pxo, pbo, org, la, mix);
}

BOOL APIENTRY FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix, FLONG fl) {
  HookRecord& r = Record(INDEX_DrvFillPath);
  // The fill colour goes into brush2, as in StrokeAndFillPath, so a test finds it in the same
  // field for both calls.
  r.brush2 = Color(pbo);
  r.mix = mix;
  TakeClip(&r, pco);
  TakePath(&r, ppo);
  return r.result = EngFillPath(pso, ppo, pco, pbo, org, mix, fl);
}

BOOL APIENTRY StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                LINEATTRS* la, BRUSHOBJ* pboFill, POINTL* org, MIX mix, FLONG fl) {
  HookRecord& r = Record(INDEX_DrvStrokeAndFillPath);
  r.brush = Color(pboStroke);
  r.brush2 = Color(pboFill);
  r.mix = mix;
  if (la != nullptr) r.lineFlags = la->fl, r.lineWidth = la->elWidth;
  TakeClip(&r, pco);
  TakePath(&r, ppo);
  return r.result = EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, la, pboFill, org, mix, fl);
}

BOOL APIENTRY LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
                     MIX mix) {
  HookRecord& r = Record(INDEX_DrvLineTo);
  r.brush = Color(pbo);
  r.mix = mix;
  // The end points are kept in call order, start first, without sorting them.
  r.line[0] = x1, r.line[1] = y1, r.line[2] = x2, r.line[3] = y2;
  TakeClip(&r, pco);
  return r.result = EngLineTo(pso, pco, pbo, x1, y1, x2, y2, bounds, mix);
}

BOOL APIENTRY Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* org, MIX mix) {
  HookRecord& r = Record(INDEX_DrvPaint);
  r.brush = Color(pbo);
  r.mix = mix;
  TakeClip(&r, pco);
  return r.result = EngPaint(pso, pco, pbo, org, mix);
}

BOOL APIENTRY BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                     POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  HookRecord& r = Record(INDEX_DrvBitBlt);
  r.brush = Color(pbo);
  r.rop4 = rop4;
  // Rectangle and points are optional in this call; where one is missing the record keeps its
  // default.
  if (prclTrg != nullptr) r.dest = *prclTrg;
  if (pptlSrc != nullptr) r.sourcePoint = *pptlSrc;
  TakeClip(&r, pco);
  TakeSource(&r, psoSrc, pxlo);
  return r.result = EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL APIENTRY CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                       POINTL* pptlSrc) {
  HookRecord& r = Record(INDEX_DrvCopyBits);
  if (prclDest != nullptr) r.dest = *prclDest;
  if (pptlSrc != nullptr) r.sourcePoint = *pptlSrc;
  TakeClip(&r, pco);
  TakeSource(&r, psoSrc, pxlo);
  // On request, fills the clip area with solid black before the copy. Any part of the clip that
  // the copy does not cover then stays visible as black.
  if (state.paintClipBeforeCopy) {
    BRUSHOBJ black{0, nullptr, 0};
    EngPaint(psoDest, pco, &black, nullptr, 0x0D0D);
  }
  return r.result = EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL APIENTRY StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                         COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                         ULONG iMode) {
  HookRecord& r = Record(INDEX_DrvStretchBlt);
  // Keeps the stretch mode along with both rectangles, so a test can work out the scale the engine
  // asked for.
  r.mode = iMode;
  if (prclDest != nullptr) r.dest = *prclDest;
  if (prclSrc != nullptr) r.source = *prclSrc;
  TakeClip(&r, pco);
  TakeSource(&r, psoSrc, pxlo);
  return r.result =
             EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL APIENTRY TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                      BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  HookRecord& r = Record(INDEX_DrvTextOut);
  r.brush = Color(pboFore);
  r.brush2 = Color(pboOpaque);
  r.mix = mix;
  // Notes whether a background rectangle was passed, not where it lies.
  r.opaque = prclOpaque != nullptr;
  TakeClip(&r, pco);
  r.cGlyphs = pstro->cGlyphs;
  r.flAccel = pstro->flAccel;
  // The characters are optional; when present there is one per glyph, so the glyph count gives the
  // length.
  if (pstro->pwszOrg != nullptr) r.chars.assign(pstro->pwszOrg, pstro->pwszOrg + pstro->cGlyphs);
  STROBJ_vEnumStart(pstro);
  ULONG count = 0;
  GLYPHPOS* glyphs = nullptr;
  BOOL more = TRUE;
  while (more) {
    more = STROBJ_bEnum(pstro, &count, &glyphs);
    for (ULONG i = 0; i < count; ++i) {
      // Handles and positions are added in pairs, so the same index in both lists means the same
      // glyph.
      r.glyphs.push_back(glyphs[i].hg);
      r.positions.push_back(glyphs[i].ptl);
    }
  }
  // Works back from glyph handles to characters by searching the first run of the font's glyph
  // set. With wcLow 0x41, a match at k = 2 gives 0x43. A glyph outside that run is recorded as 0,
  // which keeps the list as long as glyphs.
  if (FD_GLYPHSET* set = FONTOBJ_pfdg(pfo)) {
    const WCRUN& run = set->awcrun[0];
    r.firstRunLow = run.wcLow;
    for (HGLYPH g : r.glyphs) {
      WCHAR ch = 0;
      for (USHORT k = 0; k < run.cGlyphs; ++k) {
        if (run.phg[k] == g) {
          ch = static_cast<WCHAR>(run.wcLow + k);
          break;
        }
      }
      r.charsFromGlyphs.push_back(ch);
    }
  }
  return r.result = EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

// Answers 1 to every support query, whichever escape it asks about, and 0 to any other escape. The
// input bytes are kept as a string of the given length, so zeros inside survive.
ULONG APIENTRY Escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
  HookRecord& r = Record(INDEX_DrvEscape);
  r.escape = iEsc;
  if (pvIn != nullptr) r.escapeInput.assign(static_cast<const char*>(pvIn), cjIn);
  return iEsc == QUERYESCSUPPORT ? 1 : 0;
}

// The engine finds each function by its index, not by its place here. The table is static because
// DrvEnableDriver hands out its address and the engine uses it after that call returns.
DRVFN table[] = {
    {INDEX_DrvEnablePDEV, AsPfn(EnablePDEV)},
    {INDEX_DrvCompletePDEV, AsPfn(CompletePDEV)},
    {INDEX_DrvDisablePDEV, AsPfn(DisablePDEV)},
    {INDEX_DrvEnableSurface, AsPfn(EnableSurface)},
    {INDEX_DrvDisableSurface, AsPfn(DisableSurface)},
    {INDEX_DrvStrokePath, AsPfn(StrokePath)},
    {INDEX_DrvFillPath, AsPfn(FillPath)},
    {INDEX_DrvStrokeAndFillPath, AsPfn(StrokeAndFillPath)},
    {INDEX_DrvLineTo, AsPfn(LineTo)},
    {INDEX_DrvPaint, AsPfn(Paint)},
    {INDEX_DrvBitBlt, AsPfn(BitBlt)},
    {INDEX_DrvCopyBits, AsPfn(CopyBits)},
    {INDEX_DrvStretchBlt, AsPfn(StretchBlt)},
    {INDEX_DrvTextOut, AsPfn(TextOut)},
    {INDEX_DrvEscape, AsPfn(Escape)},
    {INDEX_DrvStartDoc, AsPfn(StartDoc)},
    {INDEX_DrvEndDoc, AsPfn(EndDoc)},
    {INDEX_DrvStartPage, AsPfn(StartPage)},
    {INDEX_DrvSendPage, AsPfn(SendPage)},
};

}  // namespace
}  // namespace testdriver

// The call is noted before its arguments are checked, so refused attempts show up in the sequence
// too. The size check keeps the three assignments within the caller's structure.
CARD_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  testdriver::Note(testdriver::kEnableDriver);
  if (cj < sizeof(DRVENABLEDATA) || pded == nullptr) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  pded->c = sizeof(testdriver::table) / sizeof(testdriver::table[0]);
  pded->pdrvfn = testdriver::table;
  return TRUE;
}

CARD_EXPORT void APIENTRY DrvDisableDriver() { testdriver::Note(testdriver::kDisableDriver); }

// Returns the live state, not a copy: changes made through the pointer affect the next driver
// call. It is valid as long as the library stays loaded.
CARD_EXPORT testdriver::State* TestDriverState() { return &testdriver::state; }
