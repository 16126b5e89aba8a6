// registry_writer <root> <prefix> <count>: sets <count> values "<prefix><n>" = n under SOFTWARE\Test, one call each.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/system_root.h"
#include "host/text.h"
#include "win/errors.h"
#include "win/registry.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  host::SetSystemRoot(argv[1]);
  // Text that is not a number makes atoi return 0, so the loop is skipped and the program still
  // exits with 0.
  int count = std::atoi(argv[3]);
  for (int n = 0; n < count; ++n) {
    HKEY key = nullptr;
    // RegCreateKeyExW opens the key if it already exists, so the second and later passes succeed
    // as the first did. Every value gets a handle of its own, closed before the next pass.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
      return 1;
    std::u16string name = host::Utf16(std::string(argv[2]) + std::to_string(n));
    DWORD value = static_cast<DWORD>(n);
    LONG result = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
      std::fprintf(stderr, "registry_writer: error %ld\n", static_cast<long>(result));
      return 1;
    }
  }
  return 0;
}
