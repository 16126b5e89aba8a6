// Creating, carrying over and freeing device records.
#pragma once

#include "render/card_pdev.h"

namespace render {

// A zero-filled record with its command slots and replay buffer (a slot or the replay buffer that
// cannot be had stays missing and is skipped later); null when the record itself cannot be had.
CardPdev* CreatePdev();
// Frees the slots, the replay buffer, an output buffer the record still owns, and the record.
void DestroyPdev(CardPdev* pdev);

// DrvResetPDEV: the document in progress moves to the new record, which takes over outputBuffer.
void CarryDocumentState(CardPdev& from, CardPdev& to);

}  // namespace render
