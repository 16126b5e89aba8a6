#include "virtual_printer_access.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "common/text_encoding.h"
#include "host/port.h"
#include "host/system_root.h"

namespace cardprint {

std::string VirtualPrinterStateDir() { return host::SystemRoot() + "/virtual-printer"; }

std::shared_ptr<vprinter::VirtualPrinter> VirtualPrinterOfRoot() {
  return vprinter::SharedPrinter(VirtualPrinterStateDir());
}

bool FindPrinterDevice(const PrinterConnection& printer, PrinterDevice* out, std::string* error) {
  DWORD needed = 0;
  GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterW(printer.handle(), 2, buffer.data(), needed, &needed)) {
    *error = "cannot read the printer's record (" + LastErrorText() + ")";
    return false;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  PrinterDevice device;
  if (info->pPortName != nullptr) device.port = card::Utf16ToUtf8(info->pPortName);
  device.device = host::PortDevice(device.port);
  if (device.device == "sim:") device.stateDir = VirtualPrinterStateDir();
  *out = device;
  return true;
}

std::vector<std::string> CardPicturePaths(const vprinter::VirtualPrinter& printer, unsigned first, unsigned end,
                                          unsigned* rejected) {
  std::vector<std::string> paths;
  *rejected = 0;
  std::vector<unsigned> dropped;
  for (const vprinter::PrintedCard& card : printer.Cards())
    if (card.number >= first && card.number < end && card.rejected) dropped.push_back(card.number);
  *rejected = static_cast<unsigned>(dropped.size());
  for (unsigned number = first; number < end; ++number) {
    if (std::find(dropped.begin(), dropped.end(), number) != dropped.end()) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%04u", number);
    const std::string dir = printer.StateDir() + "/cards/" + name;
    for (const char* side : {"front.png", "back.png"}) {
      const std::string path = dir + "/" + side;
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) paths.push_back(path);
    }
  }
  return paths;
}

}  // namespace cardprint
