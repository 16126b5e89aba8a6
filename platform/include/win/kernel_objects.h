// Handles of kernel objects (files, threads, events) and what they share.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#else

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Generic access rights, shared by files and the access-list calls.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

extern "C" {
PLATFORM_API BOOL WINAPI CloseHandle(HANDLE hObject);
}
#endif  // _WIN32
