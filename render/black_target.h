// The black surface locked for one drawing call of a hook.
#pragma once

#include "render/card_pdev.h"
#include "win/ddi.h"

namespace render {

class BlackTarget {
 public:
  explicit BlackTarget(const CardPdev& pdev)
      : surface_(pdev.blackSurface ? EngLockSurface(pdev.blackSurface) : nullptr) {}
  ~BlackTarget() {
    if (surface_) EngUnlockSurface(surface_);
  }
  BlackTarget(const BlackTarget&) = delete;
  BlackTarget& operator=(const BlackTarget&) = delete;
  SURFOBJ* get() const { return surface_; }

 private:
  SURFOBJ* surface_;
};

// Runs one drawing on the black surface; FALSE when it cannot be locked.
template <class Draw>
BOOL DrawOnBlack(const CardPdev& pdev, Draw draw) {
  BlackTarget target(pdev);
  return target.get() ? draw(target.get()) : FALSE;
}

}  // namespace render
