/*
 * Checks for the ribbon information file and, to get it written, pushes an empty job through the
 * spooler and waits for it. A job that fails or times out is deleted, so it does not linger in the
 * queue.
 */
#include "ribbon_priming.h"

#include <chrono>
#include <filesystem>

#include "host/clock.h"
#include "host/spooler.h"
#include "host/system_root.h"

namespace cardprint {

bool RibbonFileExists() {
  std::error_code ec;
  // Either folder will do. Passing the error code keeps an unreadable folder from throwing; it
  // counts as no file.
  for (const host::RootFolder folder : {host::RootFolder::CommonDocuments, host::RootFolder::CommonAppData})
    if (std::filesystem::exists(host::RootFolderPath(folder) + "/qxRibmod.ini", ec)) return true;
  return false;
}

bool PrimeRibbonFile(const PrinterConnection& printer, std::string* error) {
  std::u16string name = u"cardprint ribbon check";
  std::u16string datatype = u"RAW";
  DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
  const DWORD job = StartDocPrinterW(printer.handle(), 1, reinterpret_cast<LPBYTE>(&info));
  if (job == 0) {
    *error = "the printer refused a job (" + LastErrorText() + ")";
    return false;
  }
  if (!EndDocPrinter(printer.handle())) {
    host::DeleteJob(job);
    *error = "the printer refused a job (" + LastErrorText() + ")";
    return false;
  }
  // The empty job leaves at once unless the port cannot be reached, which the spooler retries for ever.
  const double start = host::PlatformTimeMs();
  const auto startReal = std::chrono::steady_clock::now();
  while (!host::WaitForJob(job, 150)) {
    // Both limits must pass, 60 seconds of platform time and 5 real seconds, so a platform clock
    // that runs ahead cannot end the wait at once.
    if (host::PlatformTimeMs() - start > 60000 && std::chrono::steady_clock::now() - startReal > std::chrono::seconds(5)) {
      host::DeleteJob(job);
      // Gives the deleted job up to 5 seconds to go; the outcome does not change the error.
      host::WaitForJob(job, 5000);
      *error = "the printer cannot be reached: it did not take a job";
      return false;
    }
  }
  return true;
}

}  // namespace cardprint
