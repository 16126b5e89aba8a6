// The scripted user's dialogs, sheets, file dialogs and help.
#include "host/window.h"

namespace host {

// Answers the dialogs, sheets and file requests a program opens from queues filled beforehand, and
// records what was shown. The Push calls append to a queue and each run takes one entry from its
// front; when the dialog or sheet queue is empty, the handler set for that kind answers instead.
// One mutex guards the queues, handlers and records, and the getters return copies made under it,
// so a caller's list does not change while further windows open.
void ScriptedWindowUser::PushDialog(DialogScript script) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  dialogScripts_.push_back(std::move(script));
}

void ScriptedWindowUser::SetDialogHandler(DialogScript handler) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  dialogHandler_ = std::move(handler);
}

void ScriptedWindowUser::PushSheet(SheetScript script) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  sheetScripts_.push_back(std::move(script));
}

void ScriptedWindowUser::SetSheetHandler(SheetScript handler) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  sheetHandler_ = std::move(handler);
}

void ScriptedWindowUser::PushFile(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  files_.emplace_back(true, path);
}

void ScriptedWindowUser::PushFileCancel() {
  std::lock_guard<std::mutex> lock(windowMutex_);
  // ChooseFile returns on the false flag before it looks at the path.
  files_.emplace_back(false, WSTR(""));
}

std::vector<ScriptedWindowUser::DialogRecord> ScriptedWindowUser::Dialogs() const {
  std::lock_guard<std::mutex> lock(windowMutex_);
  return dialogs_;
}

std::vector<FileDialogShown> ScriptedWindowUser::FileDialogs() const {
  std::lock_guard<std::mutex> lock(windowMutex_);
  return fileDialogs_;
}

std::vector<HelpShown> ScriptedWindowUser::HelpShownList() const {
  std::lock_guard<std::mutex> lock(windowMutex_);
  return help_;
}

void ScriptedWindowUser::RunDialog(DialogSession& dialog) {
  DialogScript script;
  {
    std::lock_guard<std::mutex> lock(windowMutex_);
    if (!dialogScripts_.empty()) {
      // The front script is moved out and so serves one dialog, while the handler below is copied
      // and stays for later ones.
      script = std::move(dialogScripts_.front());
      dialogScripts_.pop_front();
    } else {
      script = dialogHandler_;
    }
  }
  // Scripts run without the lock: they may open further dialogs.
  if (script) script(dialog);
}

void ScriptedWindowUser::DialogEnded(DialogSession& dialog) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  dialogs_.push_back(DialogRecord{dialog.TemplateId(), dialog.Caption(), dialog.Result()});
}

void ScriptedWindowUser::RunSheet(SheetSession& sheet) {
  SheetScript script;
  {
    std::lock_guard<std::mutex> lock(windowMutex_);
    if (!sheetScripts_.empty()) {
      script = std::move(sheetScripts_.front());
      sheetScripts_.pop_front();
    } else {
      script = sheetHandler_;
    }
  }
  // The lock is released by now, so the script may call back into this object, whose methods take
  // the same non-recursive mutex.
  if (script) script(sheet);
}

bool ScriptedWindowUser::ChooseFile(const FileDialogShown& request, std::u16string* path) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  // Recorded before the answer is looked up, so requests that end as a cancel are listed too.
  fileDialogs_.push_back(request);
  // An empty queue counts as a cancel, and *path stays untouched.
  if (files_.empty()) return false;
  auto answer = files_.front();
  files_.pop_front();
  if (!answer.first) return false;
  *path = answer.second;
  return true;
}

void ScriptedWindowUser::ShowHelp(const HelpShown& help) {
  std::lock_guard<std::mutex> lock(windowMutex_);
  help_.push_back(help);
}

}  // namespace host
