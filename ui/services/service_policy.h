// The spooler companion service: installed or removed at printer events as
// the machine's policy in the registry says. The manager only records the
// service; its program lies outside the driver.
#pragma once

#include "pxwin/types.h"

// The policy key under the local machine and its values.
constexpr char16_t SERVICE_POLICY_KEY[] = u"Software\\corvane\\cvspl7q2";
constexpr char16_t SERVICE_CONTROL_VALUE[] = u"ServiceControl";
constexpr char16_t SERVICE_CONTROL_DEBUG_VALUE[] = u"ServiceControlDebug";
constexpr char16_t LOG_FILE_VALUE[] = u"LogFile";
constexpr char16_t INSTALL_SERVICE_VALUE[] = u"InstallService";

constexpr char16_t COMPANION_SERVICE_NAME[] = u"Corvane XP spl Service";
constexpr char16_t COMPANION_SERVICE_DISPLAY_NAME[] = u"CvSplService";
constexpr char16_t COMPANION_SERVICE_PROGRAM[] = u"cvsvc01a.exe";
constexpr char16_t COMPANION_SERVICE_GROUP[] = u"SpoolerGroup";
// How long the policy waits after it recorded that the service is gone.
constexpr DWORD SERVICE_REMOVAL_WAIT_MS = 3000;

// Installs (and starts) or removes the service by the low two bits of
// "ServiceControl": 1 install, 2 remove, 0 and 3 install except on Windows NT
// 4.0 and 2000, where remove. Nothing happens while the program is not in
// the 32-bit system folder. "InstallService" remembers whether the service is
// installed; the service is created only while it says 0.
void ApplyServicePolicy();
