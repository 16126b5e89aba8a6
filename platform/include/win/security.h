// File access lists: read a file's list, merge entries, write it back.
// The stand-in knows two trustees by name, "Everyone" and "CURRENT_USER"; it keeps read and write access.
#pragma once

#include "win/kernel_objects.h"
#include "win/types.h"

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else

enum SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT = 1 };

using SECURITY_INFORMATION = DWORD;
#define OWNER_SECURITY_INFORMATION 0x00000001u
#define GROUP_SECURITY_INFORMATION 0x00000002u
#define DACL_SECURITY_INFORMATION 0x00000004u

// Opaque to callers, as on the real system.
struct ACL;
using PACL = ACL*;
using PSID = void*;
using PSECURITY_DESCRIPTOR = void*;

enum ACCESS_MODE { NOT_USED_ACCESS = 0, GRANT_ACCESS, SET_ACCESS, DENY_ACCESS, REVOKE_ACCESS };
enum MULTIPLE_TRUSTEE_OPERATION { NO_MULTIPLE_TRUSTEE = 0 };
enum TRUSTEE_FORM { TRUSTEE_IS_SID = 0, TRUSTEE_IS_NAME = 1 };
enum TRUSTEE_TYPE {
  TRUSTEE_IS_UNKNOWN = 0,
  TRUSTEE_IS_USER,
  TRUSTEE_IS_GROUP,
  TRUSTEE_IS_DOMAIN,
  TRUSTEE_IS_ALIAS,
  TRUSTEE_IS_WELL_KNOWN_GROUP
};

struct TRUSTEE_W {
  TRUSTEE_W* pMultipleTrustee;
  MULTIPLE_TRUSTEE_OPERATION MultipleTrusteeOperation;
  TRUSTEE_FORM TrusteeForm;
  TRUSTEE_TYPE TrusteeType;
  LPWSTR ptstrName;
};

struct EXPLICIT_ACCESS_W {
  DWORD grfAccessPermissions;
  ACCESS_MODE grfAccessMode;
  DWORD grfInheritance;
  TRUSTEE_W Trustee;
};
using PEXPLICIT_ACCESS_W = EXPLICIT_ACCESS_W*;

#define NO_INHERITANCE 0x0u
#define FILE_GENERIC_READ 0x00120089u
#define FILE_GENERIC_WRITE 0x00120116u
#define ERROR_NONE_MAPPED 1332L

extern "C" {
// Results are error codes. The list returned lives inside *ppSecurityDescriptor; free that with LocalFree.
PLATFORM_API DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                                SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner,
                                                PSID* ppsidGroup, PACL* ppDacl, PACL* ppSacl,
                                                PSECURITY_DESCRIPTOR* ppSecurityDescriptor);
// *NewAcl is allocated with LocalAlloc.
PLATFORM_API DWORD WINAPI SetEntriesInAclW(ULONG cCountOfExplicitEntries, PEXPLICIT_ACCESS_W pListOfExplicitEntries,
                                           PACL OldAcl, PACL* NewAcl);
PLATFORM_API DWORD WINAPI SetNamedSecurityInfoW(LPWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                                SECURITY_INFORMATION SecurityInfo, PSID psidOwner, PSID psidGroup,
                                                PACL pDacl, PACL pSacl);
}
#endif  // _WIN32
