// HTML Help.
#pragma once

#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#include <htmlhelp.h>
#else

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_CONTEXT 0x000F
#define HH_CLOSE_ALL 0x0012

using PFN_HtmlHelpW = HWND(WINAPI*)(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

extern "C" {
// Shows the help file to the installed user. Returns null when there is no help to show.
PLATFORM_API HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
}
#endif  // _WIN32
