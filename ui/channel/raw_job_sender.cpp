/*
 * Sends byte pieces to a printer as one RAW document with a single page. One function opens and
 * closes the printer around the job; the other does the writing on a handle its caller owns, so
 * both ways produce the same job.
 */
#include "ui/channel/raw_job_sender.h"

#include "win/spooler.h"
#include "common/wide_string.h"

namespace cardprops {

bool WriteSpecialJob(HANDLE printer, card::WideStringView documentName, const std::vector<std::string_view>& pieces) {
  // DOC_INFO_1W takes writable string pointers, so name and datatype live in local copies that
  // outlast the spooler calls.
  card::WideString document(documentName);
  card::WideString datatype = WSTR("RAW");
  DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
  bool started = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
  if (started) {
    StartPagePrinter(printer);
    for (std::string_view piece : pieces) {
      DWORD written = 0;
      WritePrinter(printer, const_cast<char*>(piece.data()), static_cast<DWORD>(piece.size()), &written);
    }
    EndPagePrinter(printer);
    EndDocPrinter(printer);
  }
  return started;
}

bool SendSpecialJob(card::WideStringView printerName, card::WideStringView documentName,
                    const std::vector<std::string_view>& pieces) {
  card::WideString name(printerName);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
  bool started = WriteSpecialJob(printer, documentName, pieces);
  ClosePrinter(printer);
  return started;
}

}  // namespace cardprops
