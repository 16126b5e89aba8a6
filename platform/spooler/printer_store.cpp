/*
 * Keeps each printer as a folder with a text record and an optional devmode, plus an index file
 * that lists the folders. Functions that change the set of printers or the default flag hold the
 * spool lock over their whole read and write. LoadPrinter and ListPrinters take no lock, which
 * lets those functions call them while holding it. EnsureDefaultPrinter sets up the first printer
 * once per root, and AddPrinter runs it before adding another.
 */
#include "platform/spooler/printer_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/card_settings.h"
#include "common/settings_defaults.h"
#include "common/text_encoding.h"
#include "host/driver_files.h"
#include "host/port.h"
#include "host/system_root.h"
#include "platform/port/record_file.h"
#include "win/spooler.h"

namespace spooler {
namespace {

std::string PrintersRoot() { return host::RootFolderPath(host::RootFolder::Printers); }
std::string RecordPath(const std::string& name) { return PrinterFolder(name) + "/printer.txt"; }
std::string DevmodePath(const std::string& name) { return PrinterFolder(name) + "/devmode.bin"; }
std::string CreatedMarkerPath() { return PrintersRoot() + "/.default-created"; }

// Compares byte by byte; the unsigned char parameters keep bytes from 0x80 up within the range
// tolower accepts.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool ValidPrinterName(const std::string& name) {
  // The limit counts UTF-8 bytes, not characters: 111 two-byte letters make 222 and are refused.
  if (name.empty() || name.size() > 220) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == ',' || c == '\\' || c == '!') return false;
  std::u16string wide;
  // Bytes from 0x80 up pass the loop above, so the conversion decides whether they form usable
  // text.
  return card::Utf8ToUtf16(name, &wide);
}

bool ReadRecord(const std::string& folderName, PrinterRecord* out) {
  recfile::Fields fields;
  if (!recfile::Read(PrintersRoot() + "/" + folderName + "/printer.txt", &fields)) return false;
  out->name = recfile::Get(fields, "name");
  out->port = recfile::Get(fields, "port");
  // A record without a driver gets the default driver name, but one without a name is treated as
  // unreadable. `out` may have been written even when the result is false.
  out->driverName = recfile::Get(fields, "driver", kDefaultPrinterName);
  out->monitorPath = recfile::Get(fields, "monitor");
  out->attributes = static_cast<DWORD>(recfile::GetNumber(fields, "attributes"));
  return !out->name.empty();
}

// The caller holds the spool lock, because the index is read, extended and written back as a
// whole. The record is written first, so the index does not name a printer before its record
// exists. A failed read of the index is ignored: for the first printer there is none yet.
bool AddLocked(const PrinterRecord& record) {
  if (!SavePrinter(record)) return false;
  recfile::Fields index;
  recfile::Read(PrintersRoot() + "/index.txt", &index);
  recfile::Set(&index, recfile::EncodeFileName(record.name), "1");
  return recfile::WriteAtomic(PrintersRoot() + "/index.txt", index);
}

}  // namespace

// The same encoded name serves as folder name and as index entry, which is why ListPrinters can
// use the entries as folders directly.
std::string PrinterFolder(const std::string& name) { return PrintersRoot() + "/" + recfile::EncodeFileName(name); }
std::string SpoolLockPath() { return host::RootFolderPath(host::RootFolder::Spool) + "/spool.lock"; }

// The libraries as installed in the root's driver directory, so files that lie beside the driver file
// (the ribbon names, the pictures) are found there.
std::string DriverLibraryPath(const char* fileName) {
  return host::RootFolderPath(host::RootFolder::Driver) + "/" + fileName;
}
std::string DataFilePath() { return host::DriverFilePath(host::DriverFile::DataFile); }
std::string DefaultMonitorPath() {
  return DriverLibraryPath(host::DriverFileName(host::DriverFile::MonitorLibrary).c_str());
}

bool SavePrinter(const PrinterRecord& record) {
  if (!recfile::MakeDirectories(PrinterFolder(record.name))) return false;
  recfile::Fields fields;
  recfile::Set(&fields, "name", record.name);
  recfile::Set(&fields, "port", record.port);
  recfile::Set(&fields, "driver", record.driverName);
  recfile::Set(&fields, "monitor", record.monitorPath);
  recfile::SetNumber(&fields, "attributes", record.attributes);
  return recfile::WriteAtomic(RecordPath(record.name), fields);
}

bool EnsureDefaultPrinter() {
  if (!host::EnsureSystemRoot()) return false;
  // The marker, not the printer itself, tells that setup was done, so a default printer the user
  // has removed does not come back.
  if (recfile::FileExists(CreatedMarkerPath())) return true;
  if (!recfile::MakeDirectories(PrintersRoot()) ||
      !recfile::MakeDirectories(host::RootFolderPath(host::RootFolder::Spool)))
    return false;
  // The spool folder had to be made first, because the lock file lies in it. The marker is checked
  // again under the lock, as another process may have finished the setup while this one waited.
  recfile::Lock lock(SpoolLockPath());
  if (recfile::FileExists(CreatedMarkerPath())) return true;
  PrinterRecord record;
  record.name = kDefaultPrinterName;
  record.port = kDefaultPort;
  record.driverName = kDefaultPrinterName;
  record.monitorPath = DefaultMonitorPath();
  record.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT;
  if (!AddLocked(record)) return false;
  // A device already bound to the port is kept; the default is bound only where there is none.
  if (host::PortDevice(kDefaultPort).empty() && !host::BindPort(kDefaultPort, kDefaultDevice)) return false;
  // Written last: if an earlier step fails there is no marker, and the next call goes through the
  // setup again.
  return recfile::WriteBytesAtomic(CreatedMarkerPath(), "1\n", 2);
}

// Tries the folder of the exact name first, then goes through the index without regard to ASCII
// case, so a name typed in another case still finds its printer. `out` counts only when the result
// is true, as the first try may fill it with a record that does not match.
bool LoadPrinter(const std::string& name, PrinterRecord* out) {
  if (name.empty()) return false;
  if (ReadRecord(recfile::EncodeFileName(name), out) && out->name == name) return true;
  for (const PrinterRecord& record : ListPrinters())
    if (SameTextIgnoringCase(record.name, name)) {
      *out = record;
      return true;
    }
  return false;
}

std::vector<PrinterRecord> ListPrinters() {
  std::vector<PrinterRecord> printers;
  std::vector<std::string> folders;
  // The index names every printer folder, in the order the printers were added.
  recfile::Fields index;
  if (recfile::Read(PrintersRoot() + "/index.txt", &index))
    for (const auto& entry : index) folders.push_back(entry.first);
  for (const std::string& folder : folders) {
    PrinterRecord record;
    // A folder whose record cannot be read, for instance one being removed at this moment, is left
    // out and does not fail the list.
    if (ReadRecord(folder, &record)) printers.push_back(record);
  }
  return printers;
}

bool AddPrinter(const PrinterRecord& record, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!ValidPrinterName(record.name)) return fail("invalid printer name");
  if (record.port.empty()) return fail("a printer needs a port");
  // Must come before the lock, because EnsureDefaultPrinter takes the same lock itself.
  if (!EnsureDefaultPrinter()) return fail("no system root");
  recfile::Lock lock(SpoolLockPath());
  PrinterRecord existing;
  // LoadPrinter also matches names that differ only in case, so "Office" is refused when "office"
  // exists.
  if (LoadPrinter(record.name, &existing)) return fail("a printer of that name exists");
  if (!AddLocked(record)) return fail("cannot write the printer record");
  return true;
}

bool RemovePrinter(const std::string& name) {
  recfile::Lock lock(SpoolLockPath());
  PrinterRecord record;
  if (!LoadPrinter(name, &record)) return false;
  // From here on the stored name is used, since `name` may differ from it in case and would then
  // not match the folder or the index entry.
  const std::string folder = PrinterFolder(record.name);
  ::remove(RecordPath(record.name).c_str());
  ::remove(DevmodePath(record.name).c_str());
  ::remove(folder.c_str());
  recfile::Fields index, kept;
  recfile::Read(PrintersRoot() + "/index.txt", &index);
  for (const auto& entry : index)
    if (entry.first != recfile::EncodeFileName(record.name)) kept.push_back(entry);
  // The index is written after the record is gone. If the work stops in between, the entry left
  // over points to no record and ListPrinters skips it.
  return recfile::WriteAtomic(PrintersRoot() + "/index.txt", kept);
}

// Where several records carry the flag, the first in index order wins. Without a flagged record
// the built-in name is returned, whether or not such a printer exists.
std::string DefaultPrinter() {
  for (const PrinterRecord& record : ListPrinters())
    if (record.attributes & PRINTER_ATTRIBUTE_DEFAULT) return record.name;
  return kDefaultPrinterName;
}

bool SetDefaultPrinter(const std::string& name) {
  recfile::Lock lock(SpoolLockPath());
  PrinterRecord chosen;
  if (!LoadPrinter(name, &chosen)) return false;
  // One printer is the default: the flag moves to it from wherever it was.
  for (PrinterRecord record : ListPrinters()) {
    const DWORD was = record.attributes;
    if (record.name == chosen.name) record.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    else record.attributes &= ~static_cast<DWORD>(PRINTER_ATTRIBUTE_DEFAULT);
    // Only records whose flag changes are written, normally the old default and the new one.
    // Choosing the current default again writes nothing.
    if (record.attributes != was && !SavePrinter(record)) return false;
  }
  return true;
}

std::vector<std::uint8_t> DefaultDevmode(const std::string& printerName) {
  card::CardDevmode record{};
  record.dm = card::DefaultPublicDevmode();
  std::u16string wide;
  card::Utf8ToUtf16(printerName, &wide);
  // The field is cleared first so that nothing of the default name remains behind a shorter one.
  // At most CCHDEVICENAME - 1 units, 31, are copied, which leaves room for the closing zero.
  std::memset(record.dm.dmDeviceName, 0, sizeof record.dm.dmDeviceName);
  std::copy_n(wide.begin(), std::min<std::size_t>(wide.size(), CCHDEVICENAME - 1), record.dm.dmDeviceName);
  std::vector<std::uint8_t> data;
  // Takes only the public part of the record; the private part comes from the start of the data
  // file, and anything in that file past kPrivateSize is ignored.
  std::vector<std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(&record),
                                  reinterpret_cast<const std::uint8_t*>(&record) + card::kPublicSize);
  // Without a complete data file there is no private part to offer; the public part says so.
  if (recfile::ReadBytes(DataFilePath(), &data) && data.size() >= card::kPrivateSize) {
    bytes.insert(bytes.end(), data.begin(), data.begin() + card::kPrivateSize);
  } else {
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    dm->dmDriverExtra = 0;
  }
  return bytes;
}

// Always returns true: a devmode that is absent, or that ends before dmPanningWidth, is replaced
// by the default one. A devmode without the two panning fields at its end is still accepted.
bool LoadDevmode(const std::string& printerName, std::vector<std::uint8_t>* out) {
  if (recfile::ReadBytes(DevmodePath(printerName), out) && out->size() >= offsetof(DEVMODEW, dmPanningWidth)) return true;
  *out = DefaultDevmode(printerName);
  return true;
}

// Stores the bytes unchecked; the size is tested only when LoadDevmode reads them back.
bool SaveDevmode(const std::string& printerName, const void* data, std::size_t size) {
  return recfile::WriteBytesAtomic(DevmodePath(printerName), data, size);
}

}  // namespace spooler
