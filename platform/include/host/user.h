// The user the host installs: the one who sees message boxes (and, later, dialogs) and answers them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

namespace host {

// Dialogs, sheets, file dialogs and help of the window system (host/window.h).
class DialogSession;
class SheetSession;
struct FileDialogShown;
struct HelpShown;

struct MessageBoxShown {
  std::uint64_t sequence;  // unique per box in the process
  DWORD threadId;          // the thread that shows it
  std::u16string text;
  std::u16string caption;
  UINT type;  // MB_* flags as given
};

class PLATFORM_API User {
 public:
  virtual ~User();
  // Shows the box and returns the button (IDOK, IDCANCEL, ...). Runs on the thread of MessageBoxW. While it
  // waits it should use UserWait so that the box can be removed from another thread.
  virtual int ShowMessageBox(const MessageBoxShown& box) = 0;
  // The box was removed by the end of its thread (the answer ShowMessageBox gave, if any, is dropped).
  virtual void MessageBoxRemoved(const MessageBoxShown& box);

  // The window system's part. A modal dialog is in front of the user until RunDialog returns; a dialog still
  // open then is closed with its close box. The defaults do what a user who walks away would: close the
  // dialog, cancel the sheet and the file dialog, ignore help.
  virtual void RunDialog(DialogSession& dialog) {}
  virtual void DialogEnded(DialogSession& dialog) {}
  virtual void RunSheet(SheetSession& sheet) {}
  virtual bool ChooseFile(const FileDialogShown& request, std::u16string* path) { return false; }
  virtual void ShowHelp(const HelpShown& help) {}
};

// Installs the user for the whole process (not owned; nullptr uninstalls). Returns the previous one. Waits until
// no call into the previous user is still running, so the caller may destroy it afterwards.
PLATFORM_API User* InstallUser(User* user);
PLATFORM_API User* InstalledUser();

// For users: wait `platformMs` on the platform clock (INFINITE: without end) or until done() is true. Returns false
// as soon as the box of the calling thread is removed. done() runs under a platform lock: keep it to reading an
// atomic, and call WakeUserWaits after making it true.
PLATFORM_API bool UserWait(DWORD platformMs, const std::function<bool()>& done = {});
PLATFORM_API void WakeUserWaits();
// For users: whether the box of the calling thread has been removed.
PLATFORM_API bool BoxRemoved();

// Plain rules of message-box types.
// The buttons of the box in their order on screen (IDOK, IDCANCEL, ...); MB_HELP adds no answer.
PLATFORM_API std::vector<int> MessageBoxButtons(UINT type);
// The button chosen by Enter: the MB_DEFBUTTONn-th button, the first when there is no such button.
PLATFORM_API int DefaultAnswer(UINT type);
PLATFORM_API bool IsAnswerOf(UINT type, int answer);
// "OK", "Cancel", "Yes", ... ("" for an unknown answer).
PLATFORM_API std::string AnswerName(int answer);
// Reads "ok", "Cancel", "YES", "1" (IDOK) ...; 0 when not an answer.
PLATFORM_API int AnswerFromName(const std::string& name);
// Human-readable flags, e.g. "OK, warning, system-modal, foreground, topmost".
PLATFORM_API std::string DescribeMessageBoxType(UINT type);

}  // namespace host
