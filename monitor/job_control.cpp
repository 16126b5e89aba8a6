#include "monitor/job_control.h"

#include <cstring>
#include <vector>

#include "common/printer_commands.h"
#include "monitor/cancel_flush.h"
#include "monitor/messages.h"
#include "monitor/module_state.h"
#include "monitor/port_io.h"
#include "monitor/ribbon_checks.h"
#include "monitor/status_check.h"
#include "monitor/stream_parser.h"
#include "monitor/wide_text.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/spooler.h"
#include "win/sync.h"
#include "win/user.h"

namespace cardmonitor {
namespace {

constexpr DWORD kDeletedJobWaitMs = 2000;

void EndLowerPort(PortRecord* record) {
  if (record->lowerMonitor.pfnEndDocPort != nullptr) record->lowerMonitor.pfnEndDocPort(record->lowerPort);
}

void GiveTokenBack(PortRecord* record) {
  if (record->clientToken != nullptr) {
    ImpersonatePrinterClient(record->clientToken);
    record->clientToken = nullptr;
  }
}

void DeleteJobOfPrinter(WCHAR* printerName, DWORD jobId) {
  HANDLE printer = nullptr;
  if (OpenPrinterW(printerName, &printer, nullptr) && printer != nullptr) {
    SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_DELETE);
    ClosePrinter(printer);
  }
}

void ClearJobState(PortRecord* record) {
  record->jobAborted = FALSE;
  std::memset(&record->stream, 0, sizeof record->stream);
  record->rawData = FALSE;
  record->restLength = 0;
  record->cardOpen = FALSE;
}

// Completes what an earlier job left open and drops its card, so no stream prints into it.
void FlushWhatWasLeft(PortRecord* record) {
  MonitorLockHold hold;
  CancelFlush(record);
}

// Level 1 information of the current job, or false when it cannot be read.
bool ReadJob(PortRecord* record, std::vector<BYTE>* buffer) {
  if (record->printer == nullptr) return false;
  DWORD needed = 0;
  GetJobW(record->printer, record->jobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return false;
  buffer->assign(needed, 0);
  return GetJobW(record->printer, record->jobId, 1, buffer->data(), needed, &needed) != FALSE;
}

bool PrinterWorksOffline(PortRecord* record) {
  DWORD needed = 0;
  GetPrinterW(record->printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  std::vector<BYTE> buffer(needed, 0);
  if (!GetPrinterW(record->printer, 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0;
}

}  // namespace

bool IsSpecialJob(DWORD level, const BYTE* docInfo) {
  if (docInfo == nullptr) return false;
  const auto* info = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
  if (info->pDocName == nullptr || WideLength(info->pDocName) < 7) return false;
  return WideBeginsWith(info->pDocName, "VELDRIX", true);
}

BOOL StartJob(PortRecord* record, WCHAR* printerName, DWORD jobId, DWORD level, BYTE* docInfo) {
  if (record->flags & kJobActive) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  record->uncountedRibbon = FALSE;
  EndLowRibbonAlert(record);  // job end has ended it already; never leave one running unowned
  record->readyMode = 0;
  if (record->lowerMonitor.pfnStartDocPort == nullptr ||
      !record->lowerMonitor.pfnStartDocPort(record->lowerPort, printerName, jobId, level, docInfo)) {
    record->flags &= ~kJobActive;
    return FALSE;
  }
  bool special = IsSpecialJob(level, docInfo);
  InterlockedExchange(&record->jobBusy, 1);

  WORD status = ReadPortStatus(record);
  if ((status & kStatusAsked) == 0) {
    SetLastError(ERROR_OUT_OF_PAPER);
    InterlockedExchange(&record->jobBusy, 0);
    EndLowerPort(record);
    record->flags &= ~kJobActive;
    return FALSE;
  }
  if (!StatusReady(status)) {
    InterlockedExchange(&record->jobBusy, 0);
    if (!StatusCheck(record)) {
      DeleteJobOfPrinter(printerName, jobId);
      EndLowerPort(record);
      record->flags &= ~kJobActive;
      return FALSE;
    }
    InterlockedExchange(&record->jobBusy, 1);
  }

  // A job cancelled at a printer error leaves its card to the next start, when the printer is there again.
  if (JobLeftOpen(record)) FlushWhatWasLeft(record);
  ClearJobState(record);
  record->clientToken = RevertToPrinterSelf();

  if (RibbonCheck(record) && !special && !RemainingRibbonCheck(record)) {
    record->flags &= ~kJobActive;
    InterlockedExchange(&record->jobBusy, 0);
    EndLowerPort(record);
    GiveTokenBack(record);
    return FALSE;
  }

  WriteLowerAll(record, card::cmd::kMaster);
  record->flags |= kJobActive;

  if (!WideEquals(printerName, record->printerName)) {
    MonitorLockHold hold;
    FreeAllocation(record->printerName);
    record->printerName = CopyWideString(printerName);
    if (record->printer != nullptr) {
      ClosePrinter(record->printer);
      record->printer = nullptr;
    }
    OpenPrinterW(printerName, &record->printer, nullptr);
  } else {
    OpenPrinterW(printerName, &record->printer, nullptr);
  }
  record->flags |= kPortStarted;
  record->jobId = jobId;
  return TRUE;
}

BOOL EndJob(PortRecord* record) {
  DWORD status = 0;
  if (!IsFilePort(record)) {
    std::vector<BYTE> jobBuffer;
    if (ReadJob(record, &jobBuffer)) {
      status = reinterpret_cast<const JOB_INFO_1W*>(jobBuffer.data())->Status;
      if (!record->jobAborted && (status & JOB_STATUS_DELETING) != 0) {
        Sleep(kDeletedJobWaitMs);
        SetJobW(record->printer, record->jobId, 0, nullptr, JOB_CONTROL_DELETE);
        if (record->jobDataSeen) FlushWhatWasLeft(record);
        record->jobDataSeen = FALSE;
      } else if (IsUsbPort(record) && (status & JOB_STATUS_PRINTING) != 0 && (status & JOB_STATUS_RESTART) != 0 &&
                 PrinterWorksOffline(record)) {
        SetJobW(record->printer, record->jobId, 0, nullptr, JOB_CONTROL_DELETE);
        ShowMonitorMessage(kMessageOfflineDeleted, kCaptionPrinterInformation,
                           MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
      }
    }
  }

  // The stream ended right after a command the port took in part: the command is the job's own, so it goes
  // whole, checked as any other, before the job is judged. (A job deleted or restarted gets it in the flush.)
  if (record->restLength != 0 && !record->jobAborted && (status & (JOB_STATUS_DELETING | JOB_STATUS_RESTART)) == 0) {
    SendCommandRest(record);
  }
  // A job that ended inside a block or a command, or before its card left (cut short, restarted), has
  // spoiled that card: it is completed and dropped now, and the job's last page never left the printer.
  bool spoiled = !record->jobAborted && JobLeftOpen(record);
  if (spoiled) FlushWhatWasLeft(record);

  MonitorLockHold hold;
  record->flags &= ~kJobActive;
  InterlockedExchange(&record->jobBusy, 0);
  EndLowerPort(record);
  if (record->printer != nullptr) {
    if (!spoiled) SetJobW(record->printer, record->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    ClosePrinter(record->printer);
    record->printer = nullptr;
  }
  GiveTokenBack(record);
  record->writeHold = FALSE;
  record->jobAborted = FALSE;
  EndLowRibbonAlert(record);
  record->jobDataSeen = FALSE;
  return TRUE;
}

}  // namespace cardmonitor
