/*
 * Loads the settings library on the first call and keeps the outcome in a function-local static,
 * so a failed load is also remembered until the process ends.
 */
#include "props_library.h"

#include <filesystem>

#include "common/text_encoding.h"
#include "host/driver_files.h"
#include "win/module.h"

namespace cardprint {

const PropsLibrary* LoadPropsLibrary() {
  static const PropsLibrary library = [] {
    PropsLibrary lib;
    const std::string path = host::DriverFilePath(host::DriverFile::PropsLibrary);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return lib;
    std::u16string wide;
    card::Utf8ToUtf16(path, &wide);
    lib.module = LoadLibraryW(wide.c_str());
    if (lib.module == nullptr) return lib;
    lib.documentPropertySheets =
        ProcAs<PFN_DrvDocumentPropertySheets>(GetProcAddress(lib.module, "DrvDocumentPropertySheets"));
    lib.convertDevMode = ProcAs<PFN_DrvConvertDevMode>(GetProcAddress(lib.module, "DrvConvertDevMode"));
    return lib;
  }();
  // A loaded library may still lack an export, so callers test each function pointer before using
  // it.
  return library.module != nullptr ? &library : nullptr;
}

}  // namespace cardprint
