/*
 * Maps a DLL as an image, walks its 64-bit headers to collect names, and checks collected imports
 * against what the host offers. ReadImageNames supplies the list that MissingImports takes; the
 * latter loads each named library for real. Names are copied into strings before the mapping is
 * released, so results outlive it.
 */
#include "pe_image.h"

namespace wintest {
namespace {

// Relative addresses are plain offsets here because the loader has laid the sections out as in
// memory.
template <typename T>
const T* At(const BYTE* base, DWORD rva) {
  return reinterpret_cast<const T*>(base + rva);
}

}  // namespace

ImageNames ReadImageNames(const wchar_t* dllName) {
  ImageNames names;
  HMODULE module = LoadLibraryExW(dllName, nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (module == nullptr) return names;
  names.mapped = true;
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = At<IMAGE_DOS_HEADER>(base, 0);
  const auto* nt = At<IMAGE_NT_HEADERS64>(base, dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& exportDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (exportDir.Size != 0) {
    const auto* dir = At<IMAGE_EXPORT_DIRECTORY>(base, exportDir.VirtualAddress);
    const auto* nameRvas = At<DWORD>(base, dir->AddressOfNames);
    for (DWORD i = 0; i < dir->NumberOfNames; ++i) names.exports.emplace_back(At<char>(base, nameRvas[i]));
  }
  const IMAGE_DATA_DIRECTORY& importDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (importDir.Size != 0) {
    for (const auto* d = At<IMAGE_IMPORT_DESCRIPTOR>(base, importDir.VirtualAddress); d->Name != 0; ++d) {
      const std::string library = At<char>(base, d->Name);
      // The original table keeps the names even where FirstThunk has been overwritten with
      // addresses.
      const DWORD thunks = d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk;
      for (const auto* t = At<IMAGE_THUNK_DATA64>(base, thunks); t->u1.AddressOfData != 0; ++t) {
        if (IMAGE_SNAP_BY_ORDINAL64(t->u1.Ordinal)) {
          names.imports.push_back({library, ""});
        } else {
          const auto* byName = At<IMAGE_IMPORT_BY_NAME>(base, static_cast<DWORD>(t->u1.AddressOfData));
          names.imports.push_back({library, byName->Name});
        }
      }
    }
  }
  FreeLibrary(module);
  return names;
}

std::vector<Import> MissingImports(const std::vector<Import>& imports) {
  std::vector<Import> missing;
  for (const Import& import : imports) {
    HMODULE library = LoadLibraryA(import.library.c_str());
    // If a library does not load, each import from it is missing; an import by ordinal needs only
    // the library.
    if (library == nullptr || (!import.function.empty() && GetProcAddress(library, import.function.c_str()) == nullptr))
      missing.push_back(import);
    if (library != nullptr) FreeLibrary(library);
  }
  return missing;
}

}  // namespace wintest
