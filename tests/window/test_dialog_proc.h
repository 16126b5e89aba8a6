// The test dialog's procedure and what it saw.
#pragma once

#include <string>
#include <vector>

#include "win/dialog.h"

namespace windowtest {

struct Seen {
  std::vector<std::string> events;
  LPARAM initParam = 0;
  HWND activeInInner = nullptr;
  HWND activeInOuter = nullptr;
};

Seen& Log();
HMODULE TestModule();
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Ignores every message: only the window system can end it.
INT_PTR CALLBACK StubbornDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace windowtest
