// Basic Windows types as the print-system contracts use them. On Windows they are the platform's own; the
// checks at the end hold in both builds.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>

#define WSTR(s) L"" s
// Exports of the three libraries: C linkage; the .def file of each library lists them.
#define CARD_EXPORT extern "C"
#define PLATFORM_API
#else
// UTF-16 literals go through this one macro so a Windows build can map it to L"".
#define WSTR(s) u"" s

#define WINAPI
#define CALLBACK
#define APIENTRY
#define FAR
#define CONST const

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using FLONG = ULONG;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using ACCESS_MASK = DWORD;
using HRESULT = LONG;
using LRESULT = LONG_PTR;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using ATOM = WORD;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using PWORD = WORD*;
using LPWORD = WORD*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PLONG = LONG*;
using LPLONG = LONG*;
using PULONG = ULONG*;
using PBOOL = BOOL*;
using LPBOOL = BOOL*;
using LPINT = int*;
using PSTR = char*;
using LPSTR = char*;
using LPCSTR = const char*;
using PCSTR = const char*;
using PWSTR = WCHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PCWSTR = const WCHAR*;
using PWCHAR = WCHAR*;
using LPTSTR = LPWSTR;
using LPCTSTR = LPCWSTR;

using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;

// Distinct handle kinds, each its own pointer type as with STRICT on Windows.
#define CARD_DECLARE_HANDLE(name) \
  struct name##__ {                \
    int unused;                    \
  };                               \
  using name = name##__*

CARD_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
CARD_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
CARD_DECLARE_HANDLE(HWND);
CARD_DECLARE_HANDLE(HDC);
CARD_DECLARE_HANDLE(HBITMAP);
CARD_DECLARE_HANDLE(HBRUSH);
CARD_DECLARE_HANDLE(HPEN);
CARD_DECLARE_HANDLE(HFONT);
CARD_DECLARE_HANDLE(HICON);
CARD_DECLARE_HANDLE(HMENU);
CARD_DECLARE_HANDLE(HRGN);
CARD_DECLARE_HANDLE(HPALETTE);
using HGDIOBJ = void*;
using HCURSOR = HICON;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using COLORREF = DWORD;

struct POINT {
  LONG x;
  LONG y;
};
// POINTL and RECTL are records of their own, as on the platform.
struct POINTL {
  LONG x;
  LONG y;
};
using PPOINTL = POINTL*;
using LPPOINT = POINT*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using PRECTL = RECTL*;
using LPRECT = RECT*;

struct SIZE {
  LONG cx;
  LONG cy;
};
using SIZEL = SIZE;
using PSIZEL = SIZEL*;

#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)((BYTE)(hi))) << 8)))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

// Exports of the three libraries: C linkage, visible.
#define CARD_EXPORT extern "C" __attribute__((visibility("default")))
// Functions of the platform stand-in libraries.
#define PLATFORM_API __attribute__((visibility("default")))

#endif  // _WIN32

static_assert(sizeof(WCHAR) == 2);
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WORD) == 2 && sizeof(LONG_PTR) == sizeof(void*));
static_assert(sizeof(RECTL) == 16 && sizeof(POINTL) == 8 && sizeof(SIZEL) == 8);
