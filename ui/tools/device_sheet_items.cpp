// The seven items of the device page: the model line and the buttons of the tools.
#include <cstring>

#include "ui/message_box.h"
#include "ui/string_ids.h"
#include "ui/tools/about_dialog.h"
#include "ui/tools/device_info_dialog.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/encoder_dialogs.h"
#include "ui/tools/file_dialogs.h"
#include "ui/tools/tools_dialog.h"

namespace cardprops {
namespace {

// The sizes the service checks: those of 32-bit Windows, and of the 64-bit layout this build uses.
constexpr bool kWide = sizeof(void*) == 8;
// The service reads these structures by size and offset, so packing that differs must stop the
// build rather than the page.
static_assert(sizeof(OPTITEM) == (kWide ? 88 : 52));
static_assert(sizeof(OPTTYPE) == (kWide ? 48 : 32));
static_assert(sizeof(OPTPARAM) == (kWide ? 48 : 24));
static_assert(sizeof(COMPROPSHEETUI) == (kWide ? 128 : 64));
static_assert(offsetof(OPTPARAM, pData) == (kWide ? 8 : 4));
static_assert(offsetof(OPTPARAM, IconID) == (kWide ? 16 : 8));
static_assert(offsetof(OPTPARAM, lParam) == (kWide ? 24 : 12));
static_assert(offsetof(OPTITEM, UserItemID) == (kWide ? 53 : 33));

constexpr ULONG_PTR kIconLibrary = 1002;
constexpr ULONG_PTR kIconPrinter = IDI_CPSUI_EMPTY;
constexpr ULONG_PTR kIconInformation = IDI_CPSUI_DEVICE_FEATURE;
constexpr WORD kPushEnableAlways = OTS_PUSH_ENABLE_ALWAYS;

// One button of the page. `callback` decides whether the item carries OPTIF_CALLBACK, which asks
// the service to report the item's events to DeviceSheetCallback.
struct ButtonSpec {
  DeviceItem item;
  UINT name;
  WORD templateId;
  DLGPROC proc;
  ULONG_PTR icon;
  bool callback;
};

// The buttons in the order of the page.
const ButtonSpec kButtons[] = {
    {kDeviceItemEncoder, text::kEncoderSettings, kEncoderTemplate, EncoderDialogProc, kIconLibrary, true},
    {kDeviceItemTools, text::kTools, kToolsTemplate, ToolsDialogProc, kIconLibrary, false},
    {kDeviceItemFirmware, text::kFirmwareDownload, kFirmwareTemplate, FirmwareDialogProc, kIconPrinter, true},
    {kDeviceItemDeviceInfo, text::kDeviceInformation, kDeviceInfoTemplate, DeviceInfoDialogProc, kIconInformation,
     true},
    {kDeviceItemSingleFeed, text::kSingleFeed, kSingleFeedTemplate, SingleFeedDialogProc, kIconPrinter, true},
    {kDeviceItemAbout, text::kAbout, kAboutTemplate, AboutDialogProc, kIconPrinter, false},
};

// Fills one item and ties it to the type at the same index. Items, types and params share that
// index, so the three arrays must keep one order.
void Item(DevicePage* page, DeviceItem index, UINT name, DWORD flags) {
  OPTITEM& item = page->items[index];
  std::memset(&item, 0, sizeof(item));
  item.cbSize = sizeof(OPTITEM);
  item.Level = 0;
  item.DlgPageIdx = 0;
  item.Flags = flags;
  // The item holds the pointer, not the text, so the string must outlive the page.
  item.pName = const_cast<LPWSTR>(KeptText(name));
  item.pOptType = &page->types[index];
  item.HelpIndex = 0;
  item.DMPubID = DMPUB_NONE;
  item.UserItemID = index;
}

void Type(DevicePage* page, DeviceItem index, BYTE kind, WORD style) {
  OPTTYPE& type = page->types[index];
  std::memset(&type, 0, sizeof(type));
  type.cbSize = sizeof(OPTTYPE);
  type.Type = kind;
  // One parameter is enough: the model list has a single line and a push button a single action.
  type.Count = 1;
  type.pOptParam = &page->params[index];
  type.Style = style;
}

// Runs while the items are built, so TakeRecord and TakeModel must have finished. A manual ribbon
// enables both buttons, since the printer was not asked then.
bool Enabled(DeviceItem item) {
  const card::CardSettings* settings = DeviceRecordSettings();
  bool manual = DeviceManualRibbon() != 0;
  switch (item) {
    // Without a manual ribbon, present is the printer's own answer, put there by TakeRecord;
    // without settings the button is off.
    case kDeviceItemEncoder: return manual || (settings != nullptr && settings->encoder.present != 0);
    case kDeviceItemFirmware: return manual || DeviceState().modelText != LoadText(text::kDefaultModel);
    default: return true;
  }
}

}  // namespace

void BuildDeviceItems(DevicePage* page) {
  Item(page, kDeviceItemModel, text::kModelFirmware, OPTIF_CALLBACK);
  Type(page, kDeviceItemModel, TVOT_LISTBOX, 0);
  OPTPARAM& model = page->params[kDeviceItemModel];
  std::memset(&model, 0, sizeof(model));
  model.cbSize = sizeof(OPTPARAM);
  // Points into modelText itself; changing that string while the page is open could leave the
  // pointer dangling.
  model.pData = const_cast<LPWSTR>(DeviceState().modelText.c_str());
  model.IconID = kIconInformation;

  for (const ButtonSpec& button : kButtons) {
    DWORD flags = button.callback ? OPTIF_CALLBACK : 0;
    // The flags add up: a disabled encoder button has both OPTIF_CALLBACK and OPTIF_DISABLED.
    if (!Enabled(button.item)) flags |= OPTIF_DISABLED;
    Item(page, button.item, button.name, flags);
    Type(page, button.item, TVOT_PUSHBUTTON, kPushEnableAlways);
    OPTPARAM& param = page->params[button.item];
    std::memset(&param, 0, sizeof(param));
    param.cbSize = sizeof(OPTPARAM);
    param.Style = PUSHBUTTON_TYPE_DLGPROC;
    // With PUSHBUTTON_TYPE_DLGPROC the service opens the dialog itself: pData carries the dialog
    // procedure, not text, and lParam the template number.
    param.pData = reinterpret_cast<LPWSTR>(button.proc);
    param.IconID = button.icon;
    param.lParam = button.templateId;
  }
}

}  // namespace cardprops
