// "Encoder settings" (template 104) and "Advanced settings" (template 105): each edits its own copy of the
// master encoder block of the device page; "Apply" puts its fields back, configures the printer and stores
// the block.
#pragma once

#include <vector>

#include "ui/tools/encoder_commands.h"
#include "win/dialog.h"

namespace cardprops {

INT_PTR CALLBACK EncoderDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AdvancedEncoderDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// The groups go out as one printer request each, or, while the printer cannot be asked (manualRibbon), as
// one tool job holding every command in order.
void DeliverEncoderCommands(const std::vector<CommandGroup>& groups);
// Delivers the groups and stores the master block in the printer's record.
void ApplyEncoderMaster(const std::vector<CommandGroup>& groups);

}  // namespace cardprops
