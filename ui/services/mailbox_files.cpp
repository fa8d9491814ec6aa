#include "services/mailbox_files.h"

#include <algorithm>

#include "pxwin/profile.h"
#include "pxwin/spooler.h"
#include "services/companions.h"
#include "services/decimal_text.h"
#include "services/spooler_info.h"

namespace {

constexpr char16_t ADMINISTRATORS_FILE[] = u"cvmbox90.ini";
constexpr char16_t USERS_FILE[] = u"cvmbox91.ini";
constexpr char16_t ADMINISTRATORS_LIST[] = u"Primary:";
constexpr char16_t USERS_LIST[] = u"Secondary:";
constexpr char16_t CURRENT_LAYOUT_KEY[] = u"PreDef";
constexpr char16_t TRAYS_KEY[] = u"MBOX90";
constexpr char16_t PROTECT_KEY[] = u"Protect";
constexpr char16_t AVOID_FULL_KEY[] = u"AvoidFull";
constexpr char16_t FINISHER_KEY[] = u"Finisher";
constexpr char16_t ADMINISTRATORS_SUFFIX[] = u" *";
constexpr char16_t FORBIDDEN[] = u"\"*+,/;<=>?[]|";
// Room for a value one character longer than anything sound, so that a cut
// value is never taken for a whole one.
constexpr DWORD VALUE_ROOM = MAILBOX_LAYOUT_NAME_LIMIT + 8;
constexpr DWORD NUMBER_ROOM = 16;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Key(std::u16string_view stem, DWORD number) { return std::u16string(stem) + Decimal(number); }

// A key's value; none when the key is missing or empty, or there is no file.
std::optional<std::u16string> ReadValue(const std::u16string& file, const std::u16string& section,
                                        const std::u16string& key, DWORD room = VALUE_ROOM) {
  if (file.empty()) return std::nullopt;
  std::u16string value(room, u'\0');
  const DWORD length =
      GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", value.data(), room, file.c_str());
  if (length == 0) return std::nullopt;
  value.resize(length);
  return value;
}

// A decimal number of at most a few digits with an optional sign; none otherwise.
std::optional<LONG> ParseNumber(std::u16string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 6) return std::nullopt;
  LONG value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

std::optional<LONG> ReadNumber(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
  const std::optional<std::u16string> value = ReadValue(file, section, key, NUMBER_ROOM);
  return value ? ParseNumber(*value) : std::nullopt;
}

std::u16string SignedDecimal(LONG value) {
  return value < 0 ? u"-" + Decimal(static_cast<DWORD>(-value)) : Decimal(static_cast<DWORD>(value));
}

std::u16string PrinterLayoutSection(std::u16string_view printer) { return u"Mailbox," + std::u16string(printer); }

const std::u16string& FileOf(const MailboxFiles& files, const LayoutName& layout) {
  return layout.owner == LayoutOwner::Administrators ? files.administrators : files.users;
}

std::u16string SectionOf(std::u16string_view printer, const LayoutName& layout) {
  return layout.owner == LayoutOwner::Printer ? PrinterLayoutSection(printer) : layout.name;
}

// The key of the layout's destination in the printer's section: the text
// after the first comma of a user layout's section name, an administrators'
// layout's name with ";" after it.
std::u16string DestinationKey(std::u16string_view printer, const LayoutName& layout) {
  if (layout.owner == LayoutOwner::Administrators) return layout.name + u";";
  const std::u16string section = SectionOf(printer, layout);
  const std::size_t comma = section.find(u',');
  return comma == std::u16string::npos ? section : section.substr(comma + 1);
}

// The "Define%d" names of a list, unchecked, in order.
std::vector<std::u16string> ListedNames(const std::u16string& file, LPCWSTR list) {
  std::vector<std::u16string> names;
  for (DWORD i = 0; i < MAX_MAILBOX_LAYOUTS; ++i) {
    std::optional<std::u16string> name = ReadValue(file, list, Key(u"Define", i));
    if (!name) break;
    names.push_back(std::move(*name));
  }
  return names;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// Writes the list's names again, from Define0 on, and removes the keys
// after them.
bool WriteNames(const std::u16string& file, LPCWSTR list, const std::vector<std::u16string>& names,
                DWORD oldCount) {
  bool written = true;
  for (DWORD i = 0; i < names.size(); ++i) {
    written &= WritePrivateProfileStringW(list, Key(u"Define", i).c_str(), names[i].c_str(), file.c_str()) != FALSE;
  }
  for (DWORD i = static_cast<DWORD>(names.size()); i < oldCount; ++i) {
    written &= WritePrivateProfileStringW(list, Key(u"Define", i).c_str(), nullptr, file.c_str()) != FALSE;
  }
  return written;
}

bool Write(const std::u16string& file, const std::u16string& section, const std::u16string& key,
           const std::u16string& value) {
  return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

bool Remove(const std::u16string& file, const std::u16string& section, const std::u16string& key) {
  return WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, file.c_str()) != FALSE;
}

// The user entries of a layout section: "name;tray" under user0, user1 ...
std::vector<MailboxUser> ReadUsers(const std::u16string& file, const std::u16string& section) {
  std::vector<MailboxUser> users;
  for (DWORD i = 0; i < MAX_MAILBOX_USERS; ++i) {
    const std::optional<std::u16string> entry = ReadValue(file, section, Key(u"user", i));
    if (!entry) break;
    const std::size_t separator = entry->rfind(u';');
    if (separator == std::u16string::npos) continue;
    const std::optional<std::u16string> name =
        CheckedMailboxName(std::u16string_view(*entry).substr(0, separator), MAILBOX_USER_NAME_LIMIT);
    const std::optional<LONG> tray = ParseNumber(std::u16string_view(*entry).substr(separator + 1));
    if (name && tray && *tray >= 1 && *tray <= MAX_MAILBOX_TRAYS) {
      users.push_back({*name, static_cast<WORD>(*tray)});
    }
  }
  return users;
}

bool IsAllowed(const LayoutName& layout, bool administrator) {
  return layout.owner != LayoutOwner::Administrators || administrator;
}

}  // namespace

std::optional<std::u16string> CheckedMailboxName(std::u16string_view name, DWORD limit) {
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  if (name.empty() || name.size() > limit) return std::nullopt;
  if (name.find_first_of(FORBIDDEN) != std::u16string_view::npos) return std::nullopt;
  if (name.find_first_not_of(u". \t") == std::u16string_view::npos) return std::nullopt;
  // Control characters would break the lines of the files.
  if (std::any_of(name.begin(), name.end(), [](char16_t c) { return c < u' '; })) return std::nullopt;
  return std::u16string(name);
}

std::u16string ShownLayoutName(const LayoutName& layout) {
  return layout.owner == LayoutOwner::Administrators ? layout.name + ADMINISTRATORS_SUFFIX : layout.name;
}

MailboxFiles DefaultMailboxFiles() {
  MailboxFiles files;
  LocalBlock<WCHAR> folder(static_cast<LPWSTR>(FetchSpoolerBlock(sizeof(WCHAR), [](LPBYTE b, DWORD s, LPDWORD n) {
    return GetPrinterDriverDirectoryW(nullptr, nullptr, 1, b, s, n);
  })));
  if (folder) files.administrators = std::u16string(folder.get()) + u"\\3\\" + ADMINISTRATORS_FILE;
  std::optional<std::u16string> userFile;
  if (IsCompanionAtLeast(MAILBOX_MONITOR_VERSION, u"1.18")) userFile = MailboxFile(false);
  files.users = userFile ? *userFile : std::u16string(USERS_FILE);
  return files;
}

std::vector<std::u16string> LayoutNames(const MailboxFiles& files, bool administrators) {
  std::vector<std::u16string> names;
  for (const std::u16string& listed : ListedNames(administrators ? files.administrators : files.users,
                                                  administrators ? ADMINISTRATORS_LIST : USERS_LIST)) {
    if (std::optional<std::u16string> name = CheckedMailboxName(listed, MAILBOX_LAYOUT_NAME_LIMIT)) {
      names.push_back(std::move(*name));
    }
  }
  return names;
}

std::optional<LayoutName> CurrentLayout(const MailboxFiles& files, std::u16string_view printer) {
  std::optional<std::u16string> value = ReadValue(files.users, PrinterLayoutSection(printer), CURRENT_LAYOUT_KEY);
  if (!value) return std::nullopt;
  LayoutOwner owner = LayoutOwner::User;
  if (value->size() >= 2 && value->ends_with(u";0")) {
    owner = LayoutOwner::Administrators;
    value->resize(value->size() - 2);
  }
  std::optional<std::u16string> name = CheckedMailboxName(*value, MAILBOX_LAYOUT_NAME_LIMIT);
  if (!name) return std::nullopt;
  return LayoutName{owner, std::move(*name)};
}

MailboxLayout ReadLayout(const MailboxFiles& files, std::u16string_view printer, const LayoutName& layout) {
  MailboxLayout values;
  const std::u16string& file = FileOf(files, layout);
  const std::u16string section = SectionOf(printer, layout);
  const std::optional<LONG> trays = ReadNumber(file, section, TRAYS_KEY);
  if (!trays) return values;
  if (*trays >= 0 && *trays <= MAX_MAILBOX_TRAYS) values.trays = static_cast<WORD>(*trays);
  const std::optional<LONG> protect = ReadNumber(file, section, PROTECT_KEY);
  if (protect && *protect >= 0 && *protect <= values.trays) values.destinationBin = static_cast<WORD>(*protect);
  const std::optional<LONG> avoidFull = ReadNumber(file, section, AVOID_FULL_KEY);
  if (avoidFull && (*avoidFull == 0 || *avoidFull == 1)) values.useStandardTrayWhenFull = static_cast<WORD>(*avoidFull);
  values.finisher = ReadNumber(file, section, FINISHER_KEY) == 1;
  values.users = ReadUsers(file, section);

  const std::u16string printerSection(printer);
  const std::u16string key = DestinationKey(printer, layout);
  const std::optional<LONG> mode = ReadNumber(files.users, printerSection, key);
  if (mode && *mode >= -3 && *mode <= values.trays) values.destinationMode = static_cast<SHORT>(*mode);
  if (const std::optional<std::u16string> user = ReadValue(files.users, printerSection, key + u"_")) {
    if (std::optional<std::u16string> name = CheckedMailboxName(*user, MAILBOX_DESTINATION_USER_LIMIT)) {
      values.destinationUser = std::move(*name);
    }
  }
  return values;
}

MailboxWrite WriteLayout(const MailboxFiles& files, std::u16string_view printer, const LayoutName& layout,
                         const MailboxLayout& values, bool administrator) {
  if (!IsAllowed(layout, administrator)) return MailboxWrite::NotAllowed;
  const std::u16string& file = FileOf(files, layout);
  if (file.empty()) return MailboxWrite::Failed;
  const std::u16string printerLayout = PrinterLayoutSection(printer);
  bool written = true;
  if (layout.owner == LayoutOwner::Printer) {
    written &= Remove(files.users, printerLayout, CURRENT_LAYOUT_KEY);
  } else {
    const bool forAdministrators = layout.owner == LayoutOwner::Administrators;
    LPCWSTR list = forAdministrators ? ADMINISTRATORS_LIST : USERS_LIST;
    std::vector<std::u16string> names = ListedNames(file, list);
    const DWORD oldCount = static_cast<DWORD>(names.size());
    if (std::none_of(names.begin(), names.end(), [&](const std::u16string& n) { return SameName(n, layout.name); })) {
      if (names.size() >= MAX_MAILBOX_LAYOUTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return MailboxWrite::Failed;
      }
      names.push_back(layout.name);
      written &= WriteNames(file, list, names, oldCount);
    }
    written &= Write(files.users, printerLayout, CURRENT_LAYOUT_KEY,
                     forAdministrators ? layout.name + u";0" : layout.name);
  }
  const std::u16string section = SectionOf(printer, layout);
  written &= Write(file, section, TRAYS_KEY, Decimal(values.trays));
  written &= Write(file, section, PROTECT_KEY, Decimal(values.destinationBin));
  written &= Write(file, section, AVOID_FULL_KEY, Decimal(values.useStandardTrayWhenFull));
  written &= values.finisher ? Write(file, section, FINISHER_KEY, u"1") : Remove(file, section, FINISHER_KEY);
  for (DWORD i = 0; i < MAX_MAILBOX_USERS && ReadValue(file, section, Key(u"user", i)); ++i) {
    written &= Remove(file, section, Key(u"user", i));
  }
  const std::size_t count = std::min<std::size_t>(values.users.size(), MAX_MAILBOX_USERS);
  for (std::size_t i = 0; i < count; ++i) {
    const MailboxUser& user = values.users[i];
    written &= Write(file, section, Key(u"user", static_cast<DWORD>(i)), user.name + u";" + Decimal(user.tray));
  }
  const std::u16string printerSection(printer);
  const std::u16string key = DestinationKey(printer, layout);
  written &= Write(files.users, printerSection, key, SignedDecimal(values.destinationMode));
  written &= values.destinationUser.empty() ? Remove(files.users, printerSection, key + u"_")
                                            : Write(files.users, printerSection, key + u"_", values.destinationUser);
  return written ? MailboxWrite::Written : MailboxWrite::Failed;
}

MailboxWrite DeleteLayout(const MailboxFiles& files, std::u16string_view printer, const LayoutName& layout,
                          bool administrator) {
  if (layout.owner == LayoutOwner::Printer) return MailboxWrite::Written;
  if (!IsAllowed(layout, administrator)) return MailboxWrite::NotAllowed;
  const std::u16string& file = FileOf(files, layout);
  if (file.empty()) return MailboxWrite::Failed;
  LPCWSTR list = layout.owner == LayoutOwner::Administrators ? ADMINISTRATORS_LIST : USERS_LIST;
  std::vector<std::u16string> names = ListedNames(file, list);
  const DWORD oldCount = static_cast<DWORD>(names.size());
  std::erase_if(names, [&](const std::u16string& n) { return SameName(n, layout.name); });
  bool written = WritePrivateProfileStringW(layout.name.c_str(), nullptr, nullptr, file.c_str()) != FALSE;
  if (names.size() != oldCount) written &= WriteNames(file, list, names, oldCount);
  written &= Remove(files.users, PrinterLayoutSection(printer), CURRENT_LAYOUT_KEY);
  return written ? MailboxWrite::Written : MailboxWrite::Failed;
}
