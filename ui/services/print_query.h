// The print query: whether a queued job's settings can be printed on the
// printer as it is configured, and why not.
#pragma once

#include <span>
#include <string>

#include "modeldesc/model_block.h"
#include "pxwin/module.h"
#include "pxwin/winddiui.h"
#include "settings/private_settings.h"

// Reasons a job cannot print, string ids of this library.
constexpr UINT IDS_QUERY_RESOLUTION = 40043;
constexpr UINT IDS_QUERY_SETTINGS = 40047;
constexpr UINT IDS_QUERY_MANUAL_FEED = 40048;
constexpr UINT IDS_QUERY_PAPER_UNKNOWN = 40049;
constexpr UINT IDS_QUERY_CONFLICT = 40054;
constexpr UINT IDS_QUERY_NO_MODEL = 40055;
constexpr UINT IDS_QUERY_NO_MEMORY = 40056;
constexpr UINT IDS_QUERY_PAPER_NOT_LOADED = 40057;
constexpr UINT IDS_QUERY_USER_PAPER = 40058;

extern "C" {
// True when the job can print (a job without a settings record always can);
// false with the reason in pszErrorStr (cut to cchErrorStr characters and
// always terminated) and the characters it needs in cchNeeded.
PXWIN_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* pDQPInfo);
}

// One argument of FormatMessageText: a number (for "%!", "%c", "%d", "%u",
// "%x", "%X") or a text (for "%s"; none prints a space).
struct MessageArgument {
  DWORD number;
  LPCWSTR text;
};

// Copies `format` into `buffer` (`size` characters, always terminated, cut
// at size - 1), replacing "%!" by the string of `module` whose id is the next
// argument (at most 256 characters, itself read as a format for the
// arguments after it), "%s" by a text, "%c" by a character and "%d", "%u",
// "%x", "%X" by the number; any other character after "%" stands for itself.
// A missing argument counts as 0 (a space for "%s"). *needed, when given,
// gets the characters of the whole result with its NUL.
void FormatMessageText(HMODULE module, LPWSTR buffer, DWORD size, DWORD* needed, LPCWSTR format,
                       std::span<const MessageArgument> arguments);

// Writes into featureOptions, at each feature's ordinal, the option that the
// public fields of `fields` name: collate (feature 4), duplex (3), print
// quality (5), form name (0) and default source (1); 255 for none. A
// feature the model lacks is left alone.
void SyncFeatureChoices(SettingsRecord* record, DWORD fields, const ModelData& model);
