// The Windows folders the platform presents, as Windows paths.
#pragma once

#include <string>

inline constexpr char16_t WINDOWS_DIRECTORY[] = u"C:\\Windows";
inline constexpr char16_t SYSTEM_DIRECTORY[] = u"C:\\Windows\\System32";
inline constexpr char16_t SYSTEM_WOW64_DIRECTORY[] = u"C:\\Windows\\SysWOW64";
inline constexpr char16_t DRIVER_DIRECTORY[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

// The user's name as Windows shows it (the host login, with characters that a
// Windows file name cannot hold replaced by '_').
std::u16string UserName();
// C:\Users\<user>
std::u16string UserProfileDirectory();
// C:\Users\<user>\AppData\Roaming
std::u16string AppDataDirectory();
// C:\Users\<user>\AppData\Local
std::u16string LocalAppDataDirectory();
// C:\Users\<user>\AppData\Local\Temp\ (with the trailing backslash GetTempPathW gives)
std::u16string TempDirectory();
