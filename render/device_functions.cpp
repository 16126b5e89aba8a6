// Device records and their surfaces.
#include <algorithm>
#include <cstring>

#include "render/devmode_intake.h"
#include "render/device_caps.h"
#include "render/driver_functions.h"
#include "render/pdev_lifecycle.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace render {

// The drawing calls the engine hands to this driver for both card surfaces; a call without its
// flag here is drawn by the engine itself.
inline constexpr FLONG kHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                                HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS;
static_assert(kHooks == 0x5FB);

// The handle is the record's address, so the signature at each end is compared before the record
// is used. Null or a mismatch gives null, which each caller has to handle.
CardPdev* PdevOf(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<CardPdev*>(dhpdev);
  if (!pdev || pdev->startSignature != kPdevSignature || pdev->endSignature != kPdevSignature) return nullptr;
  return pdev;
}

CardPdev* PdevOf(SURFOBJ* pso) { return pso ? PdevOf(pso->dhpdev) : nullptr; }

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                              ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR, HANDLE hDriver) {
  CardPdev* pdev = CreatePdev();
  if (!pdev) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  TakeDevmode(*pdev, pdm);
  pdev->hPrinter = hDriver;
  pdev->hdev = hdev;
  pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  // The capabilities describe the record given; without one, portrait.
  const bool portrait = !pdm || pdm->dmOrientation == 1;
  if (pdevcaps && cjCaps) {
    GDIINFO info;
    FillGdiInfo(info, portrait);
    // The caller's buffer may be shorter than the structure, so the smaller size wins: with cjCaps
    // at 100 only the first 100 bytes are copied.
    std::memcpy(pdevcaps, &info, std::min<std::size_t>(cjCaps, sizeof info));
  }
  if (pdi && cjDevInfo) {
    DEVINFO info;
    FillDevInfo(info, pdev->palette);
    std::memcpy(pdi, &info, std::min<std::size_t>(cjDevInfo, sizeof info));
  }
  if (cPat && phsurfPatterns) std::fill(phsurfPatterns, phsurfPatterns + cPat, nullptr);
  return reinterpret_cast<DHPDEV>(pdev);
}

void APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  if (CardPdev* pdev = PdevOf(dhpdev)) pdev->hdev = hdev;
}

BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  CardPdev* from = PdevOf(dhpdevOld);
  CardPdev* to = PdevOf(dhpdevNew);
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // When both handles name one record, its state is already in place and nothing is carried.
  if (from != to) CarryDocumentState(*from, *to);
  return TRUE;
}

void APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  CardPdev* pdev = PdevOf(dhpdev);
  if (!pdev) return;
  if (pdev->palette) EngDeletePalette(pdev->palette);
  // With both signatures zero the record no longer passes PdevOf, so this follows the last lookup.
  pdev->startSignature = pdev->endSignature = 0;
  DestroyPdev(pdev);
}

namespace {

HSURF CreateSurface(const CardPdev& pdev, ULONG format) {
  const bool portrait = IsPortrait(pdev.devmode);
  const SIZEL size{SurfaceWidth(portrait), SurfaceHeight(portrait)};
  // A row takes three bytes per dot in colour and one bit per dot in black: 640 dots give 1920 and
  // 80 bytes. The division drops a remainder, so the width has to be a multiple of eight.
  const LONG rowBytes = format == BMF_24BPP ? size.cx * 3 : size.cx / 8;
  // The dots start out undefined; StartPage fills both surfaces white before a page is drawn.
  HBITMAP bitmap = EngCreateBitmap(size, rowBytes, format, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
  if (!bitmap) return nullptr;
  HSURF surface = reinterpret_cast<HSURF>(bitmap);
  // This ties the bitmap to the device and its hooks. On failure the bitmap is deleted here,
  // because no caller ever receives its handle.
  if (!EngAssociateSurface(surface, pdev.hdev, kHooks)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  CardPdev* pdev = PdevOf(dhpdev);
  if (!pdev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A surface that already exists is kept, so a repeated call creates just what is missing.
  if (!pdev->colorSurface) pdev->colorSurface = CreateSurface(*pdev, BMF_24BPP);
  if (!pdev->blackSurface) pdev->blackSurface = CreateSurface(*pdev, BMF_1BPP);
  if (!pdev->colorSurface || !pdev->blackSurface) return nullptr;  // DrvDisableSurface deletes what exists
  // The engine gets the colour surface alone; the hooks reach the black one through the record.
  return pdev->colorSurface;
}

void APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  CardPdev* pdev = PdevOf(dhpdev);
  if (!pdev) return;
  if (pdev->colorSurface) EngDeleteSurface(pdev->colorSurface);
  if (pdev->blackSurface) EngDeleteSurface(pdev->blackSurface);
  // Null handles make a second call do nothing and let DrvEnableSurface create the surfaces again.
  pdev->colorSurface = nullptr;
  pdev->blackSurface = nullptr;
}

}  // namespace render
