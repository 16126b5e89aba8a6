// Documents and pages become cards: job settings at the first page, the job header, each side and
// the copies of each card.
#pragma once

#include "render/ribbon_file.h"
#include "render/side_context.h"

namespace render {

// False (with ERROR_OUTOFMEMORY) when the output buffer cannot be had.
bool StartDocument(CardPdev& pdev);
// False when no document is started, or when no ribbon is recognised for a print job.
bool StartPage(CardPdev& pdev, const Canvas* canvas);
bool SendPage(CardPdev& pdev, const Canvas* canvas);
bool EndDocument(CardPdev& pdev);

// Settles ribbon, plan, sides, rotation, printing mode and model class once per document.
bool SettleJob(card::CardSettings& settings, const RibbonInfo& ribbon);
void WriteJobHeader(CardPdev& pdev);
void WriteSide(CardPdev& pdev, const Canvas* canvas);

void FillWhite(const Canvas& canvas);

}  // namespace render
