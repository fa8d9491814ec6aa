// What the Destination section of the Advanced page shows, worked out from
// the working record and the mailbox users: the rows of the destination and
// mailbox number lists and which controls the user may change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pxwin/module.h"
#include "services/mailbox_files.h"
#include "settings/private_settings.h"

constexpr SHORT DESTINATION_STANDARD_TRAY = 0;
constexpr SHORT DESTINATION_STACKER = -1;
constexpr SHORT DESTINATION_SORTER = -2;
constexpr SHORT DESTINATION_FINISHER = -3;

struct ListRow {
  std::u16string text;
  LONG data;
};

struct DestinationRows {
  std::vector<ListRow> rows;
  std::size_t firstUserRow = 0;  // the user rows follow the standard, finisher, stacker and sorter rows
  std::size_t userRows = 0;
};

// Whether the record's accessories hold a finisher.
bool HasFinisher(const PrivateSettings& priv);
// Whether tray `tray` is one of the personal mailboxes.
bool IsPersonalMailbox(const PrivateSettings& priv, LONG tray);

// The destination list: the standard tray; the finisher; the stacker and
// sorter unless every tray is a mailbox; a row for every user on a personal
// mailbox; every tray. Texts from the string table of `strings`.
DestinationRows BuildDestinationRows(const PrivateSettings& priv, const std::vector<MailboxUser>& users,
                                     HMODULE strings);
// The row of the stored destination: a tray with a user name picks that
// user's row, a tray without one the tray's row, anything else the row of its
// value; -1 when there is none.
INT StoredDestinationRow(const DestinationRows& rows, SHORT mode, std::u16string_view user);
// The row with exactly this text, else the one with the text up to its last
// " (", else row 0: where the list goes after it was rebuilt.
INT RowAfterRebuild(const DestinationRows& rows, std::u16string_view previous);
// The user name of a user row: its text up to " (", trailing blanks removed.
std::u16string UserOfRow(std::u16string_view text);

// The mailbox number list: "None", then one row for each number of personal
// mailboxes, its data the first tray that is a mailbox (a unit of four trays
// or fewer offers only all of them).
std::vector<ListRow> BuildMailboxNumberRows(WORD trays, HMODULE strings);
// The row with `data`; -1 when there is none.
INT RowOfData(const std::vector<ListRow>& rows, LONG data);

// The trays a mailbox user can be put on: `destinationBin` to the last tray,
// as "MQ Tray%2d" texts with the tray as data.
std::vector<ListRow> BuildMailboxTrayRows(const PrivateSettings& priv, HMODULE strings);

// Which controls of the section the user may change.
struct DestinationEnabling {
  bool destination;       // the label and the list
  bool standardWhenFull;
  bool finisherOptions;   // staple and job offset
  bool mailboxes;         // the mailbox number, the layout list and Save as, with their labels
  bool editUsers;
  bool deleteLayout;
  bool monitor;
};
// `paperOk`: the paper is not user-defined and not fit-to-paper with output
// 256; `layoutChosen`: a layout other than row 0 is selected.
DestinationEnabling DestinationEnablingOf(const PrivateSettings& priv, bool canModify, bool paperOk,
                                          bool layoutChosen);
// Whether the paper lets the destination be chosen.
bool IsDestinationPaperOk(const SettingsRecord& settings);
