/*
 * Keeps a spooler printer in step with each PAPPL printer and turns ribbon answers into PAPPL's
 * supplies and reasons. The functions share one record per printer id, guarded by one mutex:
 * EnsurePlatformPrinter stores the bound device there, SetPrinting the busy mark,
 * RefreshPrinterStatus the ribbon and the reasons last set. Ribbon requests run without the mutex,
 * so a slow answer does not hold up work on other printers.
 */
#include "platform_printers.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "host/port.h"
#include "host/spooler.h"
#include "printer_connection.h"
#include "printer_requests.h"
#include "ribbon_supply.h"

namespace cardipp {
namespace {

struct PrinterRecord {
  std::string boundUri;
  bool printing = false;
  RibbonState ribbon;
  pappl_preason_t statusReasons = PAPPL_PREASON_NONE;
};

std::mutex mutex;
std::map<int, PrinterRecord> records;  // by PAPPL printer id

// Reasons a finished refresh clears when they no longer apply, whether or not the record remembers
// setting them.
constexpr pappl_preason_t kStatusReasons =
    PAPPL_PREASON_MARKER_SUPPLY_EMPTY | PAPPL_PREASON_MARKER_SUPPLY_LOW | PAPPL_PREASON_OFFLINE;

}  // namespace

std::string PortOfPrinter(int id) {
  char port[16];
  // The clamp keeps the number within 100 to 999, three digits after USB.
  std::snprintf(port, sizeof port, "USB%03d", 100 + std::clamp(id, 0, 899));
  return port;
}

bool EnsurePlatformPrinter(pappl_printer_t* printer, std::string* error) {
  const int id = papplPrinterGetID(printer);
  const std::string name = papplPrinterGetName(printer);
  const char* uri = papplPrinterGetDeviceURI(printer);
  const std::string device = uri != nullptr ? uri : "";
  std::lock_guard<std::mutex> lock(mutex);
  PrinterRecord& record = records[id];
  const std::vector<std::string> known = host::ListPrinters();
  const bool exists = std::find(known.begin(), known.end(), name) != known.end();
  // After a start the record holds no URI, so an existing printer with a device has its port bound
  // again.
  if (exists && record.boundUri == device) return true;
  const std::string port = PortOfPrinter(id);
  if (!exists) {
    if (!host::AddPrinter(name, port, device, error)) return false;
  } else if (!host::BindPort(port, device, error) || !host::SetPrinterPort(name, port)) {
    if (error->empty()) *error = "the printer's port could not be moved to " + port;
    return false;
  }
  record.boundUri = device;
  return true;
}

void SetPrinting(pappl_printer_t* printer, bool printing) {
  std::lock_guard<std::mutex> lock(mutex);
  records[papplPrinterGetID(printer)].printing = printing;
}

void RefreshPrinterStatus(pappl_printer_t* printer) {
  const int id = papplPrinterGetID(printer);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The lock ends with this block because EnsurePlatformPrinter takes the same mutex, which is
    // not recursive.
    if (records[id].printing) return;
  }
  std::string error;
  if (!EnsurePlatformPrinter(printer, &error)) return;
  cardprint::PrinterConnection connection;
  if (!connection.Open(papplPrinterGetName(printer), &error)) return;
  std::string answer;
  RibbonState ribbon;
  const bool answered = cardprint::SendRequest(connection, "\x1b!RIBBON\r", &answer, &error);
  if (answered) ribbon.code = LeadingNumber(answer).value_or(-1);
  if (answered && ribbon.code > 0 && RibbonIsCounted(ribbon.code) &&
      cardprint::SendRequest(connection, "\x1b!RIBLEN\r", &answer, &error))
    ribbon.remaining = LeadingNumber(answer);

  const pappl_preason_t reasons = answered ? ReasonsOf(ribbon) : pappl_preason_t{PAPPL_PREASON_OFFLINE};
  pappl_preason_t previous = PAPPL_PREASON_NONE;
  {
    std::lock_guard<std::mutex> lock(mutex);
    PrinterRecord& record = records[id];
    // A new ribbon, or one with more left than ever seen, is full.
    if (ribbon.code != record.ribbon.code) record.ribbon.fullCount = 0;
    // With counts of 200 and later 150 for one ribbon code this stays 200, and SupplyOf shows 75
    // percent.
    ribbon.fullCount = std::max(record.ribbon.fullCount, ribbon.remaining.value_or(0));
    if (answered) record.ribbon = ribbon;
    ribbon = record.ribbon;
    previous = record.statusReasons;
    record.statusReasons = reasons;
  }
  pappl_supply_t supply = SupplyOf(ribbon);
  papplPrinterSetSupplies(printer, 1, &supply);
  // The last argument names what to remove; reasons that hold now are masked out of it, so they
  // are not set and cleared in one call.
  papplPrinterSetReasons(printer, reasons, (previous | kStatusReasons) & ~reasons);
}

}  // namespace cardipp
