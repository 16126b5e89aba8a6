/*
 * Fills the two structures from which the engine learns about the device: size, colour and
 * halftone values in one, drawing capabilities and the default palette in the other. Both are
 * cleared first, so a field not set here reads zero. Orientation changes only the sizes.
 */
#include "render/device_caps.h"

#include <cstring>

#include "render/card_pdev.h"

namespace render {

void FillGdiInfo(GDIINFO& g, bool portrait) {
  std::memset(&g, 0, sizeof g);
  const ULONG w = static_cast<ULONG>(SurfaceWidth(portrait));
  const ULONG h = static_cast<ULONG>(SurfaceHeight(portrait));
  g.ulVersion = 0x5001;
  g.ulTechnology = DT_RASPRINTER;
  // Millimetres; they swap with the orientation as the dot counts do.
  g.ulHorzSize = portrait ? 54 : 86;
  g.ulVertSize = portrait ? 86 : 54;
  g.ulHorzRes = w;
  g.ulVertRes = h;
  g.szlPhysSize = {static_cast<LONG>(w), static_cast<LONG>(h)};
  g.cBitsPixel = 24;
  g.cPlanes = 1;
  g.ulNumColors = 3;
  g.ulLogPixelsX = 300;
  g.ulLogPixelsY = 300;
  g.ulDevicePelsDPI = 300;
  g.flTextCaps = 10000;
  g.ulAspectX = 300;
  g.ulAspectY = 300;
  // The diagonal of 300 by 300: the square root of 180000 is about 424.3, rounded up.
  g.ulAspectXY = 425;
  g.xStyleStep = 1;
  g.yStyleStep = 1;
  g.denStyleStep = 12;
  g.ptlPhysOffset = {0, 0};
  // Four decimal places are implied: 12500 is a gamma of 1.25, and 5000 below is 0.5.
  g.ciDevice.RedGamma = g.ciDevice.GreenGamma = g.ciDevice.BlueGamma = 12500;
  g.ciDevice.MagentaInCyanDye = g.ciDevice.YellowInCyanDye = g.ciDevice.CyanInMagentaDye = 5000;
  g.ciDevice.YellowInMagentaDye = g.ciDevice.CyanInYellowDye = g.ciDevice.MagentaInYellowDye = 5000;
  g.ulPrimaryOrder = PRIMARY_ORDER_CBA;
  g.ulHTPatternSize = 17;
  g.ulHTOutputFormat = HT_FORMAT_24BPP;
  g.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
}

void FillDevInfo(DEVINFO& d, HPALETTE palette) {
  std::memset(&d, 0, sizeof d);
  d.flGraphicsCaps = GCAPS_HALFTONE;
  d.cFonts = 0;
  d.iDitherFormat = BMF_24BPP;
  d.hpalDefault = palette;
}

}  // namespace render
