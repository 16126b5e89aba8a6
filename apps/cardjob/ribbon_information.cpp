#include "ribbon_information.h"

#include <filesystem>

#include "host/spooler.h"
#include "host/system_root.h"
#include "win/errors.h"
#include "win/registry.h"
#include "win/spooler.h"

namespace cardprint {
namespace {

// A document name of its own, so the queue and the printer's transcript say what the job was for.
constexpr char16_t kJobStartDocument[] = WSTR("cardprint: ribbon query");
// Real milliseconds the empty job gets to leave the printer once started.
constexpr unsigned kLeaveWaitMs = 30000;

// Systems of version 6 and later keep shared files in the common documents, older ones in the common
// application data; the monitor and the renderer choose the same way.
bool SharedFilesInCommonDocuments() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WSTR("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  char16_t version[129] = {};
  DWORD size = sizeof version - sizeof(char16_t);
  DWORD type = 0;
  const LONG status =
      RegQueryValueExW(key, WSTR("CurrentVersion"), nullptr, &type, reinterpret_cast<LPBYTE>(version), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && std::u16string_view(version).find(WSTR("6.")) != std::u16string_view::npos;
}

}  // namespace

std::string RibbonInformationPath() {
  const host::RootFolder folder =
      SharedFilesInCommonDocuments() ? host::RootFolder::CommonDocuments : host::RootFolder::CommonAppData;
  return (std::filesystem::path(host::RootFolderPath(folder)) / "qxRibmod.ini").string();
}

bool RibbonInformationPresent() {
  std::error_code ec;
  return std::filesystem::is_regular_file(RibbonInformationPath(), ec);
}

bool RibbonInformationBlocked() {
  std::error_code ec;
  const auto status = std::filesystem::status(RibbonInformationPath(), ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

JobStartResult RunJobStart(const PrinterConnection& printer, const std::function<bool()>& cancelled,
                           std::string* error) {
  std::u16string document = kJobStartDocument;
  std::u16string datatype = WSTR("RAW");
  DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
  const DWORD jobId = StartDocPrinterW(printer.handle(), 1, reinterpret_cast<LPBYTE>(&info));
  if (jobId == 0) {
    *error = "the spooler refused the job (" + LastErrorText() + ")";
    return JobStartResult::Failed;
  }
  // StartDocPrinterW returns once the monitor's first job start has returned: it has written the file,
  // or it could not start the job at all.
  const bool written = RibbonInformationPresent();
  EndDocPrinter(printer.handle());
  if (!written) {
    host::DeleteJob(jobId);
    host::WaitForJob(jobId, 5000);
    return cancelled && cancelled() ? JobStartResult::Cancelled : JobStartResult::Unreachable;
  }
  if (!host::WaitForJob(jobId, kLeaveWaitMs)) {
    host::DeleteJob(jobId);
    host::WaitForJob(jobId, 5000);
  }
  return JobStartResult::Done;
}

}  // namespace cardprint
