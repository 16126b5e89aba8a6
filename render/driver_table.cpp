/*
 * Builds the table of index and function pairs whose address DrvEnableDriver reports to the
 * graphics engine.
 */
#include "render/driver_functions.h"

namespace render {

// Through void (*)(), the generic function pointer type, as the table holds every signature.
#define CARD_DRVFN(name) {INDEX_##name, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&name))}

// Each entry carries its own INDEX_ value, so the order is free. More entries than
// kDriverFunctionCount would not compile, but fewer would leave zeroed entries at the end.
DRVFN kDriverFunctions[kDriverFunctionCount] = {
    CARD_DRVFN(DrvEnablePDEV),     CARD_DRVFN(DrvCompletePDEV), CARD_DRVFN(DrvResetPDEV),
    CARD_DRVFN(DrvDisablePDEV),    CARD_DRVFN(DrvEnableSurface), CARD_DRVFN(DrvDisableSurface),
    CARD_DRVFN(DrvStrokePath),     CARD_DRVFN(DrvFillPath),     CARD_DRVFN(DrvStrokeAndFillPath),
    CARD_DRVFN(DrvLineTo),         CARD_DRVFN(DrvPaint),        CARD_DRVFN(DrvBitBlt),
    CARD_DRVFN(DrvCopyBits),       CARD_DRVFN(DrvStretchBlt),   CARD_DRVFN(DrvTextOut),
    CARD_DRVFN(DrvEscape),         CARD_DRVFN(DrvStartDoc),     CARD_DRVFN(DrvEndDoc),
    CARD_DRVFN(DrvStartPage),      CARD_DRVFN(DrvSendPage),
};

#undef CARD_DRVFN

}  // namespace render
