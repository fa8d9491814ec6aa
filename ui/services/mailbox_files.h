// The mailbox layouts: how many trays of the mailbox unit are personal
// mailboxes and which user owns which tray, saved under a name for the user
// (cvmbox91.ini in the user's folder) or for everybody (cvmbox90.ini in the
// driver's folder), and the destination chosen with each layout per printer.
// The mailbox monitor reads the same files, so their sections and keys are
// fixed; everything read from them is checked before it is used.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pxwin/types.h"

constexpr DWORD MAILBOX_USER_NAME_LIMIT = 25;
constexpr DWORD MAILBOX_LAYOUT_NAME_LIMIT = 80;
constexpr DWORD MAILBOX_DESTINATION_USER_LIMIT = 32;
// The user keys of a layout and the name keys of a list end at the first
// missing one; no more than this many are read.
constexpr DWORD MAX_MAILBOX_USERS = 1000;
constexpr DWORD MAX_MAILBOX_LAYOUTS = 1000;
constexpr WORD MAX_MAILBOX_TRAYS = 10;

// A name for a user or a layout, with the blanks and tabs around it removed;
// none when it is empty or longer than `limit`, holds one of
// " * + , / ; < = > ? [ ] |, or is made of periods and blanks only.
std::optional<std::u16string> CheckedMailboxName(std::u16string_view name, DWORD limit);

struct MailboxUser {
  std::u16string name;
  WORD tray;
};

// What a layout holds, with the destination chosen with it on one printer.
struct MailboxLayout {
  WORD trays = 0;
  WORD destinationBin = 0;
  WORD useStandardTrayWhenFull = 1;
  bool finisher = false;
  SHORT destinationMode = 0;
  std::u16string destinationUser;
  std::vector<MailboxUser> users;
};

enum class LayoutOwner {
  Printer,         // the printer's own layout ("Mailbox,<printer>" of the users' file)
  User,            // one of the user's named layouts
  Administrators,  // one of the layouts administrators saved for everybody
};

struct LayoutName {
  LayoutOwner owner = LayoutOwner::Printer;
  std::u16string name;  // empty for the printer's own

  bool operator==(const LayoutName&) const = default;
};

// The list shows administrators' layouts with " *" after the name.
std::u16string ShownLayoutName(const LayoutName& layout);

struct MailboxFiles {
  std::u16string administrators;  // cvmbox90.ini
  std::u16string users;           // cvmbox91.ini
};
// The files of this machine and user: the administrators' file in the "3"
// folder of the printer driver directory; the users' file in the user's
// folder when the mailbox monitor is recent enough to look there, else the
// bare name.
MailboxFiles DefaultMailboxFiles();

// The names of the administrators' or the user's layouts, in their order;
// names that fail the check are left out.
std::vector<std::u16string> LayoutNames(const MailboxFiles& files, bool administrators);
// The layout the printer last used; none when it names none that is sound.
std::optional<LayoutName> CurrentLayout(const MailboxFiles& files, std::u16string_view printer);
// A layout as stored, with the printer's destination; the defaults (no
// personal mailboxes, the standard tray when full, no users) for one that
// cannot be found. Values out of range fall back to their defaults and
// unsound user entries are left out.
MailboxLayout ReadLayout(const MailboxFiles& files, std::u16string_view printer, const LayoutName& layout);

enum class MailboxWrite {
  Written,
  NotAllowed,  // an administrators' layout and the user is not an administrator
  Failed,      // a file could not be written (the last error says why)
};
// Writes the layout and makes it the printer's current one (the printer's
// own layout clears the choice). Administrators' layouts are written only
// when `administrator` holds.
MailboxWrite WriteLayout(const MailboxFiles& files, std::u16string_view printer, const LayoutName& layout,
                         const MailboxLayout& values, bool administrator);
// Removes a named layout: its section, its name from its list and the
// printer's choice of it.
MailboxWrite DeleteLayout(const MailboxFiles& files, std::u16string_view printer, const LayoutName& layout,
                          bool administrator);

// What the Destination section keeps while its sheet is open: the mailbox
// users, the layout chosen, the user of the destination and the
// administrators' box of Save As once it has been shown.
struct MailboxSession {
  MailboxFiles files;
  std::u16string printer;
  std::vector<MailboxUser> users;
  LayoutName layout;
  std::u16string destinationUser;
  bool administratorsBoxShown = false;
  bool administratorsBoxChecked = false;
};
