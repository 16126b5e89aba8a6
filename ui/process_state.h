// What cardprops keeps for the whole process. Cleared when the library is loaded; unlocked, since one sheet
// at a time is shown per process.
#pragma once

#include "common/card_settings.h"
#include "win/types.h"

namespace cardprops {

inline constexpr std::size_t kPrinterNameChars = 256;
inline constexpr std::size_t kModelChars = 256;

struct ProcessState {
  HMODULE module;          // string tables
  HMODULE dialogModule;    // dialog templates
  WCHAR devicePrinterName[kPrinterNameChars];  // the printer the channel opens by name; empty until set
  HANDLE channelPrinter;                       // the spooler handle the channel's requests use
  card::CardSettings sharedSettings;           // the authority once its signature is valid
  card::EncoderSettings encoderCopies[3];      // working copies of the encoder dialogs
  char deviceModel[kModelChars];               // model string of the device sheet
};

ProcessState& State();
// Clears everything and keeps the module handle.
void ResetProcessState(HMODULE module);

inline bool SharedSettingsFilled() { return State().sharedSettings.signature == card::kSettingsSignature; }

}  // namespace cardprops
