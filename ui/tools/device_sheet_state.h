// The device sheet's page and what it keeps while it is open (one page per process), read by the tool
// dialogs it opens.
#pragma once

#include <string>
#include <string_view>

#include "common/card_settings.h"
#include "win/compstui.h"
#include "win/spooler.h"
#include "common/wide_string.h"

namespace cardprops {

enum DeviceItem : BYTE {
  kDeviceItemModel = 0,
  kDeviceItemEncoder,
  kDeviceItemTools,
  kDeviceItemFirmware,
  kDeviceItemDeviceInfo,
  kDeviceItemSingleFeed,
  kDeviceItemAbout,
  kDeviceItemCount,
};

// Templates of the dialogs the page opens.
inline constexpr WORD kEncoderTemplate = 104;
inline constexpr WORD kAdvancedEncoderTemplate = 105;
inline constexpr WORD kToolsTemplate = 112;
inline constexpr WORD kSingleFeedTemplate = 123;
inline constexpr WORD kDeviceInfoTemplate = 124;

// Everything the page points to, allocated as one block.
struct DevicePage {
  COMPROPSHEETUI header;
  OPTITEM items[kDeviceItemCount];
  OPTTYPE types[kDeviceItemCount];
  OPTPARAM params[kDeviceItemCount];
};

struct DeviceSheetState {
  DevicePage* page = nullptr;
  BYTE* record = nullptr;  // PRINTER_INFO_2 as read at opening; the page's user data
  DWORD recordSize = 0;
  HANDLE printer = nullptr;  // the page's own handle
  card::WideString modelText;  // what item 0 shows
};

DeviceSheetState& DeviceState();

// The printer record of the open page, or nullptr.
PRINTER_INFO_2W* DeviceRecord();
// The private part of the record's settings when the record carries all of it, else nullptr.
card::CardSettings* DeviceRecordSettings();
card::WideString DeviceRecordPrinterName();
WORD DeviceManualRibbon();
// The master encoder block: the one the dialogs start from and "Apply" stores.
card::EncoderSettings& MasterEncoder();
// The printer's answer to the model question, "" until one came.
std::string_view DeviceModel();

// The seven items, from the record and the model text.
void BuildDeviceItems(DevicePage* page);
LONG CALLBACK DeviceSheetCallback(PCPSUICBPARAM param);

}  // namespace cardprops
