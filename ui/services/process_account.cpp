#include "services/process_account.h"

#include "pxwin/kernel.h"

LocalBlock<TOKEN_USER> ProcessTokenUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  LocalBlock<TOKEN_USER> user(size >= sizeof(TOKEN_USER) ? static_cast<TOKEN_USER*>(LocalAlloc(LPTR, size)) : nullptr);
  if (user && !GetTokenInformation(token, TokenUser, user.get(), size, &size)) user.reset();
  CloseHandle(token);
  return user;
}

std::u16string ProcessAccountSid() {
  LocalBlock<TOKEN_USER> user = ProcessTokenUser();
  LPWSTR sid = nullptr;
  if (!user || !ConvertSidToStringSidW(user->User.Sid, &sid)) return {};
  std::u16string text = sid;
  LocalFree(sid);
  return text;
}

bool RunsAsLocalSystem() {
  LocalBlock<TOKEN_USER> user = ProcessTokenUser();
  return user && IsWellKnownSid(user->User.Sid, WinLocalSystemSid);
}

bool RunsAsAdministrator() {
  BYTE sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD size = sizeof sid;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size)) return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  BOOL member = FALSE;
  const bool known = CheckTokenMembership(token, sid, &member) != FALSE;
  CloseHandle(token);
  return known && member != FALSE;
}
