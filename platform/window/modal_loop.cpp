// A modal dialog's life: made from its template, initialised, put in front of the installed user, ended.
#include <memory>

#include "host/user.h"
#include "host/window.h"
#include "platform/window/window_objects.h"

namespace window {

INT_PTR CallDialogProc(Dialog* dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (dialog->proc == nullptr) return FALSE;
  return dialog->proc(dialog->hwnd, msg, wParam, lParam);
}

namespace {

bool TakePosted(Dialog* dialog, Posted* message) {
  std::lock_guard<std::mutex> lock(dialog->postedMutex);
  if (dialog->posted.empty()) return false;
  *message = dialog->posted.front();
  dialog->posted.pop_front();
  return true;
}

// What the default dialog procedure does with what the caller's procedure leaves alone.
void DefaultHandling(Dialog* dialog, UINT msg, WPARAM wParam) {
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0u) == SC_CLOSE) {
    CallDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL_WINDOW, BN_CLICKED), 0);
  } else if (msg == WM_CLOSE) {
    CallDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL_WINDOW, BN_CLICKED), 0);
  }
}

}  // namespace

LRESULT DeliverToDialog(Dialog* dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR handled = CallDialogProc(dialog, msg, wParam, lParam);
  if (!handled) DefaultHandling(dialog, msg, wParam);
  return handled;
}

void Pump(Dialog* dialog) {
  // Bounded, so a procedure that keeps posting to itself cannot hang the caller.
  for (int rounds = 0; rounds < 10000 && !dialog->ended; ++rounds) {
    Posted message{};
    if (TakePosted(dialog, &message)) {
      Control* control = ControlOf(message.hwnd);
      if (control != nullptr) {
        ControlMessage(dialog, control, message.msg, message.wParam, message.lParam);
      } else {
        DeliverToDialog(dialog, message.msg, message.wParam, message.lParam);
      }
      continue;
    }
    if (dialog->invalid) {
      dialog->invalid = false;
      if (!CallDialogProc(dialog, WM_PAINT, 0, 0) && dialog->erase) {
        // Nobody painted: the background is erased all the same.
        EraseSurface(dialog);
      }
      dialog->erase = false;
      continue;
    }
    break;
  }
}

INT_PTR RunModal(HINSTANCE module, const host::DialogResource& resource, HWND owner, DLGPROC proc, LPARAM param) {
  auto dialog = std::make_unique<Dialog>();
  dialog->module = module;
  dialog->owner = owner;
  dialog->proc = proc;
  BuildDialog(resource, dialog.get());
  PushModal(dialog.get());

  // The first control that takes the focus gets it, as the dialog manager does.
  HWND firstFocus = nullptr;
  for (const Control& control : dialog->controls) {
    if ((control.style & WS_TABSTOP) != 0 && control.enabled && control.visible) {
      firstFocus = control.hwnd;
      break;
    }
  }
  if (CallDialogProc(dialog.get(), WM_INITDIALOG, reinterpret_cast<WPARAM>(firstFocus), param) &&
      dialog->focus == nullptr) {
    dialog->focus = firstFocus;
  }
  Pump(dialog.get());

  host::DialogSession session(dialog.get());
  host::User* user = host::InstalledUser();
  if (!dialog->ended && user != nullptr) {
    user->RunDialog(session);
  }
  // A dialog the user walked away from is closed with its close box; one that refuses even the
  // cancel command is ended here, so no caller waits for ever.
  if (!dialog->ended) {
    DeliverToDialog(dialog.get(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump(dialog.get());
  }
  if (!dialog->ended) {
    dialog->ended = true;
    dialog->result = IDCANCEL_WINDOW;
  }
  if (user != nullptr) user->DialogEnded(session);
  CallDialogProc(dialog.get(), WM_DESTROY, 0, 0);
  ReleaseSurface(dialog.get());
  PopModal(dialog.get());
  ForgetHandles(dialog.get());
  return dialog->result;
}

}  // namespace window
