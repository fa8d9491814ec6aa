// The companion service policy against the platform's service manager, with
// a virtual clock so that the policy's wait is seen, not slept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pxwin/kernel.h"
#include "pxwin/registry.h"
#include "pxwin/services.h"
#include "services/service_policy.h"
#include "support/state.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::filesystem::path HostPath(const std::u16string& windowsPath) {
  char host[4096];
  EXPECT_TRUE(PxHostPathFromWindows(windowsPath.c_str(), host, sizeof host));
  return host;
}

const std::u16string PROGRAM = u"C:\\Windows\\SysWOW64\\cvsvc01a.exe";

class ServicePolicy : public testing::Test {
 protected:
  void SetUp() override {
    PxSetVirtualClock(TRUE);
    Reset();
  }
  void TearDown() override {
    Reset();
    PxSetVirtualClock(FALSE);
  }
  static void Reset() {
    std::filesystem::remove(HostPath(PROGRAM));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (SC_HANDLE service = OpenServiceW(manager, COMPANION_SERVICE_NAME, SERVICE_ALL_ACCESS); service != nullptr) {
      DeleteService(service);
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  static void InstallProgram() { std::ofstream(HostPath(PROGRAM)) << "program"; }
  static void SetNumber(HKEY root, const char16_t* key, const char16_t* name, DWORD value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr), ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(handle);
  }
  static DWORD Number(const char16_t* name) {
    HKEY key = nullptr;
    DWORD value = 0xDEAD;
    DWORD size = sizeof value;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
      RegCloseKey(key);
    }
    return value;
  }
  // The service's state, 0 when it does not exist.
  static DWORD ServiceState() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceW(manager, COMPANION_SERVICE_NAME, SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    if (service != nullptr) QueryServiceStatus(service, &status);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return status.dwCurrentState;
  }
  // Runs the policy; answers how long it waited (virtual milliseconds).
  static DWORD Apply() {
    const DWORD before = GetTickCount();
    ApplyServicePolicy();
    return GetTickCount() - before;
  }
};

TEST_F(ServicePolicy, WithoutTheProgramNothingHappens) {
  SetNumber(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY, SERVICE_CONTROL_VALUE, 1);
  EXPECT_EQ(Apply(), 0u);
  EXPECT_EQ(ServiceState(), 0u);
  EXPECT_EQ(Number(INSTALL_SERVICE_VALUE), 0xDEADu) << "not even the policy's values are made";
}

TEST_F(ServicePolicy, InstallCreatesTheServiceOnceAndRemoveWaits) {
  InstallProgram();
  EXPECT_EQ(Apply(), 0u);  // the default policy installs
  EXPECT_EQ(ServiceState(), SERVICE_RUNNING);
  EXPECT_EQ(Number(INSTALL_SERVICE_VALUE), 1u);
  EXPECT_EQ(Number(SERVICE_CONTROL_VALUE), 0u) << "a missing value is created with its default";
  {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceW(manager, COMPANION_SERVICE_NAME, SERVICE_QUERY_CONFIG);
    DWORD needed = 0;
    QueryServiceConfigW(service, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
    ASSERT_TRUE(QueryServiceConfigW(service, config, needed, &needed));
    EXPECT_EQ(config->dwStartType, SERVICE_AUTO_START);
    EXPECT_EQ(config->dwServiceType, SERVICE_WIN32_OWN_PROCESS);
    EXPECT_EQ(Narrow(config->lpBinaryPathName), "\"C:\\Windows\\SysWOW64\\cvsvc01a.exe\"");
    EXPECT_EQ(Narrow(config->lpLoadOrderGroup), "SpoolerGroup");
    EXPECT_EQ(Narrow(config->lpServiceStartName), "LocalSystem");
    EXPECT_EQ(Narrow(config->lpDisplayName), "CvSplService");
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
  }
  EXPECT_EQ(Apply(), 0u);
  EXPECT_EQ(ServiceState(), SERVICE_RUNNING);

  SetNumber(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY, SERVICE_CONTROL_VALUE, 2);
  EXPECT_EQ(Apply(), SERVICE_REMOVAL_WAIT_MS);
  EXPECT_EQ(ServiceState(), 0u);
  EXPECT_EQ(Number(INSTALL_SERVICE_VALUE), 0u);
  EXPECT_EQ(Apply(), 0u) << "nothing changed, nothing stored, no wait";
}

TEST_F(ServicePolicy, TheLowBitsAndTheWindowsVersionDecide) {
  const struct {
    DWORD serviceControl;
    DWORD major;
    DWORD minor;
    bool installs;
  } cases[] = {
      {0, 10, 0, true}, {3, 10, 0, true}, {0, 5, 0, false}, {3, 4, 0, false},
      {0, 5, 1, true},  {1, 5, 0, true},  {2, 10, 0, false}, {6, 10, 0, false},
  };
  InstallProgram();
  for (const auto& c : cases) {
    Reset();
    InstallProgram();
    SetNumber(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY, SERVICE_CONTROL_VALUE, c.serviceControl);
    const char16_t* version = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    SetNumber(HKEY_LOCAL_MACHINE, version, u"CurrentMajorVersionNumber", c.major);
    SetNumber(HKEY_LOCAL_MACHINE, version, u"CurrentMinorVersionNumber", c.minor);
    Apply();
    EXPECT_EQ(ServiceState() == SERVICE_RUNNING, c.installs) << c.serviceControl << " on " << c.major << "." << c.minor;
  }
}

// InstallService says the service was installed, yet it is gone: nothing is
// created, the state is corrected, and the next event installs it again.
TEST_F(ServicePolicy, ARecordedInstallThatIsGoneIsCorrected) {
  InstallProgram();
  SetNumber(HKEY_LOCAL_MACHINE, SERVICE_POLICY_KEY, INSTALL_SERVICE_VALUE, 1);
  EXPECT_EQ(Apply(), SERVICE_REMOVAL_WAIT_MS);
  EXPECT_EQ(ServiceState(), 0u);
  EXPECT_EQ(Number(INSTALL_SERVICE_VALUE), 0u);
  EXPECT_EQ(Apply(), 0u);
  EXPECT_EQ(ServiceState(), SERVICE_RUNNING);
}

}  // namespace
