// Any bytes as a caller's settings record, in a buffer of exactly its size: the record services read only
// within the sizes the record states, and a record copied into a buffer never states more than it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/card_settings.h"
#include "ui/settings/printer_records.h"
#include "ui/settings/settings_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < offsetof(DEVMODEW, dmFields) + 2) return 0;
  // The last two bytes choose the room of the buffer the record is copied into.
  const std::size_t recordBytes = size - 2;
  std::vector<BYTE> bytes(data, data + recordBytes);
  auto* record = reinterpret_cast<DEVMODEW*>(bytes.data());
  // A record that states more than the caller gave is the caller's fault; one within it must be safe.
  if (static_cast<std::size_t>(record->dmSize) + record->dmDriverExtra > recordBytes || record->dmSize > recordBytes)
    return 0;
  POINT point{};
  for (WORD capability : {DC_FIELDS, DC_PAPERSIZE, DC_MAXEXTENT, DC_MINEXTENT, DC_SIZE, DC_EXTRA})
    cardprops::DeviceCapabilities(capability, &point, record);
  const card::CardDevmode complete = cardprops::CompleteRecord(*record, card::CardSettings{});
  if (complete.dm.dmSize != card::kPublicSize || complete.dm.dmDriverExtra != card::kPrivateSize) std::abort();
  const std::size_t room = (static_cast<std::size_t>(data[size - 2]) << 8 | data[size - 1]) % (card::kRecordSize + 64);
  std::vector<BYTE> target(room);
  if (room >= offsetof(DEVMODEW, dmFields)) {
    cardprops::CopyRecordInto(reinterpret_cast<DEVMODEW*>(target.data()), room, record,
                              static_cast<std::size_t>(record->dmSize) + record->dmDriverExtra);
    const auto* copy = reinterpret_cast<const DEVMODEW*>(target.data());
    if (static_cast<std::size_t>(copy->dmSize) + copy->dmDriverExtra > room) std::abort();
  }
  return 0;
}
