#include "ui/channel/raw_job_sender.h"

#include "win/spooler.h"

namespace cardprops {

bool SendSpecialJob(std::u16string_view printerName, std::u16string_view documentName,
                    const std::vector<std::string_view>& pieces) {
  std::u16string name(printerName);
  std::u16string document(documentName);
  std::u16string datatype = WSTR("RAW");
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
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
  ClosePrinter(printer);
  return started;
}

}  // namespace cardprops
