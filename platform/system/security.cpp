// Access lists over POSIX permissions: the owner's entry is the owner's bits, "Everyone" is the group and other bits.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/text.h"
#include "paths.h"
#include "win/errors.h"
#include "win/heap.h"
#include "win/security.h"

struct ACL {
  DWORD magic;
  DWORD owner;     // kRead | kWrite | kExecute
  DWORD everyone;
};

namespace {

constexpr DWORD kMagic = 0x4C434143;  // "CACL"
constexpr DWORD kRead = 1, kWrite = 2, kExecute = 4;

// Translates one group of three permission bits. POSIX has read as 4 and execute as 1, while kRead
// is 1 and kExecute is 4, so the bits cannot just be shifted: mode 0640 with shift 6 gives 6,
// which becomes kRead | kWrite, or 3.
DWORD BitsOf(mode_t mode, int shift) {
  return ((mode >> shift) & 4 ? kRead : 0) | ((mode >> shift) & 2 ? kWrite : 0) | ((mode >> shift) & 1 ? kExecute : 0);
}

// The reverse of BitsOf: 3 with shift 6 gives 0600.
mode_t ModeOf(DWORD bits, int shift) {
  return static_cast<mode_t>(((bits & kRead ? 4 : 0) | (bits & kWrite ? 2 : 0) | (bits & kExecute ? 1 : 0)) << shift);
}

DWORD BitsOfPermissions(DWORD permissions) {
  DWORD bits = 0;
  // The FILE_GENERIC masks hold several bits, so all of them must be present; a single shared bit
  // grants nothing. For the GENERIC rights one bit is enough, and GENERIC_ALL sets all three
  // results.
  if (permissions & (GENERIC_READ | GENERIC_ALL) || (permissions & FILE_GENERIC_READ) == FILE_GENERIC_READ) bits |= kRead;
  if (permissions & (GENERIC_WRITE | GENERIC_ALL) || (permissions & FILE_GENERIC_WRITE) == FILE_GENERIC_WRITE)
    bits |= kWrite;
  if (permissions & (GENERIC_EXECUTE | GENERIC_ALL)) bits |= kExecute;
  return bits;
}

// The marker tells lists made here from other memory. A null list is not valid, so callers that
// allow null test for it first.
bool Valid(const ACL* acl) { return acl && acl->magic == kMagic; }

}  // namespace

extern "C" PLATFORM_API DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                                           SECURITY_INFORMATION, PSID* ppsidOwner, PSID* ppsidGroup,
                                                           PACL* ppDacl, PACL* ppSacl,
                                                           PSECURITY_DESCRIPTOR* ppSecurityDescriptor) {
  // Outputs are cleared before any check, so a failing call leaves no stale pointers. Owner, group
  // and audit list stay null even on success.
  if (ppsidOwner) *ppsidOwner = nullptr;
  if (ppsidGroup) *ppsidGroup = nullptr;
  if (ppSacl) *ppSacl = nullptr;
  if (ppDacl) *ppDacl = nullptr;
  if (ObjectType != SE_FILE_OBJECT || !ppSecurityDescriptor) return ERROR_INVALID_PARAMETER;
  *ppSecurityDescriptor = nullptr;
  std::string path;
  if (!platform::PathToHost(pObjectName, path)) return ERROR_PATH_NOT_FOUND;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return platform::ErrorFromErrno(errno);
  // This block serves as both the descriptor and the list. The caller frees the descriptor once,
  // with LocalFree, and must not use or free the list separately after that.
  auto* acl = static_cast<ACL*>(LocalAlloc(LPTR, sizeof(ACL)));
  if (!acl) return ERROR_NOT_ENOUGH_MEMORY;
  acl->magic = kMagic;
  acl->owner = BitsOf(st.st_mode, 6);
  // Taken from the "other" bits alone: mode 0754 gives the owner all three rights and everyone
  // read.
  acl->everyone = BitsOf(st.st_mode, 0);
  *ppSecurityDescriptor = acl;
  if (ppDacl) *ppDacl = acl;
  return ERROR_SUCCESS;
}

extern "C" PLATFORM_API DWORD WINAPI SetEntriesInAclW(ULONG cCountOfExplicitEntries,
                                                      PEXPLICIT_ACCESS_W pListOfExplicitEntries, PACL OldAcl,
                                                      PACL* NewAcl) {
  if (!NewAcl || (cCountOfExplicitEntries && !pListOfExplicitEntries) || (OldAcl && !Valid(OldAcl)))
    return ERROR_INVALID_PARAMETER;
  *NewAcl = nullptr;
  // Starts from the old list, or from no rights at all. The old list is not changed; the result is
  // a new block that the caller frees with LocalFree.
  ACL merged{kMagic, OldAcl ? OldAcl->owner : 0, OldAcl ? OldAcl->everyone : 0};
  // Entries apply in order, each to the result of those before it. An owner with read and write
  // (3) who is denied GENERIC_WRITE keeps read (1). An entry that cannot be mapped ends the call
  // with NewAcl still null.
  for (ULONG i = 0; i < cCountOfExplicitEntries; ++i) {
    const EXPLICIT_ACCESS_W& entry = pListOfExplicitEntries[i];
    if (entry.Trustee.TrusteeForm != TRUSTEE_IS_NAME || !entry.Trustee.ptstrName) return ERROR_NONE_MAPPED;
    std::string name = platform::FoldCase(host::Utf8(entry.Trustee.ptstrName));
    // Only these two names have a counterpart in the permission bits. The name is folded first, so
    // "Everyone" matches.
    DWORD* target = name == "everyone" ? &merged.everyone : name == "current_user" ? &merged.owner : nullptr;
    if (!target) return ERROR_NONE_MAPPED;
    DWORD bits = BitsOfPermissions(entry.grfAccessPermissions);
    switch (entry.grfAccessMode) {
      case GRANT_ACCESS: *target |= bits; break;
      // Replaces earlier rights, where GRANT_ACCESS adds to them.
      case SET_ACCESS: *target = bits; break;
      case DENY_ACCESS: *target &= ~bits; break;
      case REVOKE_ACCESS: *target = 0; break;
      default: return ERROR_INVALID_PARAMETER;
    }
  }
  auto* acl = static_cast<ACL*>(LocalAlloc(LPTR, sizeof(ACL)));
  if (!acl) return ERROR_NOT_ENOUGH_MEMORY;
  *acl = merged;
  *NewAcl = acl;
  return ERROR_SUCCESS;
}

extern "C" PLATFORM_API DWORD WINAPI SetNamedSecurityInfoW(LPWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                                           SECURITY_INFORMATION SecurityInfo, PSID, PSID, PACL pDacl,
                                                           PACL) {
  if (ObjectType != SE_FILE_OBJECT) return ERROR_INVALID_PARAMETER;
  if (!(SecurityInfo & DACL_SECURITY_INFORMATION)) return ERROR_SUCCESS;  // owners and groups are not kept
  if (pDacl && !Valid(pDacl)) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!platform::PathToHost(pObjectName, path)) return ERROR_PATH_NOT_FOUND;
  struct stat st {};
  // The current mode is needed because chmod sets all the bits at once, including those that the
  // list does not describe.
  if (::stat(path.c_str(), &st) != 0) return platform::ErrorFromErrno(errno);
  // No list at all means access for everyone, as on the real system.
  DWORD owner = pDacl ? pDacl->owner : (kRead | kWrite | kExecute);
  DWORD everyone = pDacl ? pDacl->everyone : (kRead | kWrite | kExecute);
  // Everyone's rights go to both group and other. Bits above 0777 are kept, so a file of mode
  // 0100600 whose list has owner 3 and everyone 1 becomes 0100644.
  mode_t mode = (st.st_mode & ~static_cast<mode_t>(0777)) | ModeOf(owner, 6) | ModeOf(everyone, 3) | ModeOf(everyone, 0);
  // The mask drops the file type, which chmod does not take, and keeps the set-id and sticky bits.
  if (::chmod(path.c_str(), mode & 07777) != 0) return platform::ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}
