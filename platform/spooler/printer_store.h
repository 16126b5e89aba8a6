// Printers kept in the system root: one folder per printer with its record and stored settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace spooler {

inline constexpr const char* kDefaultPrinterName = "Quilo Tessel Card Printer";
inline constexpr const char* kDefaultPort = "USB001";
inline constexpr const char* kDefaultDevice = "sim:";

struct PrinterRecord {
  std::string name;          // UTF-8
  std::string port;
  std::string driverName;
  std::string monitorPath;   // language monitor library; empty: the port monitor is used directly
  DWORD attributes = 0;
};

// Creates the default printer (and binds its port) the first time a root is used.
bool EnsureDefaultPrinter();
bool LoadPrinter(const std::string& name, PrinterRecord* out);  // exact name, then without regard to case
bool SavePrinter(const PrinterRecord& record);
bool AddPrinter(const PrinterRecord& record, std::string* error);
bool RemovePrinter(const std::string& name);
std::vector<PrinterRecord> ListPrinters();
// The printer with PRINTER_ATTRIBUTE_DEFAULT (the first one, should several have it), else the one made
// with the root.
std::string DefaultPrinter();
bool SetDefaultPrinter(const std::string& name);  // false when there is no such printer

// The stored default settings record; when none was stored yet, the default one (public part and
// the driver data file behind it) is built.
bool LoadDevmode(const std::string& printerName, std::vector<std::uint8_t>* out);
bool SaveDevmode(const std::string& printerName, const void* data, std::size_t size);
std::vector<std::uint8_t> DefaultDevmode(const std::string& printerName);

// Paths of the driver files the printer's driver information names.
std::string DriverLibraryPath(const char* fileName);
std::string DataFilePath();
std::string DefaultMonitorPath();

std::string PrinterFolder(const std::string& name);
std::string SpoolLockPath();

}  // namespace spooler
