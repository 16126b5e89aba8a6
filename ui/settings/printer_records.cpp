/*
 * Reads and writes a printer's stored settings record through the spooler and locates the files of
 * its driver. A record is a public DEVMODEW part followed, dmSize bytes in, by the private card
 * settings; sizes are checked before the private part is used. When the stored record is unusable,
 * the defaults from the driver's data file take its place. ReadStoredPrinter has to run before
 * WriteStoredRecord, which sends back the same printer information with only the record exchanged.
 */
#include "ui/settings/printer_records.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/settings_defaults.h"
#include "win/files.h"
#include "win/kernel_objects.h"
#include "common/wide_string.h"

namespace cardprops {

namespace {

// The default record: the fixed public part and the data file of the printer's driver.
bool DefaultRecord(HANDLE printer, card::CardDevmode* out) {
  DriverPaths paths;
  if (!ReadDriverPaths(printer, &paths)) return false;
  // Built in a local, so a data file that cannot be read leaves the caller's record untouched.
  card::CardDevmode record{};
  record.dm = card::DefaultPublicDevmode();
  if (!ReadDataFile(paths.dataFile, &record.settings, true)) return false;
  *out = record;
  return true;
}

}  // namespace

bool ReadStoredPrinter(HANDLE printer, StoredPrinter* stored) {
  DWORD needed = 0;
  // This call is expected to fail; it only reports the size needed, and a size too small for the
  // structure means the printer could not be queried.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  stored->buffer.assign(needed, 0);
  if (!GetPrinterW(printer, 2, stored->buffer.data(), needed, &needed)) return false;
  // info and the pointers inside it aim into buffer, so the buffer must keep its storage for as
  // long as info is used.
  stored->info = reinterpret_cast<PRINTER_INFO_2W*>(stored->buffer.data());
  const DEVMODEW* dm = stored->info->pDevMode;
  // Only bytes inside the spooler's buffer are read, whatever the record says of its size.
  const BYTE* end = stored->buffer.data() + stored->buffer.size();
  std::size_t available = 0;
  if (dm != nullptr && reinterpret_cast<const BYTE*>(dm) >= stored->buffer.data() &&
      reinterpret_cast<const BYTE*>(dm) < end) {
    // The smaller of the bytes left in the buffer and the size the record claims: 500 bytes left
    // and a claim of 220 + 1000 give 500.
    available = std::min<std::size_t>(static_cast<std::size_t>(end - reinterpret_cast<const BYTE*>(dm)),
                                      static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra);
  }
  // The private part starts at dmSize, so besides the total length, dmSize plus the private size
  // must also lie within the available bytes.
  if (dm != nullptr && available >= card::kRecordSize && dm->dmSize >= offsetof(DEVMODEW, dmFields) &&
      static_cast<std::size_t>(dm->dmSize) + card::kPrivateSize <= available) {
    std::memcpy(&stored->record, dm, card::kRecordSize);
    stored->rebuilt = false;
    return true;
  }
  // A missing or short record is replaced by the driver's default one.
  if (!DefaultRecord(printer, &stored->record)) return false;
  // The device name lies before dmFields, so this much of a short record is enough to carry it
  // over into the default one.
  if (dm != nullptr && available >= offsetof(DEVMODEW, dmFields)) {
    std::memcpy(stored->record.dm.dmDeviceName, dm->dmDeviceName, sizeof(dm->dmDeviceName));
  }
  stored->rebuilt = true;
  return true;
}

bool WriteStoredRecord(HANDLE printer, StoredPrinter& stored, const card::CardDevmode& record) {
  if (stored.info == nullptr) return false;
  // The spooler structure takes a non-const pointer, so a local copy is lent to it. The pointer is
  // cleared again after the call because the copy ends with this function.
  card::CardDevmode copy = record;
  stored.info->pDevMode = card::AsDevmode(&copy.dm);
  bool written = SetPrinterW(printer, 2, stored.buffer.data(), 0) != FALSE;
  stored.info->pDevMode = nullptr;
  stored.record = record;
  return written;
}

// The trailing separator stays, so a file name can be appended directly: x\y\a.dll gives x\y\. A
// path without a separator gives an empty string, which DriverFileCandidates skips.
card::WideString DriverPaths::DriverDirectory() const {
  std::size_t slash = driverPath.find_last_of(WSTR("\\/"));
  return slash == card::WideString::npos ? card::WideString() : driverPath.substr(0, slash + 1);
}

card::WideString DriverPaths::DataDirectory() const {
  std::size_t slash = dataFile.find_last_of(WSTR("\\/"));
  return slash == card::WideString::npos ? card::WideString() : dataFile.substr(0, slash + 1);
}

bool ReadDriverPaths(HANDLE printer, DriverPaths* paths) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  // The strings live in the local buffer, so they are copied out; a null pointer becomes an empty
  // path.
  paths->driverPath = info->pDriverPath == nullptr ? WSTR("") : info->pDriverPath;
  paths->dataFile = info->pDataFile == nullptr ? WSTR("") : info->pDataFile;
  return true;
}

// With exact, the file must have precisely the size of the private settings. Without it, a shorter
// file replaces only the leading bytes it holds and the rest of *out keeps its values, while a
// longer one is read up to kPrivateSize.
bool ReadDataFile(const card::WideString& path, card::CardSettings* out, bool exact) {
  if (path.empty()) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE && (!exact || size == card::kPrivateSize);
  if (ok) {
    // Reading into a copy keeps *out unchanged when ReadFile fails.
    card::CardSettings scratch = *out;
    DWORD read = 0;
    ok = ReadFile(file, &scratch, card::kPrivateSize, &read, nullptr) != FALSE;
    if (ok) std::memcpy(out, &scratch, read);
  }
  CloseHandle(file);
  return ok;
}

bool ReadDefaultSettings(HANDLE printer, card::CardSettings* out) {
  DriverPaths paths;
  if (printer == nullptr || !ReadDriverPaths(printer, &paths)) return false;
  card::CardSettings scratch{};
  if (!ReadDataFile(paths.dataFile, &scratch, true)) return false;
  *out = scratch;
  return true;
}

// Gives at most two full paths, the driver's directory before the data file's, and one when both
// are the same. Whether the files exist is left to the caller.
std::vector<card::WideString> DriverFileCandidates(HANDLE printer, const card::WideString& name) {
  std::vector<card::WideString> candidates;
  DriverPaths paths;
  if (printer == nullptr || !ReadDriverPaths(printer, &paths)) return candidates;
  card::WideString driverDir = paths.DriverDirectory();
  card::WideString dataDir = paths.DataDirectory();
  if (!driverDir.empty()) candidates.push_back(driverDir + name);
  if (!dataDir.empty() && dataDir != driverDir) candidates.push_back(dataDir + name);
  return candidates;
}

card::CardSettings* FullPrivatePart(DEVMODEW* record) {
  if (record == nullptr || record->dmDriverExtra < card::kPrivateSize) return nullptr;
  // The offset is the record's own dmSize, not sizeof(DEVMODEW), because the public part may have
  // another length. The result points into the record and lives no longer than it.
  return reinterpret_cast<card::CardSettings*>(reinterpret_cast<BYTE*>(record) + record->dmSize);
}

card::CardDevmode CompleteRecord(const DEVMODEW& record, const card::CardSettings& fallback) {
  card::CardDevmode complete{};
  complete.dm = card::DefaultPublicDevmode();
  // A shorter public part overwrites only its own leading bytes and the defaults remain behind it;
  // a longer one is cut. The copy also brings the old sizes along, so both are set again
  // afterwards.
  std::memcpy(&complete.dm, &record, std::min<std::size_t>(record.dmSize, sizeof complete.dm));
  complete.dm.dmSize = card::kPublicSize;
  complete.dm.dmDriverExtra = card::kPrivateSize;
  card::CardSettings* own = FullPrivatePart(const_cast<DEVMODEW*>(&record));
  // The settings are taken whole from one source, never mixed: the record's own if complete, else
  // the fallback.
  complete.settings = own != nullptr ? *own : fallback;
  return complete;
}

void CopyRecordInto(DEVMODEW* out, std::size_t room, const DEVMODEW* record, std::size_t size) {
  if (room < offsetof(DEVMODEW, dmFields)) return;  // not even the sizes fit
  // memmove, because the caller's output and the source record may overlap.
  std::memmove(out, record, std::min(size, room));
  if (size <= room) return;
  // After a cut the sizes must describe only what was copied. With 220 public and 1000 private
  // bytes, a room of 500 gives 220 and 280, and a room of 200 gives 200 and 0.
  out->dmSize = static_cast<WORD>(std::min<std::size_t>(out->dmSize, room));
  out->dmDriverExtra = static_cast<WORD>(std::min<std::size_t>(out->dmDriverExtra, room - out->dmSize));
}

}  // namespace cardprops
