// The files installed in the driver directory of a system root, and where they come from.
#pragma once

#include <string>

#include "win/types.h"

namespace host {

enum class DriverFile {
  RenderLibrary,  // libcardrender.so
  MonitorLibrary, // libcardmonitor.so
  PropsLibrary,   // libcardprops.so
  DataFile,       // qxdata.bin, default private settings
  RibbonNames,    // qxribbon.ini
  ColorPreview,   // qxcc.bmp
  Logo,           // qxmlogo.bmp
  HelpFile,       // qx.chm
};
inline constexpr int kDriverFileCount = 8;

struct DriverFileEntry {
  DriverFile kind;
  const char* name;  // file name in the driver directory
  bool isLibrary;    // taken from the library directory, else from the data directory
};
// The one table of driver files; add new files here.
PLATFORM_API const DriverFileEntry* DriverFileTable();

// File name of a driver file, e.g. "qxribbon.ini".
PLATFORM_API std::string DriverFileName(DriverFile kind);
// Full path of the file in the driver directory of the current root (the file may not exist yet).
PLATFORM_API std::string DriverFilePath(DriverFile kind);
// Where a new root takes the files from; the build tree by default, an installed layout may set others.
PLATFORM_API void SetDriverSources(const std::string& libraryDir, const std::string& dataDir);
PLATFORM_API std::string DriverLibrarySource();
PLATFORM_API std::string DriverDataSource();
// Copies (data) or links (libraries) every source file that exists into the root's driver directory; with
// replaceExisting false only files missing there. A new root gets them this way on first use.
PLATFORM_API bool InstallDriverFiles(bool replaceExisting = true);

}  // namespace host
