/*
 * Finds out what device stands behind a printer's port, sends control lines to it when it is a
 * virtual printer, and collects the cards it has written. FindPrinterDevice reads the port name
 * from the printer's record, and DeviceOfAddress sorts the address into a PrinterDevice that
 * ControlPrinter then acts on. To learn what a job produced, take CardFolders before the job and
 * hand that set to NewCards afterwards.
 */
#include "virtual_printer_access.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/text_encoding.h"
#include "host/port.h"
#include "host/system_root.h"
#include "virtual_printer/link.h"

namespace cardprint {

std::string VirtualPrinterStateDir() { return host::SystemRoot() + "/virtual-printer"; }

bool FindPrinterDevice(const PrinterConnection& printer, PrinterDevice* out, std::string* error) {
  DWORD needed = 0;
  // The first call has no buffer and serves to learn the size needed; a size still at 0 means the
  // record could not be read at all.
  GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !GetPrinterW(printer.handle(), 2, buffer.data(), needed, &needed)) {
    *error = "cannot read the printer's record (" + LastErrorText() + ")";
    return false;
  }
  // pPortName points into buffer, so the name is copied into a string before the buffer goes away.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const std::string port = info->pPortName != nullptr ? card::Utf16ToUtf8(info->pPortName) : std::string();
  *out = DeviceOfAddress(port, host::PortDevice(port));
  return true;
}

// At most one of stateDir and socket is set: "sim:" exactly gives the state folder, and
// "sim:unix:/run/p" gives the socket "/run/p". Any other address leaves both empty, which makes
// IsVirtual false.
PrinterDevice DeviceOfAddress(const std::string& port, const std::string& address) {
  constexpr std::string_view kSocketPrefix = "sim:unix:";
  PrinterDevice device;
  device.port = port;
  device.device = address;
  if (address == "sim:") device.stateDir = VirtualPrinterStateDir();
  if (address.rfind(kSocketPrefix, 0) == 0) device.socket = address.substr(kSocketPrefix.size());
  return device;
}

PrinterDevice RootVirtualPrinter() { return DeviceOfAddress("", "sim:"); }

// A missing folder gives an empty set, since the error goes to ec instead of being thrown.
std::set<unsigned> CardFolders(const std::string& stateDir) {
  std::set<unsigned> numbers;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(stateDir + "/cards", ec)) {
    const std::string name = entry.path().filename().string();
    char* end = nullptr;
    const unsigned long number = std::strtoul(name.c_str(), &end, 10);
    // The whole name must be a number: "0007" counts as 7, while "7a" is passed over.
    if (!name.empty() && *end == 0 && entry.is_directory(ec)) numbers.insert(static_cast<unsigned>(number));
  }
  return numbers;
}

CardResult NewCards(const std::string& stateDir, const std::set<unsigned>& before, unsigned long job) {
  CardResult result;
  for (const unsigned number : CardFolders(stateDir)) {
    if (before.count(number) != 0) continue;
    char name[16];
    // Builds the folder name back from the number, 7 becoming "0007".
    std::snprintf(name, sizeof name, "%04u", number);
    const std::filesystem::path dir = std::filesystem::path(stateDir) / "cards" / name;
    std::ifstream summary(dir / "card.txt");
    std::string first, line;
    std::getline(summary, first);
    // 0 stands for no job noted. Such a card, or one without a readable card.txt, is counted among
    // the others when a real job is asked for, but adds nothing to otherJobs.
    unsigned long cardJob = 0;
    while (std::getline(summary, line))
      if (line.rfind("job: ", 0) == 0) cardJob = std::strtoul(line.c_str() + 5, nullptr, 10);
    if (cardJob != job) {
      ++result.others;
      if (cardJob != 0) result.otherJobs.insert(cardJob);
      continue;
    }
    if (first.find("rejected") != std::string::npos) {
      ++result.rejected;
      continue;
    }
    ++result.finished;
    // Noted before the pictures are added: if the first card has two sides, the entries begin 0,
    // 2. A card without pictures gets the same start as the one after it.
    result.firstPicture.push_back(result.pictures.size());
    std::error_code ec;
    for (const char* side : {"front.png", "back.png"})
      if (std::filesystem::exists(dir / side, ec)) result.pictures.push_back((dir / side).string());
  }
  return result;
}

bool ControlPrinter(const PrinterDevice& device, const std::string& line, std::string* reply) {
  if (!device.socket.empty()) return vprinter::ControlAtSocket(device.socket, line, reply);
  if (!device.stateDir.empty()) return host::ControlVirtualPrinter(line, reply);
  *reply = "port " + device.port + " is bound to " + (device.device.empty() ? "no device" : device.device) +
           ", not to the virtual printer";
  return false;
}

}  // namespace cardprint
