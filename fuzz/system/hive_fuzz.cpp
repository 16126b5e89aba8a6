// Any text as the registry hive file: what is read is written back in a form that reads as the same hive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::Hive hive;
  if (!platform::DecodeHive(std::string(reinterpret_cast<const char*>(data), size), hive)) return 0;
  const std::string written = platform::EncodeHive(hive);
  platform::Hive again;
  if (!platform::DecodeHive(written, again)) std::abort();
  if (platform::EncodeHive(again) != written) std::abort();
  return 0;
}
