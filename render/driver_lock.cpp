/*
 * Counts the users of one critical section and lends it to the page logic as two function pointers
 * in Seams(). The first acquire initialises it; the release that brings gUsers to zero clears the
 * pointers, then deletes it. gUsersGuard keeps each count change and its setup or teardown
 * together.
 */
#include "render/driver_lock.h"

#include <mutex>

#include "render/file_reader.h"
#include "render/platform_seams.h"
#include "win/last_error.h"
#include "win/spooler.h"
#include "win/sync.h"

namespace render {
namespace {

CRITICAL_SECTION gImageLock;
int gUsers = 0;
std::mutex gUsersGuard;  // DrvEnableDriver may run on several threads at once

void EnterImageLock() { EnterCriticalSection(&gImageLock); }
void LeaveImageLock() { LeaveCriticalSection(&gImageLock); }
void SetError(DWORD error) { SetLastError(error); }

}  // namespace

void AcquireDriverLock() {
  std::lock_guard<std::mutex> guard(gUsersGuard);
  if (gUsers++ == 0) InitializeCriticalSection(&gImageLock);
  Seams().enterImageLock = EnterImageLock;
  Seams().leaveImageLock = LeaveImageLock;
}

void ReleaseDriverLock() {
  std::lock_guard<std::mutex> guard(gUsersGuard);
  // A release without a matching acquire does nothing, so the count never goes below zero.
  if (gUsers == 0) return;
  if (--gUsers == 0) {
    // No image work may reach a deleted lock.
    Seams().enterImageLock = nullptr;
    Seams().leaveImageLock = nullptr;
    DeleteCriticalSection(&gImageLock);
  }
}

void InstallPlatformServices() {
  PlatformSeams& seams = Seams();
  seams.writePrinter = WritePrinter;
  seams.readRibbon = ReadRibbonFile;
  seams.setLastError = SetError;
  seams.readFile = ReadWholeFile;
}

}  // namespace render
