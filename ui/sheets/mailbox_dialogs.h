// The dialogs of the Destination section: the mailbox users (User Setting)
// and the name a layout is saved under (Save As), with the name check both use.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pxwin/user.h"
#include "services/mailbox_files.h"
#include "settings/private_settings.h"

// The checked name; none after telling the user, in an error box, what a
// name may be.
std::optional<std::u16string> CheckNameOrTell(HWND owner, std::u16string_view name, DWORD limit);

// Lets the user put names on the personal mailboxes of the record (trays
// `destinationBin` to `mailboxTrays`). On OK `users` becomes the dialog's
// list and the answer is true; Cancel leaves it alone.
bool EditMailboxUsers(HWND owner, const PrivateSettings& priv, std::vector<MailboxUser>& users);

// Asks for the name to save a layout under, offering the existing ones of
// the same kind. `session` remembers whether the administrators' box was
// shown (it is shown when `shiftHeld`, or when it was before) and how it was
// left. None for Cancel.
std::optional<LayoutName> AskLayoutName(HWND owner, MailboxSession& session, bool shiftHeld);
