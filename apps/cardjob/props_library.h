// The settings library (cardprops), loaded by path from the driver directory as a host loads it.
#pragma once

#include "win/driverui.h"
#include "win/types.h"

namespace cardprint {

struct PropsLibrary {
  HMODULE module = nullptr;
  PFN_DrvDocumentPropertySheets documentPropertySheets = nullptr;
  PFN_DrvConvertDevMode convertDevMode = nullptr;
};

// Loaded once per process; null when the library is not installed in the root.
const PropsLibrary* LoadPropsLibrary();

}  // namespace cardprint
