/*
 * Answers the property sheet service for the device page. On init it fetches the printer's record,
 * takes the encoder block and the model from the record and the printer's answers, then builds and
 * adds the page; on destroy it frees page and record. The record stays in one process-wide state,
 * and pointers into its buffer are valid only until ReleasePage. Record, encoder and model must be
 * in place before the items are built, because they decide which buttons are enabled.
 */
#include "ui/tools/device_sheet.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/printer_commands.h"
#include "common/ribbon_tables.h"
#include "common/settings_defaults.h"
#include "ui/channel/printer_channel.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/sheet_pages.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/printer_reply.h"
#include "win/driverui.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {

DeviceSheetState& DeviceState() {
  static DeviceSheetState state;
  return state;
}

PRINTER_INFO_2W* DeviceRecord() { return reinterpret_cast<PRINTER_INFO_2W*>(DeviceState().record); }

// Finds the private block behind the public DEVMODE inside the record, or gives null. Callers may
// write through the pointer; that changes the copy in memory, not the spooler's.
card::CardSettings* DeviceRecordSettings() {
  DeviceSheetState& state = DeviceState();
  PRINTER_INFO_2W* info = DeviceRecord();
  if (info == nullptr || info->pDevMode == nullptr) return nullptr;
  auto* dm = reinterpret_cast<BYTE*>(info->pDevMode);
  const BYTE* end = state.record + state.recordSize;
  // The spooler places the DEVMODE in the same buffer as the record, so a pointer outside it is
  // refused before its fields are read.
  if (dm < state.record || dm + sizeof(DEVMODEW) > end) return nullptr;
  if (info->pDevMode->dmDriverExtra < card::kPrivateSize) return nullptr;
  BYTE* privatePart = dm + info->pDevMode->dmSize;
  // The block starts dmSize bytes after the DEVMODE, at offset 220 for a dmSize of 220, and must
  // end inside the buffer whatever dmDriverExtra claims.
  if (privatePart + card::kPrivateSize > end) return nullptr;
  return reinterpret_cast<card::CardSettings*>(privatePart);
}

card::WideString DeviceRecordPrinterName() {
  PRINTER_INFO_2W* info = DeviceRecord();
  return info == nullptr || info->pPrinterName == nullptr ? card::WideString() : card::WideString(info->pPrinterName);
}

WORD DeviceManualRibbon() {
  const card::CardSettings* settings = DeviceRecordSettings();
  return settings == nullptr ? 0 : settings->manualRibbon;
}

card::EncoderSettings& MasterEncoder() { return State().encoderCopies[0]; }

std::string_view DeviceModel() { return State().deviceModel; }

namespace {

inline constexpr DWORD kAnswerBytes = 1040;
inline constexpr std::size_t kModelTextChars = 64;

// Can run twice in a row: deleting null does nothing, and the pointers are cleared. The printer
// handle is left open, as it came with the header.
void ReleasePage() {
  DeviceSheetState& state = DeviceState();
  delete state.page;
  state.page = nullptr;
  delete[] state.record;
  state.record = nullptr;
  state.recordSize = 0;
}

bool ReadRecord(HANDLE printer) {
  DeviceSheetState& state = DeviceState();
  DWORD needed = 0;
  // Called without a buffer only to learn the size; if no size comes back, needed stays 0 and the
  // next line gives up.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  BYTE* buffer = new (std::nothrow) BYTE[needed]();
  if (buffer == nullptr) return false;
  if (!GetPrinterW(printer, 2, buffer, needed, &needed)) {
    delete[] buffer;
    return false;
  }
  state.record = buffer;
  state.recordSize = needed;
  return true;
}

// The printer's name, the master block, and whether there is an encoder (in the copy in memory only; the
// master keeps the stored value).
void TakeRecord() {
  card::WideString name = DeviceRecordPrinterName();
  if (!name.empty()) SetDevicePrinterName(name);
  card::CardSettings* settings = DeviceRecordSettings();
  // A record without the whole private part leaves the dialogs the built-in block, not an earlier page's.
  MasterEncoder() = settings != nullptr ? settings->encoder : card::FallbackEncoderSettings();
  if (settings == nullptr) return;
  // The master was copied before this point, so setting present does not reach the block that
  // apply stores. With a manual ribbon the printer is not asked and an encoder is assumed.
  if (settings->manualRibbon != 0) {
    settings->encoder.present = 1;
    return;
  }
  std::string answer = AskChannel(card::cmd::kEncoderQuery, kAnswerBytes).Text();
  settings->encoder.present = !answer.empty() && answer[0] == '1';
}

void TakeModel() {
  DeviceSheetState& state = DeviceState();
  state.modelText = LoadText(text::kDefaultModel);
  // The default string stays here and on an empty answer; in the second case the firmware button
  // is then disabled.
  if (DeviceManualRibbon() != 0) return;
  std::string model = AskChannel(card::cmd::kModelQuery, kAnswerBytes).Text();
  model.resize(std::strlen(model.c_str()));  // the answer ends at its first terminator
  if (model.empty()) return;
  // One place stays free, so that the copy below, terminator included, is at most kModelChars
  // long.
  model.resize(std::min<std::size_t>(model.size(), kModelChars - 1));
  std::memcpy(State().deviceModel, model.c_str(), model.size() + 1);
  // The printer answers in the ANSI code page; its characters are taken one for one.
  state.modelText.clear();
  for (std::size_t i = 0; i < model.size() && i < kModelTextChars; ++i) {
    // Goes through unsigned char so that a byte such as 0xE9 becomes 0x00E9; a signed char would
    // extend it to 0xFFE9.
    state.modelText.push_back(static_cast<WCHAR>(static_cast<unsigned char>(model[i])));
  }
  card::CardSettings* settings = DeviceRecordSettings();
  if (settings != nullptr) settings->modelClass = card::ModelClassOf(model);
}

LONG Initialise(PROPSHEETUI_INFO* info, DEVICEPROPERTYHEADER* header) {
  // A page left from an earlier init goes first, since the state holds only one.
  ReleasePage();
  DeviceSheetState& state = DeviceState();
  state.page = new (std::nothrow) DevicePage{};
  if (state.page == nullptr) {
    ShowMessage(kStringCaption, kStringSystemError, MB_OK);
    return -1;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(&state.page->header);
  state.printer = header->hPrinter;
  SetChannelPrinter(header->hPrinter);
  // Every tool needs the printer's record; without it there is no page.
  if (!ReadRecord(header->hPrinter)) {
    ShowMessage(kStringCaption, kStringSystemError, MB_OK);
    ReleasePage();
    info->UserData = 0;
    info->Result = static_cast<ULONG_PTR>(-1);
    return -1;
  }
  TakeRecord();
  TakeModel();

  DevicePage* page = state.page;
  BuildDeviceItems(page);
  DescribePage(&page->header, text::kDefaultModel, DeviceSheetCallback, page->items, kDeviceItemCount,
               CPSUI_PDLGPAGE_PRINTERPROP);
  // Apply reads the printer's name from here, so the record must live as long as the page does.
  page->header.UserData = reinterpret_cast<ULONG_PTR>(state.record);
  page->header.pHelpFile = nullptr;
  if (AddPage(info, &page->header)) {
    info->Result = 0;
    return 1;
  }
  info->Result = static_cast<ULONG_PTR>(-1);
  return -1;
}

}  // namespace

LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
      if (header == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
      }
      return Initialise(info, header);
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: return 0;
    case PROPSHEETUI_REASON_DESTROY:
      ReleasePage();
      info->UserData = 0;
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      if (result != nullptr) info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    default: return 0;
  }
}

}  // namespace cardprops
