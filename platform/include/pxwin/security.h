// Accounts and file security: which account the process runs as, the
// security identifiers (SIDs) it holds, and the access lists of files.
//
// An access list is written in the security descriptor language
// ("D:P(A;;FA;;;SY)(A;;FR;;;BU)") and kept in the state database for the
// file it was set on. While a file has one, CreateFileW, DeleteFileW and
// the profile writer grant only what its entries allow the process's
// account: an allow entry (A) adds its rights, a deny entry (D) takes them
// away whatever the order. A file without a list is open to every account.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

using PSID = void*;
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_INFORMATION = DWORD;

constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD SDDL_REVISION_1 = 1;
constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x1;
constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x2;
constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x4;

// File rights, for access entries given as numbers.
constexpr DWORD FILE_ALL_ACCESS = 0x1F01FF;
constexpr DWORD FILE_GENERIC_READ = 0x120089;
constexpr DWORD FILE_GENERIC_WRITE = 0x120116;
constexpr DWORD FILE_GENERIC_EXECUTE = 0x1200A0;

enum TOKEN_INFORMATION_CLASS : DWORD { TokenUser = 1 };

struct SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};

struct TOKEN_USER {
  SID_AND_ATTRIBUTES User;
};

enum WELL_KNOWN_SID_TYPE : DWORD {
  WinWorldSid = 1,
  WinInteractiveSid = 11,
  WinAuthenticatedUserSid = 17,
  WinLocalSystemSid = 22,
  WinBuiltinAdministratorsSid = 26,
  WinBuiltinUsersSid = 27,
};

// The process itself (a pseudo handle that needs no closing).
PXWINAPI HANDLE GetCurrentProcess();
// A token of the process's account (TOKEN_QUERY), closed with CloseHandle.
PXWINAPI BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle);
// TokenUser: a TOKEN_USER with the account's SID after it in the buffer.
// ERROR_INSUFFICIENT_BUFFER with the size in *ReturnLength when it is short.
PXWINAPI BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                  LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength);
// Whether the SID is that well-known identifier.
PXWINAPI BOOL IsWellKnownSid(PSID pSid, WELL_KNOWN_SID_TYPE WellKnownSidType);
// The SID of a well-known identifier into pSid (*cbSid bytes; the size
// needed comes back in *cbSid, with ERROR_INSUFFICIENT_BUFFER when short).
// The domain SID is not used: every identifier here is of the machine.
constexpr DWORD SECURITY_MAX_SID_SIZE = 68;
PXWINAPI BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE WellKnownSidType, PSID DomainSid, PSID pSid, DWORD* cbSid);
// Whether the token (none: the calling process's) holds the SID, as its
// account's or one of its groups', in *IsMember. The groups are those the
// account had when the token was opened.
PXWINAPI BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, BOOL* IsMember);
// "S-1-5-18" and the like, in a LocalAlloc block the caller frees.
PXWINAPI BOOL ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid);

// Makes a self-relative security descriptor (a LocalAlloc block) from the
// descriptor language: an optional owner "O:" and group "G:" and a list
// "D:" with the flags P, AI, AR; entries "(type;flags;rights;;;sid)" with
// type A or D, rights as FA FR FW FX GA GR GW GX SD RC WD WO or 0x…, and a
// sid as SY BA BU IU AU WD LS NS or "S-1-…". ERROR_INVALID_PARAMETER for text
// outside this, ERROR_UNKNOWN_REVISION for another revision.
PXWINAPI BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                   DWORD StringSDRevision,
                                                                   PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                   PULONG SecurityDescriptorSize);
// The descriptor in the descriptor language (canonical spelling), in a
// LocalAlloc block the caller frees; *StringSecurityDescriptorLen, when
// given, gets its length with the NUL.
PXWINAPI BOOL ConvertSecurityDescriptorToStringSecurityDescriptorW(PSECURITY_DESCRIPTOR SecurityDescriptor,
                                                                   DWORD RequestedStringSDRevision,
                                                                   SECURITY_INFORMATION SecurityInformation,
                                                                   LPWSTR* StringSecurityDescriptor,
                                                                   PULONG StringSecurityDescriptorLen);
// Gives an existing file (not a folder) the descriptor's access list
// (DACL_SECURITY_INFORMATION; other parts are ignored). Changing a file's
// list needs the WRITE_DAC right (WD) where the file has one already, or
// the file's full control (FA).
PXWINAPI BOOL SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                               PSECURITY_DESCRIPTOR pSecurityDescriptor);
// The file's descriptor: its list, or "D:(A;;FA;;;WD)" for a file without one.
PXWINAPI BOOL GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION RequestedInformation,
                               PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD nLength, LPDWORD lpnLengthNeeded);

// Host and test hook: the account the process runs as. PX_ACCOUNT_USER is
// the host's user (a member of Users, Interactive, Authenticated Users and
// Everyone), PX_ACCOUNT_ADMINISTRATOR that user as a member of
// Administrators as well (the default: the user who installs printers),
// PX_ACCOUNT_SYSTEM the local system account ("SYSTEM"). `userName`, when
// given, is the name GetUserNameW answers instead of the host's; it does not
// change the account's identity.
constexpr DWORD PX_ACCOUNT_USER = 0;
constexpr DWORD PX_ACCOUNT_ADMINISTRATOR = 1;
constexpr DWORD PX_ACCOUNT_SYSTEM = 2;
PXWINAPI BOOL PxSetProcessAccount(DWORD kind, LPCWSTR userName);
