/*
 * Sends command groups to the printer of the device page, by a route that depends on its manual
 * ribbon setting, and can then store the master block in the printer's record.
 */
#include "ui/channel/printer_channel.h"
#include "ui/channel/raw_job_sender.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/encoder_dialogs.h"
#include "ui/tools/encoder_store.h"

namespace cardprops {
namespace {

constexpr DWORD kConfigurationAnswerBytes = 64;

}  // namespace

void DeliverEncoderCommands(const std::vector<CommandGroup>& groups) {
  if (DeviceManualRibbon() != 0) {
    std::vector<std::string_view> pieces;
    // The pieces only point into `groups`, so its strings must live until SendSpecialJob returns.
    for (const CommandGroup& group : groups) pieces.insert(pieces.end(), group.begin(), group.end());
    SendSpecialJob(DeviceRecordPrinterName(), kEncoderJob, pieces);
    return;
  }
  for (const CommandGroup& group : groups) {
    std::string joined;
    for (const std::string& command : group) joined += command;
    // The printer's answers are not read: a refused setting is not reported.
    Request request = CommandRequest(joined);
    BYTE answer[kConfigurationAnswerBytes] = {};
    DWORD count = 0;
    RequestFromNamedPrinter(request, answer, sizeof(answer), &count);
  }
}

void ApplyEncoderMaster(const std::vector<CommandGroup>& groups) {
  // Delivery reports no result, so the block is stored whatever became of the commands.
  DeliverEncoderCommands(groups);
  StoreEncoderBlock(DevicePrinterName(), nullptr, MasterEncoder());
}

}  // namespace cardprops
