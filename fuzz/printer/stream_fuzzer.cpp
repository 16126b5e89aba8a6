// Any bytes offered to the printer, in pieces, with strict mode chosen by the first byte.
#include <cstddef>
#include <cstdint>

#include "virtual_printer/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  vprinter::VirtualPrinter printer(vprinter::PrinterOptions{});
  printer.SetStrict(data[0] & 1);
  const std::size_t piece = 1 + (data[0] >> 1);
  std::uint8_t answer[64];
  for (std::size_t at = 1; at < size;) {
    std::size_t taken = 0;
    printer.Write(data + at, size - at < piece ? size - at : piece, &taken);
    if (taken == 0) break;
    at += taken;
    std::size_t got = 0;
    printer.Read(answer, sizeof answer, &got);
    std::uint8_t status = 0;
    printer.Status(&status);
    if (data[at - 1] == 0x07) printer.PressButton();
  }
  printer.EjectUnfinished();
  return 0;
}
