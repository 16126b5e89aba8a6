// The handle table and the per-thread stack of modal dialogs.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/window/window_objects.h"

namespace window {
namespace {

struct HandleEntry {
  Dialog* dialog;
  // An index, not a pointer, so the entry still finds its control after the controls vector
  // reallocates; reordering the controls would misdirect it.
  int controlIndex;  // -1 for the dialog itself
};

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<ULONG_PTR, HandleEntry>& Table() {
  static std::map<ULONG_PTR, HandleEntry> table;
  return table;
}
ULONG_PTR& NextHandle() {
  // Read and advanced under TableMutex. Numbers are not handed out again after ForgetHandles:
  // 0x10010, then 0x10020.
  static ULONG_PTR next = 0x10010;
  return next;
}

// Each thread has its own stack, so no lock is needed.
thread_local std::vector<Dialog*> modalStack;

}  // namespace

HWND NewHandle(Dialog* dialog, int controlIndex) {
  std::lock_guard<std::mutex> lock(TableMutex());
  ULONG_PTR value = NextHandle();
  NextHandle() += 0x10;
  Table()[value] = HandleEntry{dialog, controlIndex};
  return reinterpret_cast<HWND>(value);
}

// Call before the dialog is destroyed: entries hold plain pointers and do not own it.
void ForgetHandles(Dialog* dialog) {
  std::lock_guard<std::mutex> lock(TableMutex());
  for (auto it = Table().begin(); it != Table().end();) {
    if (it->second.dialog == dialog) {
      it = Table().erase(it);
    } else {
      ++it;
    }
  }
}

Dialog* DialogOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(reinterpret_cast<ULONG_PTR>(hwnd));
  return it == Table().end() ? nullptr : it->second.dialog;
}

// The lock covers only the lookup; the pointer holds while the dialog lives and its controls
// vector is not resized.
Control* ControlOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(reinterpret_cast<ULONG_PTR>(hwnd));
  if (it == Table().end() || it->second.controlIndex < 0) return nullptr;
  return &it->second.dialog->controls[static_cast<std::size_t>(it->second.controlIndex)];
}

// With duplicate ids the first control wins.
Control* FindControl(Dialog* dialog, int id) {
  if (dialog == nullptr) return nullptr;
  for (Control& control : dialog->controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

void PushModal(Dialog* dialog) { modalStack.push_back(dialog); }

// Searches the whole stack, so dialogs may close out of order; an absent one changes nothing.
void PopModal(Dialog* dialog) {
  auto it = std::find(modalStack.begin(), modalStack.end(), dialog);
  if (it != modalStack.end()) modalStack.erase(it);
}

Dialog* ActiveModal() { return modalStack.empty() ? nullptr : modalStack.back(); }

}  // namespace window
