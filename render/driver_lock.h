// The one process-wide lock that serialises image work of every device context.
#pragma once

namespace render {

// Created with the first DrvEnableDriver and deleted with the matching last DrvDisableDriver, so a
// second device context cannot pull the lock from under the first.
void AcquireDriverLock();
void ReleaseDriverLock();

// Points the page logic at the platform: spooler, ribbon file, the lock and the last error.
void InstallPlatformServices();

}  // namespace render
