// The document and page calls of the engine, on the device record behind the surface.
#include "render/document_sequence.h"
#include "render/driver_functions.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace render {
namespace {

// Both card surfaces locked for one call.
class LockedCanvas {
 public:
  // Locks whichever surfaces exist, but offers a canvas only if both have dots, the size for the
  // record's orientation and the expected depths. When one lock or check fails, the other pointer
  // stays set, so the destructor still releases it.
  explicit LockedCanvas(const CardPdev& pdev) {
    if (pdev.colorSurface) color_ = EngLockSurface(pdev.colorSurface);
    if (pdev.blackSurface) black_ = EngLockSurface(pdev.blackSurface);
    const bool portrait = IsPortrait(pdev.devmode);
    const int w = SurfaceWidth(portrait), h = SurfaceHeight(portrait);
    if (color_ && black_ && color_->pvScan0 && black_->pvScan0 && color_->sizlBitmap.cx == w &&
        color_->sizlBitmap.cy == h && black_->sizlBitmap.cx == w && black_->sizlBitmap.cy == h &&
        color_->iBitmapFormat == BMF_24BPP && black_->iBitmapFormat == BMF_1BPP) {
      canvas_ = {static_cast<BYTE*>(color_->pvScan0), color_->lDelta, static_cast<BYTE*>(black_->pvScan0),
                 black_->lDelta, w, h};
      valid_ = true;
    }
  }
  ~LockedCanvas() {
    if (color_) EngUnlockSurface(color_);
    if (black_) EngUnlockSurface(black_);
  }
  // A copy would unlock the same surfaces a second time.
  LockedCanvas(const LockedCanvas&) = delete;
  LockedCanvas& operator=(const LockedCanvas&) = delete;
  // Null when the surfaces are missing or not the card's: the page then has no images.
  const Canvas* get() const { return valid_ ? &canvas_ : nullptr; }

 private:
  SURFOBJ* color_ = nullptr;
  SURFOBJ* black_ = nullptr;
  Canvas canvas_{};
  bool valid_ = false;
};

// Shared entry check of the calls below: a surface without a valid record sets the error here, so
// they only have to return false.
CardPdev* PdevOrError(SURFOBJ* pso) {
  CardPdev* pdev = PdevOf(pso);
  if (!pdev) SetLastError(ERROR_INVALID_PARAMETER);
  return pdev;
}

}  // namespace

BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR, DWORD) {
  CardPdev* pdev = PdevOrError(pso);
  return pdev && StartDocument(*pdev);
}

BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG) {
  CardPdev* pdev = PdevOrError(pso);
  return pdev && EndDocument(*pdev);
}

BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
  CardPdev* pdev = PdevOrError(pso);
  if (!pdev) return FALSE;
  // Held until the return, since StartPage writes white straight into the surface memory.
  LockedCanvas canvas(*pdev);
  return StartPage(*pdev, canvas.get());
}

BOOL APIENTRY DrvSendPage(SURFOBJ* pso) {
  CardPdev* pdev = PdevOrError(pso);
  if (!pdev) return FALSE;
  // The lock has to span the whole of SendPage, because black extraction and the panel output work
  // on these dots through plain pointers that end with the lock.
  LockedCanvas canvas(*pdev);
  return SendPage(*pdev, canvas.get());
}

}  // namespace render
