// The account the library runs as, told by its identity, never by its name.
#pragma once

#include <string>

#include "pxwin/security.h"
#include "services/spooler_info.h"

// The process token's user (its SID after it in the block); none when the
// token cannot say.
LocalBlock<TOKEN_USER> ProcessTokenUser();
// The account's SID in the descriptor language ("S-1-5-21-…"); empty when unknown.
std::u16string ProcessAccountSid();
// Whether the process runs as the local system account.
bool RunsAsLocalSystem();
// Whether the process's token holds the Administrators group; false when
// the token cannot say.
bool RunsAsAdministrator();
