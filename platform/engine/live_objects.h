// Which engine records are alive: handles and object pointers coming back from drivers and
// applications are checked here before they are used, so a stale or foreign one is refused.
#pragma once

namespace engine {

enum class Kind {
  kSurface,
  kPalette,
  kClip,
  kPath,
  kText,
  kFont,
  kBrush,
  kXlate,
  kDevice,
  kGdiObject,
};

void MarkLive(const void* record, Kind kind);
void MarkDead(const void* record);
bool IsLive(const void* record, Kind kind);

// The record behind a pointer the engine handed out, or null when it is not one of ours.
template <class Record, class Public>
Record* Find(Public* pub, Kind kind) {
  return pub != nullptr && IsLive(pub, kind) ? reinterpret_cast<Record*>(pub) : nullptr;
}

}  // namespace engine
