// The per-user list of the printer macros a user saved jobs as, kept in the
// macro INI file of the user's folder for the remote setup tool.
#pragma once

#include <string>
#include <vector>

#include "pxwin/types.h"

constexpr char16_t MACRO_LIST_SECTION[] = u"MACROS";
constexpr char16_t MACRO_CONFIG_SECTION[] = u"MACROCONFIG";
constexpr DWORD MACRO_IDS_PER_KEY = 10;

// A macro a job was saved as.
struct MacroListEntry {
  std::u16string fileName;  // the macro INI's name, in the user's folder
  DWORD macroId;
  std::u16string macroName;
  bool keepItem;  // the sheet's keep-macro-item flag: its "B%d" key goes
};

// The ids of the "IDLIST%d" keys of "MACROS" (0, 1, ... until one is
// missing), in their order.
std::vector<DWORD> ListedMacroIds(const std::u16string& file);

// Adds the macro's id to "MACROS" (ten ids a key, "IDLIST0" on, ascending)
// unless it is listed, and names it in "MACROCONFIG". Nothing is written to
// a file outside the user's profile.
void AddMacroToList(const MacroListEntry& entry);

// Whether `path` lies outside the system folder (whole folder names are
// compared, ignoring case) while the process does not run as the local
// system account, whose files are not a user's.
bool IsUserProfilePath(const std::u16string& path);
