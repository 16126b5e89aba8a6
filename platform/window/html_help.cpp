// HTML Help: the help file is shown to the installed user, found as the help viewer finds it, by its name
// in the driver's directory or by its full path.
#include <filesystem>

#include "host/driver_files.h"
#include "host/text.h"
#include "host/user.h"
#include "host/window.h"
#include "win/htmlhelp.h"

namespace {

std::u16string InstalledPath(const std::u16string& file) {
  std::error_code ec;
  std::filesystem::path given(host::Utf8(file));
  if (given.is_absolute()) return std::filesystem::exists(given, ec) ? file : std::u16string();
  std::filesystem::path inDriverDir =
      std::filesystem::path(host::DriverFilePath(host::DriverFile::HelpFile)).parent_path() / given;
  return std::filesystem::exists(inDriverDir, ec) ? host::Utf16(inDriverDir.string()) : std::u16string();
}

}  // namespace

extern "C" PLATFORM_API HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  host::User* user = host::InstalledUser();
  if (user == nullptr || pszFile == nullptr) return nullptr;
  host::HelpShown help{pszFile, uCommand, dwData, {}, {}};
  if (uCommand == HH_DISPLAY_TOPIC && dwData != 0) help.topic = reinterpret_cast<LPCWSTR>(dwData);
  help.path = InstalledPath(help.file);
  user->ShowHelp(help);
  // There is no help window of our own; the caller's window stands for it.
  return hwndCaller;
}
