// Accounts, tokens and SIDs.
#include "kernel/accounts.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "kernel/handles.h"
#include "kernel/known_folders.h"
#include "pxwin/kernel.h"
#include "pxwin/security.h"
#include "spooler/wide.h"

namespace {

constexpr char16_t SYSTEM_SID[] = u"S-1-5-18";
constexpr char16_t ADMINISTRATORS_SID[] = u"S-1-5-32-544";
constexpr char16_t USERS_SID[] = u"S-1-5-32-545";
constexpr char16_t INTERACTIVE_SID[] = u"S-1-5-4";
constexpr char16_t AUTHENTICATED_SID[] = u"S-1-5-11";
constexpr char16_t WORLD_SID[] = u"S-1-1-0";
constexpr BYTE SID_REVISION = 1;
constexpr std::size_t MAX_SUB_AUTHORITIES = 15;

struct Account {
  DWORD kind = PX_ACCOUNT_ADMINISTRATOR;
  std::optional<std::u16string> userName;
};

std::mutex g_mutex;
Account g_account;

Account CurrentAccount() {
  std::lock_guard lock(g_mutex);
  return g_account;
}

// The account's SID and every group SID it held when the token was opened.
struct TokenObject : KernelObject {
  TokenObject(std::u16string sid, std::vector<std::u16string> groups) : sid(std::move(sid)), groups(std::move(groups)) {}
  std::u16string sid;
  std::vector<std::u16string> groups;
};

// The binary SID: revision, count, 6-byte big-endian authority, sub-authorities.
std::vector<BYTE> SidBytes(std::u16string_view text) {
  std::vector<ULONGLONG> parts;
  if (text.size() < 4 || text.substr(0, 2) != u"S-") return {};
  std::size_t at = 2;
  while (at <= text.size()) {
    ULONGLONG value = 0;
    std::size_t digits = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && digits < 15) {
      value = value * 10 + (text[at] - u'0');
      ++at;
      ++digits;
    }
    if (digits == 0) return {};
    parts.push_back(value);
    if (at == text.size()) break;
    if (text[at] != u'-') return {};
    ++at;
  }
  if (parts.size() < 2 || parts[0] != SID_REVISION || parts.size() - 2 > MAX_SUB_AUTHORITIES ||
      parts[1] > 0xFFFFFFFFFFFFull) {
    return {};
  }
  std::vector<BYTE> bytes{SID_REVISION, static_cast<BYTE>(parts.size() - 2)};
  for (int shift = 40; shift >= 0; shift -= 8) bytes.push_back(static_cast<BYTE>(parts[1] >> shift));
  for (std::size_t i = 2; i < parts.size(); ++i) {
    if (parts[i] > 0xFFFFFFFFu) return {};
    const auto value = static_cast<DWORD>(parts[i]);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<BYTE>(value >> (8 * b)));
  }
  return bytes;
}

// The string form of a binary SID; none for one that is not sound.
std::optional<std::u16string> SidText(const BYTE* sid) {
  if (sid == nullptr || sid[0] != SID_REVISION || sid[1] > MAX_SUB_AUTHORITIES) return std::nullopt;
  ULONGLONG authority = 0;
  for (int i = 0; i < 6; ++i) authority = authority << 8 | sid[2 + i];
  std::string text = "S-1-" + std::to_string(authority);
  for (BYTE i = 0; i < sid[1]; ++i) {
    DWORD value = 0;
    std::memcpy(&value, sid + 8 + 4 * i, 4);
    text += "-" + std::to_string(value);
  }
  return std::u16string(text.begin(), text.end());
}

}  // namespace

std::u16string AccountSid() {
  if (CurrentAccount().kind == PX_ACCOUNT_SYSTEM) return SYSTEM_SID;
  // A local account of this machine, numbered by the host user.
  const std::string text = "S-1-5-21-0-0-0-" + std::to_string(1000 + ::getuid());
  return std::u16string(text.begin(), text.end());
}

std::vector<std::u16string> AccountSids() {
  const DWORD kind = CurrentAccount().kind;
  std::vector<std::u16string> sids{AccountSid(), WORLD_SID, AUTHENTICATED_SID};
  if (kind == PX_ACCOUNT_SYSTEM) {
    sids.emplace_back(ADMINISTRATORS_SID);
  } else {
    sids.emplace_back(USERS_SID);
    sids.emplace_back(INTERACTIVE_SID);
    if (kind == PX_ACCOUNT_ADMINISTRATOR) sids.emplace_back(ADMINISTRATORS_SID);
  }
  return sids;
}

std::u16string AccountUserName() {
  const Account account = CurrentAccount();
  if (account.userName) return *account.userName;
  return account.kind == PX_ACCOUNT_SYSTEM ? u"SYSTEM" : UserName();
}

PXWINAPI BOOL PxSetProcessAccount(DWORD kind, LPCWSTR userName) {
  if (kind > PX_ACCOUNT_SYSTEM) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::u16string> name;
  if (userName != nullptr) {
    name = CallerString(userName);
    if (!name || name->empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  std::lock_guard lock(g_mutex);
  g_account = {kind, std::move(name)};
  return TRUE;
}

PXWINAPI HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

PXWINAPI BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD, HANDLE* TokenHandle) {
  if (ProcessHandle != GetCurrentProcess() || TokenHandle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *TokenHandle = RegisterHandle(std::make_shared<TokenObject>(AccountSid(), AccountSids()));
  return TRUE;
}

PXWINAPI BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                  LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength) {
  std::shared_ptr<TokenObject> token = LookupHandle<TokenObject>(TokenHandle);
  if (token == nullptr) return FALSE;
  if (TokenInformationClass != TokenUser || ReturnLength == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<BYTE> sid = SidBytes(token->sid);
  const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
  *ReturnLength = needed;
  if (TokenInformation == nullptr || TokenInformationLength < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* user = static_cast<TOKEN_USER*>(TokenInformation);
  BYTE* sidBytes = static_cast<BYTE*>(TokenInformation) + sizeof(TOKEN_USER);
  std::memcpy(sidBytes, sid.data(), sid.size());
  user->User = {sidBytes, 0};
  return TRUE;
}

PXWINAPI BOOL IsWellKnownSid(PSID pSid, WELL_KNOWN_SID_TYPE WellKnownSidType) {
  const std::optional<std::u16string> text = SidText(static_cast<const BYTE*>(pSid));
  if (!text) return FALSE;
  switch (WellKnownSidType) {
    case WinWorldSid:
      return *text == WORLD_SID;
    case WinInteractiveSid:
      return *text == INTERACTIVE_SID;
    case WinAuthenticatedUserSid:
      return *text == AUTHENTICATED_SID;
    case WinLocalSystemSid:
      return *text == SYSTEM_SID;
    case WinBuiltinAdministratorsSid:
      return *text == ADMINISTRATORS_SID;
    case WinBuiltinUsersSid:
      return *text == USERS_SID;
  }
  return FALSE;
}

PXWINAPI BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE WellKnownSidType, PSID, PSID pSid, DWORD* cbSid) {
  const char16_t* text = nullptr;
  switch (WellKnownSidType) {
    case WinWorldSid:
      text = WORLD_SID;
      break;
    case WinInteractiveSid:
      text = INTERACTIVE_SID;
      break;
    case WinAuthenticatedUserSid:
      text = AUTHENTICATED_SID;
      break;
    case WinLocalSystemSid:
      text = SYSTEM_SID;
      break;
    case WinBuiltinAdministratorsSid:
      text = ADMINISTRATORS_SID;
      break;
    case WinBuiltinUsersSid:
      text = USERS_SID;
      break;
  }
  if (text == nullptr || cbSid == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<BYTE> sid = SidBytes(text);
  const DWORD room = *cbSid;
  *cbSid = static_cast<DWORD>(sid.size());
  if (pSid == nullptr || room < sid.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pSid, sid.data(), sid.size());
  return TRUE;
}

PXWINAPI BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, BOOL* IsMember) {
  const std::optional<std::u16string> text = SidText(static_cast<const BYTE*>(SidToCheck));
  if (!text || IsMember == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> held;
  if (TokenHandle == nullptr) {
    held = AccountSids();
  } else {
    std::shared_ptr<TokenObject> token = LookupHandle<TokenObject>(TokenHandle);
    if (token == nullptr) return FALSE;
    held = token->groups;
  }
  *IsMember = std::find(held.begin(), held.end(), *text) != held.end() ? TRUE : FALSE;
  return TRUE;
}

PXWINAPI BOOL ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid) {
  const std::optional<std::u16string> text = SidText(static_cast<const BYTE*>(Sid));
  if (!text || StringSid == nullptr) {
    SetLastError(ERROR_INVALID_SID);
    return FALSE;
  }
  auto* copy = static_cast<LPWSTR>(LocalAlloc(LPTR, (text->size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return FALSE;
  std::copy(text->begin(), text->end(), copy);
  *StringSid = copy;
  return TRUE;
}
