// The file-open dialog, answered by the installed user.
#include <cstring>

#include "host/user.h"
#include "host/window.h"
#include "win/commdlg.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace {
// Turns an open-file request into a FileDialogShown, lets the installed user choose, and writes
// the path and its offsets back into the caller's buffer. The extended error is kept per thread
// and reset at each call, so CommDlgExtendedError describes the calling thread's latest dialog,
// with 0 after a cancel.
thread_local DWORD lastDialogError = 0;
}

extern "C" {

PLATFORM_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) {
  lastDialogError = 0;
  if (lpofn == nullptr || lpofn->lpstrFile == nullptr || lpofn->nMaxFile == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  host::FileDialogShown shown;
  shown.title = lpofn->lpstrTitle == nullptr ? WSTR("") : lpofn->lpstrTitle;
  shown.defaultExtension = lpofn->lpstrDefExt == nullptr ? WSTR("") : lpofn->lpstrDefExt;
  shown.maxChars = lpofn->nMaxFile;
  shown.flags = lpofn->Flags;
  // The initial name is read only up to the buffer's end.
  std::size_t initial = 0;
  while (initial < lpofn->nMaxFile && lpofn->lpstrFile[initial] != 0) ++initial;
  shown.initialFile.assign(lpofn->lpstrFile, initial);
  // The filter is a run of null-terminated pairs closed by an empty string: "Text", "*.txt", ""
  // gives one pair. An empty pattern stops the loop, since the pointer may then be past the list's
  // end.
  for (const WCHAR* filter = lpofn->lpstrFilter; filter != nullptr && *filter != 0;) {
    std::u16string description(filter);
    filter += description.size() + 1;
    std::u16string pattern(filter);
    filter += pattern.size() + 1;
    shown.filters.emplace_back(description, pattern);
    if (pattern.empty()) break;
  }

  host::User* user = host::InstalledUser();
  std::u16string path;
  if (user == nullptr || !user->ChooseFile(shown, &path) || path.empty()) return FALSE;
  // nMaxFile counts the terminator too: a path of 259 characters fits a buffer of 260, one of 260
  // does not.
  if (path.size() + 1 > lpofn->nMaxFile) {
    // The path does not fit: the buffer receives its size needed, as the dialog does.
    lastDialogError = FNERR_BUFFERTOOSMALL;
    if (lpofn->nMaxFile >= 2) {
      WORD needed = static_cast<WORD>(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
      std::memcpy(lpofn->lpstrFile, &needed, sizeof(needed));
    }
    return FALSE;
  }
  std::memcpy(lpofn->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  std::size_t slash = path.find_last_of(WSTR("/\\"));
  lpofn->nFileOffset = static_cast<WORD>(slash == std::u16string::npos ? 0 : slash + 1);
  std::size_t dot = path.find_last_of(u'.');
  // For "/home/a.txt" the name starts at 6 and the extension at 8. In "/a.d/file" the dot belongs
  // to the directory, so the offset is 9, the terminator.
  lpofn->nFileExtension =
      static_cast<WORD>(dot == std::u16string::npos || dot < lpofn->nFileOffset ? path.size() : dot + 1);
  return TRUE;
}

PLATFORM_API DWORD WINAPI CommDlgExtendedError(void) { return lastDialogError; }

}  // extern "C"
