// The registry hive of the system root: one text file, shared by every thread and process that uses the root.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "paths.h"
#include "win/types.h"

namespace platform {

struct RegistryValue {
  std::string name;  // as first set (names compare without regard to case)
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegistryKey {
  std::string path;  // full path as first created, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\..."
  std::vector<RegistryValue> values;  // in the order they were first set
};

// Keys by FoldCase(path).
struct Hive {
  std::map<std::string, RegistryKey> keys;
};

// "A\\B\\" + "\\C" -> "A\\B\\C"; empty parts dropped.
std::string JoinKeyPath(const std::string& base, const std::string& sub);
RegistryKey* FindKey(Hive& hive, const std::string& path);
const RegistryKey* FindKey(const Hive& hive, const std::string& path);
RegistryValue* FindValue(RegistryKey& key, const std::string& name);
const RegistryValue* FindValue(const RegistryKey& key, const std::string& name);
// Creates the key and its missing parents; returns the key and whether it was new.
RegistryKey& CreateKey(Hive& hive, const std::string& path, bool& created);
bool HasSubkeys(const Hive& hive, const std::string& path);

std::string EncodeHive(const Hive& hive);
// False for text that is not a hive; `hive` is then left empty.
bool DecodeHive(const std::string& text, Hive& hive);

// Run `read` on the current hive under a shared lock (re-read from the file when another process changed it).
// Returns an error code (ERROR_SUCCESS when the hive could be read).
LONG ReadHive(const std::function<void(const Hive&)>& read);
// Run `modify` under an exclusive lock; when it returns ERROR_SUCCESS the hive is written back atomically.
LONG UpdateHive(const std::function<LONG(Hive&)>& modify);

}  // namespace platform
