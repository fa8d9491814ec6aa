// Access lists of files: the descriptor language, the stored lists and the check.
#include "kernel/file_security.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "kernel/accounts.h"
#include "kernel/paths.h"
#include "kernel/utf.h"
#include "pxwin/kernel.h"
#include "pxwin/security.h"
#include "spooler/database.h"
#include "spooler/wide.h"

namespace {

// A self-relative descriptor here: this header, then the canonical text with its NUL.
constexpr DWORD DESCRIPTOR_MAGIC = 0x44535850;  // "PXSD"
// The header takes 8 bytes and each character 2, so the 14 characters of OPEN_TO_EVERYONE make a
// block of 8 + 15 * 2 = 38 bytes. DescriptorBlock writes this layout and DescriptorText reads it,
// so the two must change together.
struct DescriptorHeader {
  DWORD magic;
  DWORD characters;  // with the NUL
};
// Counted in characters without the NUL, so DescriptorHeader::characters may reach 4097.
constexpr std::size_t MAX_DESCRIPTOR_TEXT = 4096;
// What GetFileSecurityW reports for a file with no stored list. It mirrors RightsOf, which grants
// FILE_ALL_ACCESS in that case, so the two must stay in step.
constexpr char16_t OPEN_TO_EVERYONE[] = u"D:(A;;FA;;;WD)";
// SetFileSecurityW demands this right before it replaces a list. A file without a stored list
// grants it through FILE_ALL_ACCESS, so a first list can be set; a stored list that withholds it
// from this account blocks later changes.
constexpr DWORD WRITE_DAC = 0x00040000;

// ParseSid expands an alias to its SID and SidAlias turns it back, so an alias or a SID listed
// twice would break the round trip.
struct NamedSid {
  const char16_t* alias;
  const char16_t* sid;
};
constexpr std::array<NamedSid, 8> SID_ALIASES{{{u"SY", u"S-1-5-18"},
                                              {u"BA", u"S-1-5-32-544"},
                                              {u"BU", u"S-1-5-32-545"},
                                              {u"IU", u"S-1-5-4"},
                                              {u"AU", u"S-1-5-11"},
                                              {u"WD", u"S-1-1-0"},
                                              {u"LS", u"S-1-5-19"},
                                              {u"NS", u"S-1-5-20"}}};

// Order matters in the table of these: RightsText takes the first alias with an equal mask, and FA
// stands before GA, so a list written with GA reads back with FA.
struct NamedRight {
  const char16_t* alias;
  DWORD mask;
};
// Generic rights stand for the file rights they map to.
constexpr std::array<NamedRight, 12> RIGHT_ALIASES{{{u"FA", FILE_ALL_ACCESS},
                                                   {u"FR", FILE_GENERIC_READ},
                                                   {u"FW", FILE_GENERIC_WRITE},
                                                   {u"FX", FILE_GENERIC_EXECUTE},
                                                   {u"GA", FILE_ALL_ACCESS},
                                                   {u"GR", FILE_GENERIC_READ},
                                                   {u"GW", FILE_GENERIC_WRITE},
                                                   {u"GX", FILE_GENERIC_EXECUTE},
                                                   {u"SD", 0x00010000},
                                                   {u"RC", 0x00020000},
                                                   {u"WD", WRITE_DAC},
                                                   {u"WO", 0x00080000}}};

// ParseSid has already expanded an alias in `sid`, which lets GrantedRights compare it as a plain
// string with the account's SIDs.
struct Entry {
  bool allow;
  DWORD mask;
  std::u16string sid;  // string form
};

// An unset `dacl` means the text had no D: part, while a bare "D:" gives an empty list that grants
// nothing. SetFileSecurityW refuses the first and stores the second.
struct Descriptor {
  std::optional<std::u16string> owner;
  std::optional<std::u16string> group;
  std::u16string daclFlags;
  std::optional<std::vector<Entry>> dacl;
};

// Gives the long form of a SID from an alias or from the long form itself; "BA" becomes
// "S-1-5-32-544". Aliases match in upper case only.
std::optional<std::u16string> ParseSid(std::u16string_view text) {
  for (const NamedSid& named : SID_ALIASES) {
    if (text == named.alias) return std::u16string(named.sid);
  }
  if (text.size() < 4 || text.substr(0, 4) != u"S-1-") return std::nullopt;
  // With only digits, dashes and S let through, a stored SID cannot contain the semicolons, colons
  // or parentheses that separate the parts of the text Canonical builds.
  for (char16_t c : text) {
    if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'S')) return std::nullopt;
  }
  return std::u16string(text);
}

// The reverse of ParseSid. A SID without an alias keeps its long form, so either spelling in the
// input ends in the same canonical text.
std::u16string SidAlias(const std::u16string& sid) {
  for (const NamedSid& named : SID_ALIASES) {
    if (sid == named.sid) return named.alias;
  }
  return sid;
}

// Reads a rights field, either hexadecimal after 0x or a run of two-letter aliases whose masks are
// joined, as in "FRFW". An empty field or one unknown alias refuses the whole field.
std::optional<DWORD> ParseRights(std::u16string_view text) {
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    DWORD value = 0;
    // Ten characters are 0x and eight digits, which just fill a 32-bit DWORD; a longer number
    // would lose its top digits in the shift below.
    if (text.size() > 10) return std::nullopt;
    for (char16_t c : text.substr(2)) {
      const int digit = c >= u'0' && c <= u'9' ? c - u'0'
                        : c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
      if (digit < 0) return std::nullopt;
      value = value << 4 | static_cast<DWORD>(digit);
    }
    return value;
  }
  // Aliases are read two letters at a time, so an odd length cannot be split. A lone "0x" also
  // arrives here and is refused as an unknown alias.
  if (text.empty() || text.size() % 2 != 0) return std::nullopt;
  DWORD mask = 0;
  for (std::size_t at = 0; at < text.size(); at += 2) {
    const std::u16string_view pair = text.substr(at, 2);
    auto named = std::find_if(RIGHT_ALIASES.begin(), RIGHT_ALIASES.end(),
                              [&](const NamedRight& right) { return pair == right.alias; });
    if (named == RIGHT_ALIASES.end()) return std::nullopt;
    mask |= named->mask;
  }
  return mask;
}

// One "(type;flags;rights;object;inherit;sid)" entry, without its parentheses.
std::optional<Entry> ParseEntry(std::u16string_view text) {
  std::vector<std::u16string_view> fields;
  std::size_t start = 0;
  // The loop runs one step past the last character so that the final field, which has no semicolon
  // after it, is stored too: "A;;FA;;;WD" gives six fields, three of them empty.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == u';') {
      fields.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  // Only allow and deny entries are known, and Entry has no place for the object and inherit
  // fields, so an entry that fills either is refused.
  if (fields.size() != 6 || (fields[0] != u"A" && fields[0] != u"D") || !fields[3].empty() || !fields[4].empty()) {
    return std::nullopt;
  }
  std::optional<DWORD> mask = ParseRights(fields[2]);
  std::optional<std::u16string> sid = ParseSid(fields[5]);
  if (!mask || !sid) return std::nullopt;
  return Entry{fields[0] == u"A", *mask, *sid};
}

// Where the part after `from` starts: the next "O:", "G:" or "D:" outside an entry.
std::size_t NextPart(std::u16string_view text, std::size_t from) {
  // Counts open parentheses, so letters inside an entry are not taken for the start of a part. In
  // "O:BAG:SYD:(A;;FA;;;WD)" a search from 2 stops at 4, and one from 6 stops at 8.
  int depth = 0;
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == u'(') ++depth;
    if (text[at] == u')') --depth;
    if (depth == 0 && at + 1 < text.size() && text[at + 1] == u':' &&
        (text[at] == u'O' || text[at] == u'G' || text[at] == u'D')) {
      return at;
    }
  }
  return text.size();
}

// Reads entries that must follow each other with nothing between them. One bad entry refuses the
// whole list, since dropping just a deny entry would widen access. An empty body gives an empty
// list.
std::optional<std::vector<Entry>> ParseEntries(std::u16string_view body) {
  std::vector<Entry> entries;
  std::size_t cursor = 0;
  while (cursor < body.size()) {
    const std::size_t close = body.find(u')', cursor);
    if (body[cursor] != u'(' || close == std::u16string_view::npos) return std::nullopt;
    std::optional<Entry> entry = ParseEntry(body.substr(cursor + 1, close - cursor - 1));
    if (!entry) return std::nullopt;
    entries.push_back(*entry);
    cursor = close + 1;
  }
  return entries;
}

// Splits the text into its O:, G: and D: parts, in whatever order they come, and refuses it all if
// one part cannot be read. Empty text gives a descriptor with no part set.
std::optional<Descriptor> Parse(std::u16string_view text) {
  Descriptor descriptor;
  std::size_t at = 0;
  while (at < text.size()) {
    if (at + 2 > text.size() || text[at + 1] != u':') return std::nullopt;
    const char16_t part = text[at];
    const std::size_t end = NextPart(text, at + 2);
    const std::u16string_view body = text.substr(at + 2, end - at - 2);
    at = end;
    if (part == u'O' || part == u'G') {
      std::optional<std::u16string>& slot = part == u'O' ? descriptor.owner : descriptor.group;
      slot = ParseSid(body);
      if (!slot) return std::nullopt;
      continue;
    }
    // A second D: part is refused, so there is never a question of which list applies.
    if (part != u'D' || descriptor.dacl) return std::nullopt;
    // Without a parenthesis, find gives npos; min turns that into the body's length, so the whole
    // body counts as flags and the entry list is empty.
    const std::size_t open = std::min(body.find(u'('), body.size());
    descriptor.daclFlags = std::u16string(body.substr(0, open));
    if (descriptor.daclFlags.find_first_not_of(u"PAIR") != std::u16string::npos) return std::nullopt;
    descriptor.dacl = ParseEntries(body.substr(open));
    if (!descriptor.dacl) return std::nullopt;
  }
  return descriptor;
}

// Writes a mask so that ParseRights can read it back: an alias when one matches exactly, else
// hexadecimal. A mask of 3 becomes "0x3".
std::u16string RightsText(DWORD mask) {
  for (const NamedRight& right : RIGHT_ALIASES) {
    if (mask == right.mask) return right.alias;
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", mask);
  return std::u16string(text, text + std::strlen(text));
}

// Writes the parts that are both present and asked for in `parts`, in the fixed order O:, G:, D:.
// Parse accepts the result, which matters because RightsOf parses the stored text anew at each
// check.
std::u16string Canonical(const Descriptor& descriptor, SECURITY_INFORMATION parts) {
  std::u16string text;
  if (descriptor.owner && (parts & OWNER_SECURITY_INFORMATION)) text += u"O:" + SidAlias(*descriptor.owner);
  if (descriptor.group && (parts & GROUP_SECURITY_INFORMATION)) text += u"G:" + SidAlias(*descriptor.group);
  if (descriptor.dacl && (parts & DACL_SECURITY_INFORMATION)) {
    text += u"D:" + descriptor.daclFlags;
    for (const Entry& entry : *descriptor.dacl) {
      text += std::u16string(u"(") + (entry.allow ? u"A" : u"D") + u";;" + RightsText(entry.mask) + u";;;" +
              SidAlias(entry.sid) + u")";
    }
  }
  return text;
}

// The descriptor's text, checked; none for a block that is not one of ours.
std::optional<std::u16string> DescriptorText(PSECURITY_DESCRIPTOR block) {
  if (block == nullptr) return std::nullopt;
  DescriptorHeader header;
  // Copied out rather than read in place, because the caller's block need not be aligned for a
  // DWORD.
  std::memcpy(&header, block, sizeof header);
  // The count is checked before it is used as an index: zero would make characters - 1 wrap
  // around, and a huge value would reach far past the text.
  if (header.magic != DESCRIPTOR_MAGIC || header.characters == 0 || header.characters > MAX_DESCRIPTOR_TEXT + 1) {
    return std::nullopt;
  }
  const auto* text = reinterpret_cast<const char16_t*>(static_cast<const BYTE*>(block) + sizeof header);
  if (text[header.characters - 1] != u'\0') return std::nullopt;
  return std::u16string(text, header.characters - 1);
}

// Builds the block that DescriptorText accepts. The count in the header includes the NUL, which is
// copied along with the text.
std::vector<BYTE> DescriptorBlock(const std::u16string& text) {
  std::vector<BYTE> block(sizeof(DescriptorHeader) + (text.size() + 1) * sizeof(char16_t));
  const DescriptorHeader header{DESCRIPTOR_MAGIC, static_cast<DWORD>(text.size() + 1)};
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return block;
}

// Storing, looking up and deleting a list all use this key, so a change to the conversion would
// leave rows already stored unfound.
std::u16string PathKey(const std::string& hostPath) {
  std::u16string key;
  Utf16FromUtf8(hostPath, key, false);
  return key;
}

// The stored list of a host file, or none. A state without a database has none.
std::optional<std::u16string> StoredList(const std::string& hostPath) {
  std::error_code error;
  if (!std::filesystem::exists(StateDirectory() + "/spooler.db", error)) return std::nullopt;
  DatabaseLock db;
  Statement query(db, "SELECT descriptor FROM file_security WHERE path_key = ?");
  query.Bind(1, PathKey(hostPath));
  if (!query.Step()) return std::nullopt;
  return query.Text(0);
}

// The rights the process's account has under a list.
DWORD GrantedRights(const std::vector<Entry>& entries) {
  // Entries for SIDs the account does not hold are skipped. Denials are gathered apart and removed
  // at the end, so they win wherever they stand in the list: allowing 0x3 and denying 0x2 leaves
  // 0x1.
  const std::vector<std::u16string> held = AccountSids();
  DWORD allowed = 0;
  DWORD denied = 0;
  for (const Entry& entry : entries) {
    if (std::find(held.begin(), held.end(), entry.sid) == held.end()) continue;
    (entry.allow ? allowed : denied) |= entry.mask;
  }
  return allowed & ~denied;
}

// A file with no stored list is open to everyone, unlike one whose list is present but empty or
// unreadable, which grants nothing.
DWORD RightsOf(const std::string& hostPath) {
  std::optional<std::u16string> text = StoredList(hostPath);
  if (!text) return FILE_ALL_ACCESS;
  std::optional<Descriptor> descriptor = Parse(*text);
  // A stored list that no longer reads grants nothing rather than everything.
  if (!descriptor || !descriptor->dacl) return 0;
  return GrantedRights(*descriptor->dacl);
}

// The host path of an existing file (not a folder).
std::optional<std::string> ExistingFile(LPCWSTR name) {
  std::optional<std::string> path = HostPathFromWindows(name);
  if (!path) return std::nullopt;
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  // Access lists are kept for files only, so a folder is turned away here for both
  // SetFileSecurityW and GetFileSecurityW.
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  return path;
}

// A copy in a LocalAlloc block the caller frees; none when memory is short.
void* LocalCopy(const void* bytes, std::size_t size) {
  void* copy = LocalAlloc(LMEM_FIXED, size);
  if (copy != nullptr) std::memcpy(copy, bytes, size);
  return copy;
}

// The checked text of a descriptor of the caller.
std::optional<Descriptor> ParseCaller(std::optional<std::u16string> text) {
  // A missing text passes through as none, so callers test a single result for absent, overlong
  // and malformed input.
  if (!text || text->size() > MAX_DESCRIPTOR_TEXT) return std::nullopt;
  return Parse(*text);
}

}  // namespace

bool MayAccessFile(const std::string& hostPath, DWORD rights) {
  // Every requested bit must be granted: asking for 0x3 when only 0x1 is held fails.
  const bool granted = Guarded(false, [&] { return (RightsOf(hostPath) & rights) == rights; });
  if (!granted) SetLastError(ERROR_ACCESS_DENIED);
  return granted;
}

void ForgetFileSecurity(const std::string& hostPath) {
  Guarded(false, [&] {
    // StoredList's own DatabaseLock is released when it returns, before the one below is taken. A
    // file without a list needs no delete.
    if (!StoredList(hostPath)) return false;
    DatabaseLock db;
    Statement remove(db, "DELETE FROM file_security WHERE path_key = ?");
    remove.Bind(1, PathKey(hostPath)).Run();
    return true;
  });
}

PXWINAPI BOOL ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                   DWORD StringSDRevision,
                                                                   PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                   PULONG SecurityDescriptorSize) {
  if (StringSDRevision != SDDL_REVISION_1) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  std::optional<Descriptor> descriptor = ParseCaller(CallerString(StringSecurityDescriptor));
  if (!descriptor || SecurityDescriptor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The block holds the canonical text, not the caller's spelling, so equivalent inputs such as GA
  // and FA give identical blocks.
  const std::vector<BYTE> block =
      DescriptorBlock(Canonical(*descriptor, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                                 DACL_SECURITY_INFORMATION));
  void* copy = LocalCopy(block.data(), block.size());
  if (copy == nullptr) return FALSE;
  *SecurityDescriptor = copy;
  // This size is in bytes and covers the header, whereas the reverse conversion reports
  // characters.
  if (SecurityDescriptorSize != nullptr) *SecurityDescriptorSize = static_cast<ULONG>(block.size());
  return TRUE;
}

PXWINAPI BOOL ConvertSecurityDescriptorToStringSecurityDescriptorW(PSECURITY_DESCRIPTOR SecurityDescriptor,
                                                                   DWORD RequestedStringSDRevision,
                                                                   SECURITY_INFORMATION SecurityInformation,
                                                                   LPWSTR* StringSecurityDescriptor,
                                                                   PULONG StringSecurityDescriptorLen) {
  if (RequestedStringSDRevision != SDDL_REVISION_1) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  std::optional<Descriptor> descriptor = ParseCaller(DescriptorText(SecurityDescriptor));
  if (!descriptor || StringSecurityDescriptor == nullptr) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  // Parts that SecurityInformation leaves out are dropped, so the result may be an empty string
  // holding only its NUL.
  const std::u16string canonical = Canonical(*descriptor, SecurityInformation);
  auto* copy = static_cast<LPWSTR>(LocalCopy(canonical.c_str(), (canonical.size() + 1) * sizeof(WCHAR)));
  if (copy == nullptr) return FALSE;
  *StringSecurityDescriptor = copy;
  // The length counts characters and includes the NUL.
  if (StringSecurityDescriptorLen != nullptr) *StringSecurityDescriptorLen = static_cast<ULONG>(canonical.size() + 1);
  return TRUE;
}

PXWINAPI BOOL SetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION SecurityInformation,
                               PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  std::optional<Descriptor> descriptor = ParseCaller(DescriptorText(pSecurityDescriptor));
  if (!descriptor) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  if ((SecurityInformation & DACL_SECURITY_INFORMATION) == 0) return TRUE;
  // A request to set the list needs a D: part; storing a descriptor without one would make
  // RightsOf grant nothing.
  if (!descriptor->dacl) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  std::optional<std::string> path = ExistingFile(lpFileName);
  if (!path) return FALSE;
  return Guarded(FALSE, [&] {
    // Checked against the list now in force, not the new one, so an account cannot give itself
    // access by storing a more generous list.
    Require((RightsOf(*path) & WRITE_DAC) == WRITE_DAC, ERROR_ACCESS_DENIED);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    Statement store(db, "INSERT OR REPLACE INTO file_security(path_key, descriptor) VALUES (?, ?)");
    // Only the D: part is stored; an owner or group in the descriptor is left out.
    store.Bind(1, PathKey(*path)).Bind(2, Canonical(*descriptor, DACL_SECURITY_INFORMATION)).Run();
    write.Commit();
    return TRUE;
  });
}

PXWINAPI BOOL GetFileSecurityW(LPCWSTR lpFileName, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR pSecurityDescriptor,
                               DWORD nLength, LPDWORD lpnLengthNeeded) {
  std::optional<std::string> path = ExistingFile(lpFileName);
  if (!path) return FALSE;
  return Guarded(FALSE, [&] {
    Require(lpnLengthNeeded != nullptr, ERROR_INVALID_PARAMETER);
    const std::vector<BYTE> block = DescriptorBlock(StoredList(*path).value_or(OPEN_TO_EVERYONE));
    *lpnLengthNeeded = static_cast<DWORD>(block.size());
    // The needed length has been written by this point, so a caller can pass a null buffer first,
    // read the size, and call again with enough room.
    Require(pSecurityDescriptor != nullptr && nLength >= block.size(), ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(pSecurityDescriptor, block.data(), block.size());
    return TRUE;
  });
}
