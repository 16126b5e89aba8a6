// Asking the printer for its ribbon, encoder and model, and what the user is told about them.
#pragma once

#include <string>

#include "win/types.h"
#include "common/wide_string.h"

namespace cardprops {

inline constexpr DWORD kReplyBufferBytes = 1040;

struct RibbonAnswers {
  WORD detectedRibbon = 15;  // kRibbonNone
  bool encoderPresent = false;
  bool answered = false;
  card::WideString ribbonName = WSTR("None");
};

// Opens the printer as the channel's handle for the two questions, then puts the previous handle back.
void QueryRibbonAndEncoder(const card::WideString& printerName, RibbonAnswers* answers);
// The model string the printer reports; false (and `model` untouched) without an answer. The printer is
// opened as the channel's handle for the question.
bool QueryModel(const card::WideString& printerName, std::string* model, bool* opened);

// The name "qxribbon.ini" in the driver directory gives the printer code; "None" when it has none.
card::WideString RibbonNameOfCode(WORD code, HANDLE printer);
// Looks a key up in the "Ribbon Type" section of the ribbon names file text.
card::WideString RibbonNameFromFile(const std::string& fileText, WORD code);

// "Ribbon changed to ..." and its two other forms.
card::WideString RibbonChangedText(WORD ribbonType);
void ShowRibbonChanged(WORD ribbonType);

}  // namespace cardprops
