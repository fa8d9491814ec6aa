// The account the process runs as (PxSetProcessAccount) and the security
// identifiers it holds, shared by the token functions and the file access check.
#pragma once

#include <string>
#include <vector>

// The account's own SID in its string form ("S-1-5-18" for the system).
std::u16string AccountSid();
// Every SID the account holds: its own and its groups'.
std::vector<std::u16string> AccountSids();
// The name GetUserNameW answers.
std::u16string AccountUserName();
