#include "services/service_policy.h"

#include <optional>
#include <string>
#include <vector>

#include "pxwin/kernel.h"
#include "pxwin/registry.h"
#include "pxwin/services.h"
#include "pxwin/version.h"
#include "services/spooler_info.h"

namespace {

constexpr DWORD POLICY_INSTALL = 1;
constexpr DWORD POLICY_REMOVE = 2;
constexpr UINT PATH_ROOM = 260;

struct Policy {
  HKEY key = nullptr;  // none when the key could not be opened
  DWORD serviceControl = 0;
  DWORD installService = 0;
};

// The program of the service, in the 32-bit system folder; none when that
// folder cannot be named.
std::u16string ServiceProgram() {
  WCHAR folder[PATH_ROOM] = {};
  const UINT length = GetSystemWow64DirectoryW(folder, PATH_ROOM);
  if (length == 0 || length >= PATH_ROOM) return {};
  return std::u16string(folder, length) + u"\\" + COMPANION_SERVICE_PROGRAM;
}

bool ProgramExists(const std::u16string& program) {
  if (program.empty()) return false;
  const DWORD attributes = GetFileAttributesW(program.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The value, created with its default when it is missing (and the key can be written).
DWORD ReadNumber(HKEY key, LPCWSTR name) {
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof value) {
    return value;
  }
  value = 0;
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  return 0;
}

void EnsureText(HKEY key, LPCWSTR name) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) return;
  const WCHAR empty = u'\0';
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(&empty), sizeof empty);
}

Policy ReadPolicy() {
  Policy policy;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &policy.key, nullptr) != ERROR_SUCCESS &&
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY, 0, KEY_READ, &policy.key) != ERROR_SUCCESS) {
    policy.key = nullptr;
    return policy;
  }
  policy.serviceControl = ReadNumber(policy.key, SERVICE_CONTROL_VALUE);
  ReadNumber(policy.key, SERVICE_CONTROL_DEBUG_VALUE);
  EnsureText(policy.key, LOG_FILE_VALUE);
  policy.installService = ReadNumber(policy.key, INSTALL_SERVICE_VALUE);
  return policy;
}

// Windows NT 4.0 and Windows 2000 do not keep the service.
bool SystemRemovesService() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return false;
  return version.dwMajorVersion == 4 || (version.dwMajorVersion == 5 && version.dwMinorVersion == 0);
}

bool WantsInstall(DWORD serviceControl) {
  switch (serviceControl & 3) {
    case POLICY_INSTALL: return true;
    case POLICY_REMOVE: return false;
    default: return !SystemRemovesService();
  }
}

// The state of the service among the active Win32 services: none when the
// enumeration failed, 0 when it is not active.
std::optional<DWORD> ActiveState(SC_HANDLE manager) {
  DWORD needed = 0;
  DWORD returned = 0;
  std::vector<BYTE> buffer;
  while (!EnumServicesStatusW(manager, SERVICE_WIN32, SERVICE_ACTIVE,
                              reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data()),
                              static_cast<DWORD>(buffer.size()), &needed, &returned, nullptr)) {
    if (GetLastError() != ERROR_MORE_DATA || needed <= buffer.size()) return std::nullopt;
    buffer.resize(needed);
  }
  const auto* services = reinterpret_cast<const ENUM_SERVICE_STATUSW*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    if (SameTextIgnoringCase(services[i].lpServiceName, COMPANION_SERVICE_NAME) &&
        SameTextIgnoringCase(services[i].lpDisplayName, COMPANION_SERVICE_DISPLAY_NAME)) {
      return services[i].ServiceStatus.dwCurrentState;
    }
  }
  return 0;
}

void StartCompanion(SC_HANDLE service) {
  SERVICE_STATUS status{};
  if (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_RUNNING &&
      status.dwCurrentState != SERVICE_START_PENDING) {
    StartServiceW(service, 0, nullptr);
  }
}

// Creates and starts the service; true when it exists afterwards. Its
// program is named by its full quoted path in the system folder, never by a
// value a user could change, and only while that program is there.
bool CreateCompanion(SC_HANDLE manager, const std::u16string& program) {
  if (!ProgramExists(program)) return false;
  const std::u16string command = u"\"" + program + u"\"";
  SC_HANDLE service = CreateServiceW(manager, COMPANION_SERVICE_NAME, COMPANION_SERVICE_DISPLAY_NAME,
                                     SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                     SERVICE_ERROR_NORMAL, command.c_str(), COMPANION_SERVICE_GROUP, nullptr,
                                     nullptr, nullptr, nullptr);
  // A stopped service of that name is the same service: it is started.
  if (service == nullptr && GetLastError() == ERROR_SERVICE_EXISTS) {
    service = OpenServiceW(manager, COMPANION_SERVICE_NAME, SERVICE_ALL_ACCESS);
  }
  if (service == nullptr) return false;
  StartCompanion(service);
  CloseServiceHandle(service);
  return true;
}

// Whether the service is installed after the install step.
bool Install(SC_HANDLE manager, DWORD installService, const std::u16string& program) {
  const std::optional<DWORD> state = ActiveState(manager);
  if (state && *state != 0) {
    if (SC_HANDLE service = OpenServiceW(manager, COMPANION_SERVICE_NAME, SERVICE_ALL_ACCESS); service != nullptr) {
      StartCompanion(service);
      CloseServiceHandle(service);
    }
    return true;
  }
  return state && installService == 0 && CreateCompanion(manager, program);
}

void Remove(SC_HANDLE manager) {
  const std::optional<DWORD> state = ActiveState(manager);
  if (!state || *state == 0) return;
  SC_HANDLE service = OpenServiceW(manager, COMPANION_SERVICE_NAME, SERVICE_ALL_ACCESS);
  if (service == nullptr) return;
  SERVICE_STATUS status{};
  ControlService(service, SERVICE_CONTROL_STOP, &status);
  DeleteService(service);
  CloseServiceHandle(service);
}

}  // namespace

void ApplyServicePolicy() {
  const std::u16string program = ServiceProgram();
  if (!ProgramExists(program)) return;
  Policy policy = ReadPolicy();
  const bool install = WantsInstall(policy.serviceControl);
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE | SC_MANAGER_ENUMERATE_SERVICE);
  bool installed = false;
  if (manager != nullptr) {
    if (install) {
      installed = Install(manager, policy.installService, program);
    } else {
      Remove(manager);
    }
    CloseServiceHandle(manager);
  }
  const DWORD state = installed ? 1 : 0;
  if (policy.key != nullptr && state != policy.installService &&
      RegSetValueExW(policy.key, INSTALL_SERVICE_VALUE, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&state),
                     sizeof state) == ERROR_SUCCESS &&
      state == 0) {
    // The service needs this long to let go of the spooler once it is gone.
    Sleep(SERVICE_REMOVAL_WAIT_MS);
  }
  if (policy.key != nullptr) RegCloseKey(policy.key);
}
