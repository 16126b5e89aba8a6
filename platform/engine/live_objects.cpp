/*
 * Keeps one process-wide, mutex-guarded map from record address to kind, which creation fills,
 * destruction empties and lookups consult.
 */
#include "platform/engine/live_objects.h"

#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

struct LiveTable {
  std::mutex lock;
  std::unordered_map<const void*, Kind> records;
};

LiveTable& Table() {
  static LiveTable* table = new LiveTable;  // outlives every static destructor that may still ask
  return *table;
}

}  // namespace

void MarkLive(const void* record, Kind kind) {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.records[record] = kind;
}

void MarkDead(const void* record) {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.records.erase(record);
}

// The kind must match too. The lock ends on return, so a true answer does not keep the record
// alive.
bool IsLive(const void* record, Kind kind) {
  LiveTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.records.find(record);
  return it != t.records.end() && it->second == kind;
}

}  // namespace engine
