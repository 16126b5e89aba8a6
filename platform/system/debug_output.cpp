// Debug output, shown on standard error only when the host asks for it.
#include <atomic>
#include <cstdio>

#include "host/debug_output.h"
#include "host/text.h"
#include "win/debug_output.h"

namespace {
std::atomic<bool> g_enabled{false};
}

namespace host {
void EnableDebugOutput(bool enable) { g_enabled = enable; }
bool DebugOutputEnabled() { return g_enabled; }
}  // namespace host

extern "C" PLATFORM_API void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (!g_enabled || !lpOutputString) return;
  std::fputs(lpOutputString, stderr);
  std::fflush(stderr);
}

extern "C" PLATFORM_API void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!g_enabled || !lpOutputString) return;
  std::fputs(host::Utf8(lpOutputString).c_str(), stderr);
  std::fflush(stderr);
}
