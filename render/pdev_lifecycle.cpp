#include "render/pdev_lifecycle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace render {

CardPdev* CreatePdev() {
  auto* pdev = static_cast<CardPdev*>(std::calloc(1, sizeof(CardPdev)));
  if (!pdev) return nullptr;
  for (char*& slot : pdev->commandSlots) slot = static_cast<char*>(std::calloc(1, kCommandSlotSize));
  pdev->replayBuffer = static_cast<char*>(std::calloc(1, kReplayBufferSize));
  pdev->replayCapacity = pdev->replayBuffer ? kReplayBufferSize : 0;
  pdev->startSignature = kPdevSignature;
  pdev->endSignature = kPdevSignature;
  return pdev;
}

void DestroyPdev(CardPdev* pdev) {
  if (!pdev) return;
  for (char*& slot : pdev->commandSlots) {
    std::free(slot);
    slot = nullptr;
  }
  std::free(pdev->replayBuffer);
  pdev->replayBuffer = nullptr;
  // Normally gone at the end of the document; a context deleted mid-document must not leak it.
  std::free(pdev->outputBuffer);
  std::free(pdev);
}

void CarryDocumentState(CardPdev& from, CardPdev& to) {
  to.pageStarted = from.pageStarted;
  to.docStarted = from.docStarted;
  to.pageCount = from.pageCount;
  if (from.replayBuffer && to.replayBuffer) {
    if (from.replayCapacity > to.replayCapacity) {
      if (char* grown = static_cast<char*>(std::realloc(to.replayBuffer, from.replayCapacity))) {
        to.replayBuffer = grown;
        to.replayCapacity = from.replayCapacity;
      }
    }
    std::memset(to.replayBuffer, 0, to.replayCapacity);
    std::memcpy(to.replayBuffer, from.replayBuffer, std::min(from.replayCapacity, to.replayCapacity) - 1);
  }
  if (to.outputBuffer != from.outputBuffer) std::free(to.outputBuffer);
  to.outputBuffer = from.outputBuffer;
  to.outputLength = from.outputLength;
  from.outputBuffer = nullptr;
  from.outputLength = 0;
  to.rleLast = from.rleLast;
  to.rleCount = from.rleCount;
  to.rleState = from.rleState;
  to.rlePos = from.rlePos;
  to.rleMark = from.rleMark;
  card::CardSettings& t = to.settings;
  const card::CardSettings& f = from.settings;
  t.ribbonType = f.ribbonType;
  t.panelPlan = f.panelPlan;
  t.printBothSides = f.printBothSides;
  t.printingMode = f.printingMode;
  // Also settled at the first page: without them a reset mid-job could turn a one-sided job's sides
  // the other way or forget the model class.
  t.rotate180 = f.rotate180;
  t.modelClass = f.modelClass;
}

}  // namespace render
