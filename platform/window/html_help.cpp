// HTML Help: the help file is shown to the installed user.
#include "host/user.h"
#include "host/window.h"
#include "win/htmlhelp.h"

extern "C" PLATFORM_API HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  host::User* user = host::InstalledUser();
  if (user == nullptr || pszFile == nullptr) return nullptr;
  user->ShowHelp(host::HelpShown{pszFile, uCommand, dwData});
  // There is no help window of our own; the caller's window stands for it.
  return hwndCaller;
}
