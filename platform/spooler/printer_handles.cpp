/*
 * Uses the record's address as the handle and keeps the open ones in a set, so an unknown value is
 * rejected without being dereferenced.
 */
#include "platform/spooler/printer_handles.h"

#include <mutex>
#include <set>

namespace spooler {
namespace {

std::mutex g_mutex;
std::set<PrinterHandle*>& Handles() {
  static auto* handles = new std::set<PrinterHandle*>();
  return *handles;
}

}  // namespace

HANDLE RegisterHandle(PrinterHandle* handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Handles().insert(handle);
  return handle;
}

// The lock covers the lookup only; the returned record is usable until its owner unregisters and
// frees it.
PrinterHandle* LookupHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* record = static_cast<PrinterHandle*>(handle);
  return Handles().count(record) ? record : nullptr;
}

// A second call for the same handle gets null, so only one caller frees the record.
PrinterHandle* UnregisterHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto* record = static_cast<PrinterHandle*>(handle);
  return Handles().erase(record) ? record : nullptr;
}

}  // namespace spooler
