// The window system's own records: dialogs with their controls, sheets, and the handle table.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/resources.h"
#include "win/dialog.h"
#include "win/types.h"

namespace window {

enum class ControlKind { Static, Group, Button, DefButton, CheckBox, Radio, Edit, Combo, List, Trackbar, UpDown, Other };

struct Control {
  int id = 0;
  HWND hwnd = nullptr;
  ControlKind kind = ControlKind::Other;
  DWORD style = 0;
  bool autoButton = false;  // auto check boxes and radio buttons change their own state when clicked
  std::u16string text;
  bool enabled = true;
  bool visible = true;
  int check = BST_UNCHECKED;
  std::vector<std::u16string> entries;
  std::vector<LPARAM> entryData;
  int selection = -1;
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  std::vector<int> tics;
  HWND buddy = nullptr;
  std::size_t limit = 30000;
  RECT rect{};  // pixels in the dialog's client area
};

struct Posted {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

struct Dialog {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  HINSTANCE module = nullptr;
  int templateId = 0;
  DLGPROC proc = nullptr;
  std::u16string caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::vector<Control> controls;
  bool ended = false;
  INT_PTR result = 0;
  std::mutex postedMutex;
  std::deque<Posted> posted;
  HWND focus = nullptr;
  // The painting surface, made when the dialog first paints.
  int width = 0;
  int height = 0;
  HDC surfaceDc = nullptr;
  bool surfaceFailed = false;
  bool invalid = true;
  bool erase = true;
  bool painting = false;
};

inline constexpr COLORREF kDialogBackground = 0x00F0F0F0;
inline constexpr WORD IDCANCEL_WINDOW = 2;
inline constexpr COLORREF CLR_INVALID_WINDOW = 0xFFFFFFFFu;  // the cancel command every dialog understands

// Handles: each dialog and each control has one; lookups are safe from any thread.
HWND NewHandle(Dialog* dialog, int controlIndex);
void ForgetHandles(Dialog* dialog);
// The dialog a handle belongs to (for a control, its parent dialog), or nullptr.
Dialog* DialogOf(HWND hwnd);
// The control of a handle, or nullptr for a dialog handle or an unknown one.
Control* ControlOf(HWND hwnd);
Control* FindControl(Dialog* dialog, int id);

// The modal dialogs of the calling thread, innermost last.
void PushModal(Dialog* dialog);
void PopModal(Dialog* dialog);
Dialog* ActiveModal();

// The dialog's painting surface (made on first use; null when the display cannot be made).
HDC SurfaceDc(Dialog* dialog);
void EraseSurface(Dialog* dialog);
COLORREF SurfacePixel(Dialog* dialog, int x, int y);
std::vector<COLORREF> SurfacePixels(Dialog* dialog);
void ReleaseSurface(Dialog* dialog);

// Building a dialog from its template.
bool BuildDialog(const host::DialogResource& resource, Dialog* dialog);
DWORD ParseStyle(const char* text, DWORD initial);
// Dialog units of the template font to pixels: a template's position and size, and (MapDialogRect) each
// coordinate of a rectangle.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy);
RECT DialogRectToPixels(const RECT& units);

// Calls into the dialog procedure and the controls.
INT_PTR CallDialogProc(Dialog* dialog, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ControlMessage(Dialog* dialog, Control* control, UINT msg, WPARAM wParam, LPARAM lParam);
void NotifyParent(Dialog* dialog, const Control& control, int code);
// Delivers posted messages and pending painting until the queue is empty or the dialog ended.
void Pump(Dialog* dialog);
// A person's click on a control (the auto state change, then the notification).
bool ClickControl(Dialog* dialog, Control* control);
// Moves the focus, telling the control that loses it and the one that gets it.
void MoveFocus(Dialog* dialog, Control* control);
// Sets an up-down position within its range and writes it into the buddy when it carries the number.
void SetUpDownPosition(Dialog* dialog, Control* control, int position);

// Runs a modal dialog from a resource with the installed user in front of it.
// The message to the dialog itself, with the default handling of what its procedure leaves alone.
LRESULT DeliverToDialog(Dialog* dialog, UINT msg, WPARAM wParam, LPARAM lParam);

INT_PTR RunModal(HINSTANCE module, const host::DialogResource& resource, HWND owner, DLGPROC proc, LPARAM param);

}  // namespace window
