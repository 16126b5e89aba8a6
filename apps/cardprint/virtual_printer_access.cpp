#include "virtual_printer_access.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/text_encoding.h"
#include "host/port.h"
#include "host/system_root.h"

namespace cardprint {

std::string VirtualPrinterStateDir() { return host::SystemRoot() + "/virtual-printer"; }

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

std::set<unsigned> CardFolders(const std::string& stateDir) {
  std::set<unsigned> numbers;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(stateDir + "/cards", ec)) {
    const std::string name = entry.path().filename().string();
    char* end = nullptr;
    const unsigned long number = std::strtoul(name.c_str(), &end, 10);
    if (!name.empty() && *end == 0 && entry.is_directory(ec)) numbers.insert(static_cast<unsigned>(number));
  }
  return numbers;
}

CardResult NewCards(const std::string& stateDir, const std::set<unsigned>& before) {
  CardResult result;
  for (const unsigned number : CardFolders(stateDir)) {
    if (before.count(number) != 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%04u", number);
    const std::filesystem::path dir = std::filesystem::path(stateDir) / "cards" / name;
    std::ifstream summary(dir / "card.txt");
    std::string first;
    std::getline(summary, first);
    if (first.find("rejected") != std::string::npos) {
      ++result.rejected;
      continue;
    }
    ++result.finished;
    std::error_code ec;
    for (const char* side : {"front.png", "back.png"})
      if (std::filesystem::exists(dir / side, ec)) result.pictures.push_back((dir / side).string());
  }
  return result;
}

bool ControlPrinter(const std::string& line, std::string* reply) { return host::ControlVirtualPrinter(line, reply); }

}  // namespace cardprint
