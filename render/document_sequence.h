// Documents and pages become cards: job settings at the first page, the job header, each side and
// the copies of each card.
#pragma once

#include "render/ribbon_file.h"
#include "render/side_context.h"

namespace render {

// False (with ERROR_OUTOFMEMORY) when the output buffer cannot be had.
bool StartDocument(CardPdev& pdev);
// The first page settles ribbon, plan, sides, rotation, printing mode and model class for the
// document. False (ERROR_INVALID_PARAMETER) when no document is started; false
// (ERROR_INVALID_PRINTER_STATE) when no ribbon is recognised for a print job.
bool StartPage(CardPdev& pdev, const Canvas* canvas);
// False (ERROR_INVALID_PARAMETER) without a started page; false (ERROR_NOT_ENOUGH_MEMORY) when the
// side could not be encoded.
bool SendPage(CardPdev& pdev, const Canvas* canvas);
// False (ERROR_INVALID_PARAMETER) when no document is started.
bool EndDocument(CardPdev& pdev);

}  // namespace render
