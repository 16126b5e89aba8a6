/*
 * Answers printer-data requests that arrive at the port as a value name, a control code, or both.
 * GetPrinterDataFromPortImpl settles two names by itself, then opens the lower port unless a job
 * holds it, and hands the request to the lower monitor, to a file or cleaning routine, or to
 * PrinterCommand. PrinterCommand answers from the port record and its status where it can;
 * otherwise it writes the command and a status query and collects the reply through ReadAnswer.
 * The record's readyMode carries state from one request to the next, and the port is closed again
 * before the long wait after a reset.
 */
#include "monitor/service_requests.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "common/printer_commands.h"
#include "monitor/cleaning.h"
#include "monitor/client_file.h"
#include "monitor/command_file.h"
#include "monitor/error_table.h"
#include "monitor/file_transfer.h"
#include "monitor/firmware_download.h"
#include "monitor/module_state.h"
#include "monitor/port_io.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/last_error.h"
#include "win/spooler.h"
#include "win/version.h"
#include "common/wide_string.h"

namespace cardmonitor {
namespace {

constexpr DWORD kResetAnswerWaitMs = 10000;

// The bytes of a byte-string value name, up to its first zero byte.
std::string_view NameBytes(const WCHAR* valueName) {
  // A UTF-16 name in plain ASCII yields just its first character here, because the high byte of
  // that character is zero. File requests are therefore looked for in the wide text instead.
  if (valueName == nullptr) return {};
  const char* bytes = reinterpret_cast<const char*>(valueName);
  return std::string_view(bytes, std::strlen(bytes));
}

bool IsNtFamily() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool BeginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool Contains(const WCHAR* text, const WCHAR* part) {
  if (text == nullptr) return false;
  return card::WideStringView(text).find(part) != card::WideStringView::npos;
}

// outSize counts bytes, so one WCHAR needs 2. The returned count is 1 whichever width was stored,
// and also when there was no buffer to store into.
void StoreByteAnswer(BYTE value, WCHAR* outBuffer, DWORD outSize, DWORD* returned) {
  if (outBuffer != nullptr && outSize >= 2) {
    *outBuffer = value;  // a 16-bit value whose low byte is the answer
  } else if (outBuffer != nullptr && outSize == 1) {
    *reinterpret_cast<BYTE*>(outBuffer) = value;
  }
  *returned = 1;
}

// Opens the lower port for a request when no job owns it.
bool OpenForRequest(PortRecord* record) {
  // The job already has the port open. Starting a second document here, or ending one in
  // CloseForRequest, would disturb the job's own.
  if (record->jobBusy != 0) return true;
  if (record->lowerMonitor.pfnStartDocPort == nullptr ||
      !record->lowerMonitor.pfnStartDocPort(record->lowerPort, record->printerName, 0, 0, nullptr)) {
    return false;
  }
  // The token is kept so that CloseForRequest can give the thread its client identity back; until
  // then the request runs as the spooler itself.
  record->clientToken = RevertToPrinterSelf();
  return true;
}

void CloseForRequest(PortRecord* record) {
  if (record->jobBusy != 0) return;
  if (record->lowerMonitor.pfnEndDocPort != nullptr) record->lowerMonitor.pfnEndDocPort(record->lowerPort);
  if (record->clientToken != nullptr) {
    ImpersonatePrinterClient(record->clientToken);
    record->clientToken = nullptr;
  }
}

// The requests that carry a path, and the cleaning dialogue, in the order they are told apart.
enum class FileRequest { kNone, kFirmware, kRawFile, kCommandFile, kCleaning };

// The path requests are searched as UTF-16 and may stand anywhere in the name; the cleaning
// request is searched as bytes. The first match wins.
FileRequest FileRequestOf(const WCHAR* valueName, std::string_view name) {
  if (Contains(valueName, WSTR("download:"))) return FileRequest::kFirmware;
  if (Contains(valueName, WSTR("PrintFile:"))) return FileRequest::kRawFile;
  if (Contains(valueName, WSTR("sendcmds:"))) return FileRequest::kCommandFile;
  if (name.find("\x1b" "CLEAN\r") != std::string_view::npos) return FileRequest::kCleaning;
  return FileRequest::kNone;
}

// A failed cleaning answers with the text, cut with its terminating zero to the caller's buffer.
void StoreCleanFailed(BYTE* out, DWORD outSize, DWORD* returned) {
  static constexpr char kCleanFailed[] = "Clean Failed";
  DWORD length = sizeof kCleanFailed;  // with the zero
  if (out == nullptr || outSize == 0) {
    *returned = 0;
    return;
  }
  // The text takes 13 bytes with its zero. A buffer of 5 receives "Clea" and a zero, and 5 is
  // returned.
  DWORD copy = length <= outSize ? length : outSize;
  std::memcpy(out, kCleanFailed, copy);
  out[copy - 1] = 0;
  *returned = copy;
}

// Cleaning returns TRUE whatever its outcome, so the caller must read the buffer to learn it. The
// three file routines report through their own result and leave the returned count at 0.
BOOL ServeFileRequest(PortRecord* record, FileRequest kind, const WCHAR* valueName, WCHAR* outBuffer, DWORD outSize,
                      DWORD* returned, bool* cleaningCancelled) {
  switch (kind) {
    case FileRequest::kFirmware: return DownloadFirmware(RequestPath(valueName), record);
    case FileRequest::kRawFile: return SendRawFile(RequestPath(valueName), record);
    case FileRequest::kCommandFile: return SendCommandFile(RequestPath(valueName), record);
    case FileRequest::kCleaning:
      switch (RunCleaning(record)) {
        case CleaningResult::kDone: StoreByteAnswer(static_cast<BYTE>(card::kAck), outBuffer, outSize, returned); break;
        case CleaningResult::kCancelled: *cleaningCancelled = true; break;  // answered after the reset's wait
        case CleaningResult::kFailed: StoreCleanFailed(reinterpret_cast<BYTE*>(outBuffer), outSize, returned); break;
      }
      return TRUE;
    case FileRequest::kNone: break;
  }
  return TRUE;
}

BOOL PrinterCommand(PortRecord* record, std::string_view name, BYTE* out, DWORD outSize, DWORD* returned,
                    bool ntFamily, bool* resetLike) {
  *returned = 0;
  bool jobActive = ntFamily && (record->flags & kJobActive) != 0;
  bool isReady = name.substr(0, 9) == "\x1bISREADY\r";
  // While a job is active the printer's channel belongs to it. The ISREADY question is let through
  // because its answer comes from the record, without any exchange with the printer.
  if (jobActive && !isReady) {
    record->readyMode = 0;
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  if (isReady) {
    record->readyMode = 1;
    bool busy = record->jobDataSeen || record->jobBusy == 1;
    if (out != nullptr && outSize >= 2) {
      *reinterpret_cast<WCHAR*>(out) = busy ? 0 : 1;
    } else if (out != nullptr && outSize == 1) {
      *out = busy ? 0 : 1;
    }
    *returned = 1;
    return TRUE;
  }
  if (BeginsWith(name, "\x1bMS 2")) {
    record->readyMode = 0;
  } else if (record->readyMode && BeginsWith(name, "\x1bMO")) {
    record->readyMode = 0;
  }
  *resetLike = name == "\x1bR\r" || name == "\x1bRESET\r" || (name.size() >= 8 && BeginsWith(name, "\x1b" "CLEAN "));
  // In ready mode the port status stands in for an exchange with the printer. A printer that is
  // not ready still gives TRUE: the difference lies in the answer byte and the last error. Outside
  // ready mode the name is sent on like other commands.
  if (!*resetLike && record->readyMode && BeginsWith(name, "\x1b" "CHECK_STATUS\r")) {
    if (StatusReady(ReadPortStatus(record))) {
      if (out != nullptr && outSize >= 1) *out = static_cast<BYTE>(card::kAck);
      if (out != nullptr && outSize >= 2) out[1] = 0;
    } else {
      // Not ready: the bits the ready test looks at.
      if (out != nullptr && outSize >= 1) *out = card::kStatusReadyMask;
      if (out != nullptr && outSize >= 2) out[1] = 0;
      SetLastError(ERROR_INVALID_PRINTER_STATE);
    }
    *returned = 1;
    return TRUE;
  }
  // Held from the write through the read, so that another exchange under the same lock cannot take
  // this command's answer.
  std::lock_guard<std::mutex> exchange(PortExchangeLock(record));
  // Only a USB printer is written to; on any other port the request only reads (a file's reading fails).
  if (IsUsbPort(record)) {
    DWORD written = 0;
    bool ok = WriteLowerAll(record, reinterpret_cast<const BYTE*>(name.data()), static_cast<DWORD>(name.size()),
                            &written);
    *returned = written;
    if (!ok) return FALSE;
    // A reset is not followed by a query or a read; the entry function waits and supplies the
    // acknowledgement itself.
    if (*resetLike) return TRUE;
    if (!WriteLowerAll(record, card::cmd::kStatusQuery)) return FALSE;
  }
  // ReadAnswer starts the count again from 0, so the number of bytes written reaches the caller
  // only when the function leaves before this point.
  BOOL result = ReadAnswer(record, out, outSize, returned);
  // A refusal is replaced by its status word, even if the read itself failed after delivering
  // bytes. One byte is reserved for the zero, which the count leaves out: a 4-byte buffer gets at
  // most 3 characters and returns 3.
  if (*returned > 0 && out[0] == static_cast<BYTE>(card::kNak)) {
    const char* word = StatusWordForAnswer(out, *returned);
    std::size_t length = std::strlen(word);
    if (outSize == 0) {
      *returned = 0;
    } else {
      std::size_t copy = length < outSize - 1 ? length : outSize - 1;
      std::memcpy(out, word, copy);
      out[copy] = 0;
      *returned = static_cast<DWORD>(copy);
    }
  }
  return result;
}

}  // namespace

bool ReadAnswer(PortRecord* record, BYTE* answer, DWORD size, DWORD* returned) {
  *returned = 0;
  if (answer == nullptr || size == 0) return false;
  if (IsFilePort(record)) {
    SetLastError(kFileAnswersNothing);
    return false;
  }
  int aborted = 0;
  // The clock is not restarted by interrupted reads. The unsigned difference stays right when the
  // tick count wraps: from 0xFFFFFF00 to 0x100 gives 512 ms.
  DWORD silentSince = GetTickCount();
  for (;;) {
    DWORD read = 0;
    if (!ReadLower(record, answer, size, &read)) {
      if (GetLastError() == ERROR_OPERATION_ABORTED && aborted < 2) {
        ++aborted;
        continue;
      }
      *returned = read > size ? size : read;
      return false;
    }
    if (read > 0) {
      *returned = read > size ? size : read;
      return true;
    }
    // A silent printer is given a few seconds, not forever.
    if (GetTickCount() - silentSince >= kSilentPrinterMs) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    Sleep(kEmptyReadWaitMs);
  }
}

bool RequestPrinterCommand(PortRecord* record, std::string_view command, BYTE* answer, DWORD answerSize,
                           DWORD* returned) {
  std::string name(command);
  // Four zeros guarantee a whole zero WCHAR whatever the length. The three bytes of "\eR\r" pair
  // up as ESC-R, CR-zero, zero-zero, so the wide searches stop there.
  name.append(4, '\0');  // where UTF-16 text would end
  return GetPrinterDataFromPortImpl(record, 0, reinterpret_cast<const WCHAR*>(name.data()), nullptr, 0,
                                    reinterpret_cast<WCHAR*>(answer), answerSize, returned);
}

BOOL GetPrinterDataFromPortImpl(PortRecord* record, DWORD controlCode, const WCHAR* valueName, WCHAR* inBuffer,
                                DWORD inSize, WCHAR* outBuffer, DWORD outSize, DWORD* returned) {
  DWORD ignored = 0;
  if (returned == nullptr) returned = &ignored;
  *returned = 0;
  std::string_view name = NameBytes(valueName);
  if (controlCode == 0 && valueName != nullptr) {
    char fixed[12] = {};
    // The copy includes the terminating zero if it fits. HIDDONE must therefore match exactly,
    // while ISHIDREADY fills all 12 bytes and also matches when more text follows.
    std::memcpy(fixed, valueName, std::min<std::size_t>(name.size() + 1, sizeof fixed));
    if (std::memcmp(fixed, "\x1bISHIDREADY\r", 12) == 0 || std::memcmp(fixed, "\x1bHIDDONE\r\0\0\0", 12) == 0) {
      StoreByteAnswer(1, outBuffer, outSize, returned);
      return TRUE;
    }
  }

  // From here on each path must reach CloseForRequest, or the port stays open and the thread keeps
  // the spooler's identity. A name that fits none of the branches below succeeds with nothing
  // returned.
  if (!OpenForRequest(record)) return FALSE;
  bool ntFamily = IsNtFamily();
  bool resetLike = false;
  bool cleaningCancelled = false;
  BOOL result = TRUE;
  if (controlCode != 0) {
    if (record->lowerMonitor.pfnGetPrinterDataFromPort == nullptr) {
      result = FALSE;
    } else {
      result = record->lowerMonitor.pfnGetPrinterDataFromPort(record->lowerPort, controlCode, const_cast<WCHAR*>(valueName),
                                                              inBuffer, inSize, outBuffer, outSize, returned);
    }
  } else if (FileRequest kind = FileRequestOf(valueName, name); kind != FileRequest::kNone) {
    if (ntFamily && (record->flags & kJobActive) != 0) {
      record->readyMode = 0;
      SetLastError(ERROR_BUSY);
      result = FALSE;
    } else {
      result = ServeFileRequest(record, kind, valueName, outBuffer, outSize, returned, &cleaningCancelled);
    }
  } else if (!name.empty() && name[0] == card::kEsc) {
    result = PrinterCommand(record, name, reinterpret_cast<BYTE*>(outBuffer), outSize, returned, ntFamily,
                            &resetLike);
    if (!result && (record->flags & kJobActive) != 0) record->readyMode = 0;
  }
  CloseForRequest(record);
  // The wait comes after the port is released, so the port is not held open for those ten seconds.
  // The acknowledgement then replaces the count of written bytes, and ready mode has to be asked
  // for again.
  if ((resetLike && result) || cleaningCancelled) {
    Sleep(kResetAnswerWaitMs);
    StoreByteAnswer(static_cast<BYTE>(card::kAck), outBuffer, outSize, returned);
    record->readyMode = 0;
  }
  return result;
}

}  // namespace cardmonitor
