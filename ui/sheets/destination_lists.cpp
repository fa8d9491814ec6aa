#include "sheets/destination_lists.h"

#include <algorithm>

#include "sheets/support_texts.h"

namespace {

constexpr UINT STRING_TRAY = 3022;
constexpr UINT STRING_USER_TRAY = 3023;
constexpr UINT STRING_MAILBOXES = 3027;
constexpr UINT STRING_MAILBOX = 3028;
constexpr UINT STRING_STANDARD_TRAY = 3029;
constexpr UINT STRING_STACKER = 3030;
constexpr UINT STRING_SORTER = 3031;
constexpr UINT STRING_PERSONAL = 3032;
constexpr UINT STRING_NONE = 3036;
constexpr UINT STRING_FINISHER = 3040;
constexpr WORD FINISHER_BITS = 0x0060;
constexpr BYTE REFRESH_MANUAL_NOTICE = 0x40;
constexpr WORD PAPER_USER_SIZE = 256;
constexpr BYTE SCALING_FIT = 1;
constexpr WORD SMALL_UNIT_TRAYS = 4;

std::u16string Text(HMODULE strings, UINT id) { return ResourceText(strings, id).value_or(u""); }

std::u16string Filled(HMODULE strings, UINT id, LONG number) { return FillTemplate(Text(strings, id), {number}); }

}  // namespace

bool HasFinisher(const PrivateSettings& priv) { return (priv.accessoriesLow & FINISHER_BITS) != 0; }

bool IsPersonalMailbox(const PrivateSettings& priv, LONG tray) {
  return priv.destinationBin > 0 && tray >= priv.destinationBin && tray <= priv.mailboxTrays;
}

DestinationRows BuildDestinationRows(const PrivateSettings& priv, const std::vector<MailboxUser>& users,
                                     HMODULE strings) {
  DestinationRows list;
  list.rows.push_back({Text(strings, STRING_STANDARD_TRAY), DESTINATION_STANDARD_TRAY});
  const LONG trays = priv.mailboxTrays;
  if (HasFinisher(priv)) list.rows.push_back({Text(strings, STRING_FINISHER), DESTINATION_FINISHER});
  if (trays > 0 && priv.destinationBin != 1) {
    const LONG shared = priv.destinationBin == 0 ? trays : priv.destinationBin - 1;
    list.rows.push_back({Filled(strings, STRING_STACKER, shared), DESTINATION_STACKER});
    list.rows.push_back({Filled(strings, STRING_SORTER, shared), DESTINATION_SORTER});
  }
  list.firstUserRow = list.rows.size();
  if (trays > 0 && priv.destinationBin > 0) {
    for (const MailboxUser& user : users) {
      if (!IsPersonalMailbox(priv, user.tray)) continue;
      list.rows.push_back({user.name + Filled(strings, STRING_USER_TRAY, user.tray), user.tray});
    }
  }
  list.userRows = list.rows.size() - list.firstUserRow;
  for (LONG tray = 1; tray <= trays; ++tray) {
    std::u16string text = Filled(strings, STRING_TRAY, tray);
    if (IsPersonalMailbox(priv, tray)) text += Text(strings, STRING_PERSONAL);
    list.rows.push_back({std::move(text), tray});
  }
  return list;
}

INT StoredDestinationRow(const DestinationRows& list, SHORT mode, std::u16string_view user) {
  const auto begin = list.rows.begin();
  if (mode > 0 && !user.empty()) {
    const auto users = begin + static_cast<std::ptrdiff_t>(list.firstUserRow);
    const auto found = std::find_if(users, users + static_cast<std::ptrdiff_t>(list.userRows), [&](const ListRow& row) {
      return row.data == mode && UserOfRow(row.text) == user;
    });
    if (found != users + static_cast<std::ptrdiff_t>(list.userRows)) return static_cast<INT>(found - begin);
  }
  // A tray's own row comes after the user rows.
  const auto from = mode > 0 ? begin + static_cast<std::ptrdiff_t>(list.firstUserRow + list.userRows) : begin;
  const auto found = std::find_if(from, list.rows.end(), [&](const ListRow& row) { return row.data == mode; });
  return found == list.rows.end() ? -1 : static_cast<INT>(found - begin);
}

INT RowAfterRebuild(const DestinationRows& list, std::u16string_view previous) {
  const auto find = [&](std::u16string_view text) {
    const auto found =
        std::find_if(list.rows.begin(), list.rows.end(), [&](const ListRow& row) { return row.text == text; });
    return found == list.rows.end() ? -1 : static_cast<INT>(found - list.rows.begin());
  };
  if (const INT row = find(previous); row >= 0) return row;
  if (const std::size_t cut = previous.rfind(u" ("); cut != std::u16string_view::npos) {
    if (const INT row = find(previous.substr(0, cut)); row >= 0) return row;
  }
  return 0;
}

std::u16string UserOfRow(std::u16string_view text) {
  std::u16string_view name = text.substr(0, text.find(u" ("));
  while (!name.empty() && (name.back() == u' ' || name.back() == u'\t')) name.remove_suffix(1);
  return std::u16string(name);
}

std::vector<ListRow> BuildMailboxNumberRows(WORD trays, HMODULE strings) {
  std::vector<ListRow> rows{{Text(strings, STRING_NONE), 0}};
  const bool small = trays <= SMALL_UNIT_TRAYS;
  for (LONG n = small ? trays : 1; n >= 1 && n <= trays; ++n) {
    rows.push_back({Filled(strings, n == 1 ? STRING_MAILBOX : STRING_MAILBOXES, n), small ? 1 : trays - n + 1});
  }
  return rows;
}

INT RowOfData(const std::vector<ListRow>& rows, LONG data) {
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const ListRow& row) { return row.data == data; });
  return found == rows.end() ? -1 : static_cast<INT>(found - rows.begin());
}

std::vector<ListRow> BuildMailboxTrayRows(const PrivateSettings& priv, HMODULE strings) {
  std::vector<ListRow> rows;
  for (LONG tray = std::max<LONG>(priv.destinationBin, 1); tray <= priv.mailboxTrays; ++tray) {
    rows.push_back({Filled(strings, STRING_TRAY, tray), tray});
  }
  return rows;
}

DestinationEnabling DestinationEnablingOf(const PrivateSettings& priv, bool canModify, bool paperOk,
                                          bool layoutChosen) {
  const bool trays = priv.mailboxTrays > 0;
  const bool noNotice = (priv.refreshFlags & REFRESH_MANUAL_NOTICE) == 0;
  DestinationEnabling enabling{};
  enabling.destination = canModify && (HasFinisher(priv) || trays) && paperOk && noNotice;
  enabling.standardWhenFull = canModify && priv.destinationMode >= 1 && priv.destinationMode <= priv.mailboxTrays;
  enabling.finisherOptions = canModify && priv.destinationMode == DESTINATION_FINISHER;
  enabling.mailboxes = canModify && trays;
  enabling.editUsers = enabling.mailboxes && priv.destinationBin > 0;
  enabling.deleteLayout = enabling.mailboxes && layoutChosen;
  enabling.monitor = enabling.mailboxes && noNotice;
  return enabling;
}

bool IsDestinationPaperOk(const SettingsRecord& settings) {
  if (settings.dm.dmPaperSize == PAPER_USER_SIZE) return false;
  return !(settings.priv.scalingMode == SCALING_FIT && settings.priv.fitPaperSize2 == PAPER_USER_SIZE);
}
