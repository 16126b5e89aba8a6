/*
 * Runs the test dialogs and records what reaches them. TestDialogProc fills its controls on
 * WM_INITDIALOG, then turns commands and scrolls into short strings in the one record that Log
 * returns, which InnerProc shares. Command 1013 opens a nested modal dialog whose result is logged
 * once it ends. Command 1605 ends the outer one, and the close box is routed to that same command.
 * Nothing here empties the record, so entries pile up for as long as the process runs.
 */
#include "tests/window/test_dialog_proc.h"

#include "win/htmlhelp.h"
#include "win/module.h"

namespace windowtest {

Seen& Log() {
  static Seen seen;
  return seen;
}

HMODULE TestModule() {
  HMODULE module = nullptr;
  // Looks the module up by an address inside it, so the templates are found whichever binary this
  // code is linked into. The reference count is left alone, so there is nothing to release.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&TestDialogProc), &module);
  return module;
}

namespace {

INT_PTR CALLBACK InnerProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) Log().activeInInner = GetActiveWindow();
  if (msg == WM_COMMAND && LOWORD(wParam) == 1) {
    // DialogBoxParamW returns this 77 to the outer procedure, which logs "inner 77".
    EndDialog(dialog, 77);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  Seen& log = Log();
  switch (msg) {
    case WM_INITDIALOG:
      log.initParam = lParam;
      log.activeInOuter = GetActiveWindow();
      for (const char16_t* entry : {u"Full", u"None", u"Area"}) {
        SendDlgItemMessageW(dialog, 1006, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
      }
      SendDlgItemMessageW(dialog, 1006, CB_SETCURSEL, 0, 0);
      SendDlgItemMessageW(dialog, 1007, TBM_SETRANGEMIN, FALSE, -100);
      SendDlgItemMessageW(dialog, 1007, TBM_SETRANGEMAX, FALSE, 100);
      SendDlgItemMessageW(dialog, 1007, TBM_SETTIC, 0, 1);
      SendDlgItemMessageW(dialog, 1003, UDM_SETRANGE32, 0, 1023);
      // Set after the range, because a position is held to the range in force.
      SendDlgItemMessageW(dialog, 1003, UDM_SETPOS32, 0, 5);
      SetDlgItemTextW(dialog, 1004, u"read only");
      CheckRadioButton(dialog, 1009, 1010, 1009);
      log.events.push_back("init");
      return TRUE;
    case WM_COMMAND: {
      WORD id = LOWORD(wParam);
      WORD code = HIWORD(wParam);
      if (id == 1605) {
        EndDialog(dialog, 1605);
      } else if (id == 1012) {
        HtmlHelpW(dialog, u"qx.chm", HH_DISPLAY_TOPIC, 0);
      } else if (id == 1013) {
        // Modal: the call returns only when the inner dialog has ended, so its entry follows
        // whatever was logged meanwhile.
        INT_PTR inner = DialogBoxParamW(TestModule(), MAKEINTRESOURCEW(201), dialog, InnerProc, 0);
        log.events.push_back("inner " + std::to_string(inner));
      } else if (id == 1006 && code == CBN_SELCHANGE) {
        log.events.push_back("pick " + std::to_string(SendDlgItemMessageW(dialog, 1006, CB_GETCURSEL, 0, 0)));
      } else if (id == 1002 && code == EN_CHANGE) {
        // Room for 15 characters and the terminator; longer text is cut. Each unit is then
        // narrowed to a char, so entries are faithful for ASCII.
        WCHAR text[16] = {};
        GetDlgItemTextW(dialog, 1002, text, 16);
        log.events.push_back("change " + std::string(text, text + std::char_traits<char16_t>::length(text)));
      } else if (id == 1002 && code == EN_KILLFOCUS) {
        log.events.push_back("leave");
      } else if (code == BN_CLICKED) {
        log.events.push_back("click " + std::to_string(id));
      }
      return TRUE;
    }
    case WM_HSCROLL: {
      // The position is asked of the trackbar, since wParam carries it only for thumb messages. It
      // can be negative, hence the signed flag on the next call.
      auto position = static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
      SetDlgItemInt(dialog, 1008, static_cast<UINT>(position), TRUE);
      return TRUE;
    }
    case WM_VSCROLL:
      if (LOWORD(wParam) == SB_THUMBPOSITION) log.events.push_back("step " + std::to_string(HIWORD(wParam)));
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        // Posted, so the dialog ends from its message loop after this message is finished.
        PostMessageW(dialog, WM_COMMAND, 1605, 0);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Claiming even WM_CLOSE as handled keeps the default closing from running, and EndDialog is never
// called.
INT_PTR CALLBACK StubbornDialogProc(HWND, UINT, WPARAM, LPARAM) { return TRUE; }

}  // namespace windowtest
