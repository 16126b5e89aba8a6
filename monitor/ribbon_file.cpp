/*
 * Writes the ribbon code and model as a small text file into a folder common to all users. The
 * contents go to a fresh temporary file beside the target, read access is granted, and a rename
 * then puts it in place, so the final name never shows half-written contents. The file must be
 * closed before the rename. Failing to create or rename the file is told in a message box; a
 * missing path or a failed write ends quietly.
 */
#include "monitor/ribbon_file.h"

#include <cstdio>

#include "monitor/messages.h"
#include "win/clock.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/heap.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/security.h"
#include "win/threads.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardmonitor {
namespace {

// Widens each char to one WCHAR without any code page conversion, so it suits ASCII text only.
card::WideString Ascii16(std::string_view text) { return card::WideString(text.begin(), text.end()); }

// The folder lets every user write, so the file is written under a fresh name and renamed into place: a link
// planted under the final name is replaced, never followed.
HANDLE CreateFreshFile(const card::WideString& path, card::WideString* tempPath) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The attempt number keeps the names apart even when the tick count has not moved: thread 12
    // at tick 5000 tries ".12.5000.0.tmp", then a name with 1 in place of the 0.
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lu.%lu.%d.tmp", static_cast<unsigned long>(GetCurrentThreadId()),
                  static_cast<unsigned long>(GetTickCount()), attempt);
    *tempPath = path + Ascii16(suffix);
    // CREATE_NEW fails when the name exists, so a file that is already there is never opened or
    // emptied.
    HANDLE file = CreateFileW(tempPath->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    // Only a name clash is worth another try; other errors end the loop and stay in the last error
    // for the caller's message.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// Best effort: a failure is not reported, and the file keeps the rights it was created with.
void GrantEveryoneRead(const card::WideString& path) {
  PACL oldAcl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &oldAcl,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  card::WideString everyone = WSTR("Everyone");
  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = GENERIC_READ;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = NO_INHERITANCE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  entry.Trustee.ptstrName = everyone.data();
  PACL newAcl = nullptr;
  // Passing oldAcl merges the new entry into the existing rights instead of replacing them.
  if (SetEntriesInAclW(1, &entry, oldAcl, &newAcl) == ERROR_SUCCESS) {
    card::WideString target = path;
    SetNamedSecurityInfoW(target.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, newAcl, nullptr);
    LocalFree(newAcl);
  }
  // This also frees oldAcl, which points into the descriptor, so it has to come after the merge.
  LocalFree(descriptor);
}

void TellCannotCreate(const card::WideString& path, DWORD error) {
  card::WideString text = LoadMonitorString(kMessageErrorOpeningFile);
  char number[24];
  std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(error));
  text += WSTR(" ") + path + WSTR(" Error : ") + Ascii16(number);
  ShowMonitorText(text, kCaptionPrinterError, MB_ICONWARNING | MB_TOPMOST);
}

// "Ribbon=%ld\rModel=%s\r" with the model cut to 31 characters; no terminating zero, no LF.
std::string RibbonFileContents(long ribbonCode, std::string_view model) {
  if (model.size() > kMaxModelLength) model = model.substr(0, kMaxModelLength);
  // Large enough for a 32-bit long: "Ribbon=-2147483648" with its CR takes 19 characters plus the
  // terminating zero.
  char line[32];
  std::snprintf(line, sizeof line, "Ribbon=%ld\r", ribbonCode);
  std::string contents = line;
  contents += "Model=";
  contents += model;
  contents += '\r';
  return contents;
}

// CSIDL_COMMON_DOCUMENTS when the system's version string contains "6.", else CSIDL_COMMON_APPDATA.
int RibbonFileFolder() {
  HKEY key = nullptr;
  int folder = CSIDL_COMMON_APPDATA;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WSTR("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"), 0, KEY_READ, &key) ==
      ERROR_SUCCESS) {
    // The query may fill 256 bytes, which is 128 characters, so the last element stays zero and
    // ends the text even if the stored value has no terminator.
    WCHAR version[129] = {};
    DWORD size = 256;
    DWORD type = 0;
    if (RegQueryValueExW(key, WSTR("CurrentVersion"), nullptr, &type, reinterpret_cast<BYTE*>(version), &size) ==
            ERROR_SUCCESS &&
        card::WideStringView(version).find(WSTR("6.")) != card::WideStringView::npos) {
      folder = CSIDL_COMMON_DOCUMENTS;
    }
    RegCloseKey(key);
  }
  return folder;
}

}  // namespace

card::WideString RibbonFilePath() {
  int folder = RibbonFileFolder();
  HMODULE shell = LoadLibraryW(WSTR("SHFolder.dll"));
  if (shell == nullptr) return {};
  auto getFolderPath = ProcAs<PFNSHGETFOLDERPATHW>(GetProcAddress(shell, "SHGetFolderPathW"));
  WCHAR folderPath[MAX_PATH + 1] = {};
  // A missing function is turned into E_FAIL, so it leaves by the same exit as a failed call.
  HRESULT hr = getFolderPath != nullptr ? getFolderPath(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, folderPath)
                                        : E_FAIL;
  FreeLibrary(shell);
  if (FAILED(hr)) return {};
  card::WideString path = folderPath;
  path += WSTR("\\");
  path += kRibbonFileName;
  // A path that is too long gives the same empty result as a missing folder, and the writer then
  // does nothing.
  if (path.size() > MAX_PATH) return {};
  return path;
}

void WriteRibbonInformation(long ribbonCode, std::string_view model) {
  card::WideString path = RibbonFilePath();
  if (path.empty()) return;
  std::string contents = RibbonFileContents(ribbonCode, model);

  card::WideString tempPath;
  HANDLE file = CreateFreshFile(path, &tempPath);
  if (file == INVALID_HANDLE_VALUE) {
    TellCannotCreate(path, GetLastError());
    return;
  }
  DWORD written = 0;
  // A short write counts as a failure too, so cut-off contents are never renamed into place.
  bool ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
            written == contents.size();
  // The file was opened without delete sharing, so the rename would fail while this handle is
  // open.
  CloseHandle(file);
  if (!ok) {
    DeleteFileW(tempPath.c_str());  // the file in place stays as it was
    return;
  }
  // Done on the temporary file, so the rights are already there when the final name appears.
  GrantEveryoneRead(tempPath);
  if (!MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // Saved first, because DeleteFileW may change the last error before the message is built.
    DWORD error = GetLastError();
    DeleteFileW(tempPath.c_str());
    TellCannotCreate(path, error);
  }
}

}  // namespace cardmonitor
