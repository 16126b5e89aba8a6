// The three entry points the graphics engine looks up by name.
#include <cstring>

#include "render/driver_functions.h"
#include "render/driver_lock.h"
#include "win/errors.h"
#include "win/last_error.h"

inline constexpr ULONG kDriverVersion = 0x30000;
inline constexpr ULONG kMinEngineVersion = 0x20000;
inline constexpr ULONG kMinEnableData = 12;

#ifdef _WIN32
// The library entry has nothing to do at load: DrvEnableDriver makes the lock. Defined so the DLL's entry is its
// own and never one an import library offers under the same name.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
#endif

CARD_EXPORT BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < kMinEngineVersion) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (cj < kMinEnableData || !pded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only what the caller's record holds is filled.
  DRVENABLEDATA data{kDriverVersion, render::kDriverFunctionCount, render::kDriverFunctions};
  std::memcpy(pded, &data, cj < sizeof data ? offsetof(DRVENABLEDATA, pdrvfn) : sizeof data);
  render::InstallPlatformServices();
  render::AcquireDriverLock();
  return TRUE;
}

CARD_EXPORT BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const DWORD userMode = 1;
  std::memcpy(pBuffer, &userMode, sizeof userMode);
  return TRUE;
}

CARD_EXPORT void APIENTRY DrvDisableDriver() { render::ReleaseDriverLock(); }
