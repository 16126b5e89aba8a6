// The export and import names of a DLL, read from its image mapped without resolving its imports, so a
// library the host cannot load (an import it lacks) can still be looked at.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace wintest {

struct Import {
  std::string library;
  std::string function;  // empty for an import by ordinal
};

struct ImageNames {
  bool mapped = false;
  std::vector<std::string> exports;
  std::vector<Import> imports;
};

ImageNames ReadImageNames(const wchar_t* dllName);

// The imports of the image that the host's DLLs do not provide.
std::vector<Import> MissingImports(const std::vector<Import>& imports);

}  // namespace wintest
