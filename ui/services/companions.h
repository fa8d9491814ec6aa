// The companion programs that ship with the driver but are not part of it:
// where their per-user files live, whether they are installed and in which
// version, and whether the status monitor watches a port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pxwin/module.h"
#include "pxwin/types.h"

// The registry key under the current user that the companions read.
constexpr char16_t COMPANION_KEY[] = u"Software\\PXDRV008\\PrtDrv";
// Version values of the companions under COMPANION_KEY.
constexpr char16_t QUICK_PRINT_SETUP_VERSION[] = u"CvQpsmon";
constexpr char16_t MAILBOX_MONITOR_VERSION[] = u"MBOX90";
constexpr char16_t REMOTE_TOOL_VERSION[] = u"XcTool";

// The per-user folder "PXDRV008\PrtDrv" under the application data folder;
// none when the shell cannot name that folder.
std::optional<std::u16string> UserDataFolder();
// Creates the folder and its parent; true when it exists afterwards.
bool CreateUserDataFolder();
// The quick print setup file ("cvqpsmon.ini") and the mailbox layout file
// ("cvmbox91.ini") of the user folder, in double quotes when asked; none
// without an application data folder.
std::optional<std::u16string> QuickPrintSetupFile(bool quoted);
std::optional<std::u16string> MailboxFile(bool quoted);
// A file of the user folder; just the name without an application data folder.
std::u16string PerUserFile(std::u16string_view name);

// Whether version `actual` (major.minor, decimal) is at least `required`:
// a greater major number, or the same one with a minor number at least the
// required one. At most 15 characters of each text count.
bool VersionAtLeast(std::u16string_view required, std::u16string_view actual);

// The bytes of "Path" for a folder, with the NUL: the ANSI code page when it
// holds every character of the path, else UTF-8, so that no character is lost.
std::string CompanionPathBytes(const std::u16string& path);
// Records the user folder ("Path") and the companions' versions under
// COMPANION_KEY, creating the folder and the key as needed.
void RegisterCompanions();
// Whether companion `name` (one of the version values) is installed in at
// least version `required`, from its registered version, or, before any is
// registered, from its program file.
bool IsCompanionAtLeast(std::u16string_view name, std::u16string_view required);

bool IsStatusMonitorInstalled();
bool IsRemoteToolInstalled();
// A local printer on a port that is not a file, serial or USB port.
bool IsRemoteToolUsable(HANDLE printer);
// The web update program with its product key (string 4232 of `resourceModule`).
bool IsWebUpdateInstalled(HMODULE resourceModule);
// The folder of the web update launcher (the 32-bit system folder, with its
// final backslash; empty when the shell cannot name it) and the launcher.
std::u16string WebUpdateFolder();
std::u16string WebUpdateLauncher();
// Whether the running status monitor watches `port` (its "wrenlet.ini" names
// it in "PortConfig" or "Busy Port"); never a file port.
bool IsPortMonitored(std::u16string_view port);

// Whether `port` is a port of a kind the remote setup tool cannot reach:
// "FILE" or "FILE:", or COM or USB followed by a number (and an optional
// colon), ignoring case.
bool IsLocalPortKind(std::u16string_view port);
