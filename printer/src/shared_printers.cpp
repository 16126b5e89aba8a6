// One printer per state directory in a process, however many ports open it.
#include <filesystem>
#include <map>
#include <mutex>

#include "virtual_printer/printer.h"

namespace vprinter {

std::shared_ptr<VirtualPrinter> SharedPrinter(const std::string& stateDir) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<VirtualPrinter>> printers;
  std::error_code code;
  std::string key = std::filesystem::weakly_canonical(std::filesystem::absolute(stateDir, code), code).string();
  if (code || key.empty()) key = stateDir;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto printer = printers[key].lock()) return printer;
  PrinterOptions options;
  options.stateDir = stateDir;
  // The printer behind a port prints batches as long as the process runs, and every card is on disk:
  // memory holds only the last few (a two-sided colour card is some 7 MB of planes).
  options.cardsKept = 2;
  auto printer = std::make_shared<VirtualPrinter>(options);
  printers[key] = printer;
  return printer;
}

std::shared_ptr<Link> OpenInProcess(const std::string& stateDir) { return SharedPrinter(stateDir); }

}  // namespace vprinter
