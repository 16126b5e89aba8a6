// Painting into a dialog with the GDI calls, and what a person sees of it.
#include <gtest/gtest.h>

#include "host/window.h"
#include "tests/window/test_dialog_proc.h"
#include "win/dialog.h"
#include "win/gdi.h"
#include "win/paint.h"

namespace {

bool swapped = false;
int paints = 0;

INT_PTR CALLBACK PreviewProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_PAINT: {
      ++paints;
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(dialog, &ps);
      // The preview sits inside its group box, as the previews of the settings dialogs do.
      RECT frame{};
      GetWindowRect(GetDlgItem(dialog, 1240), &frame);
      RECT inner{frame.left + 4, frame.top + 10, frame.right - 4, frame.bottom - 4};
      HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
      HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
      FillRect(hdc, &inner, swapped ? white : black);
      // A 2 x 2 picture, bottom-up, stretched to 20 x 20 at the preview's corner.
      struct {
        BITMAPINFOHEADER header;
      } info{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0}};
      BYTE bits[16] = {0, 0, 255, 0, 255, 0, 0, 0,     // bottom row: red, green
                       255, 0, 0, 255, 255, 255, 0, 0};  // top row: blue, white
      StretchDIBits(hdc, inner.left, inner.top, 20, 20, 0, 0, 2, 2, bits,
                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
      DeleteObject(black);
      DeleteObject(white);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 1300) {
        swapped = !swapped;
        InvalidateRect(dialog, nullptr, TRUE);
      } else if (LOWORD(wParam) == 1605) {
        EndDialog(dialog, 1);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

TEST(Paint, PersonSeesWhatTheDialogPainted) {
  host::ScriptedWindowUser user;
  host::User* previous = host::InstallUser(&user);
  swapped = false;
  paints = 0;
  user.PushDialog([](host::DialogSession& d) {
    RECT frame = d.Control(1240).rect;
    int x = frame.left + 4;
    int y = frame.top + 10;
    EXPECT_EQ(d.Pixel(x + 2, y + 2), RGB(0, 0, 255));     // top left of the picture: blue
    EXPECT_EQ(d.Pixel(x + 12, y + 2), RGB(255, 255, 255)); // top right: white
    EXPECT_EQ(d.Pixel(x + 2, y + 12), RGB(255, 0, 0));     // bottom left: red
    EXPECT_EQ(d.Pixel(x + 12, y + 12), RGB(0, 255, 0));
    EXPECT_EQ(d.Pixel(x + 30, y + 30), RGB(0, 0, 0));      // the preview beside the picture
    EXPECT_EQ(d.Pixel(1, 1), 0x00F0F0F0u);                 // the dialog's background
    EXPECT_TRUE(d.Click(1300));
    EXPECT_EQ(d.Pixel(x + 30, y + 30), RGB(255, 255, 255));  // redrawn at once
    EXPECT_EQ(d.Pixel(-1, 0), 0xFFFFFFFFu);
    d.Click(1605);
  });
  EXPECT_EQ(DialogBoxParamW(windowtest::TestModule(), MAKEINTRESOURCEW(202), nullptr, PreviewProc, 0), 1);
  EXPECT_EQ(paints, 2);
  host::InstallUser(previous);
}
