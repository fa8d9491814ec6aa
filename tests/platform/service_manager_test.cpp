// The service manager: services recorded with their configuration and
// state, and the errors the driver's policy relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxwin/services.h"

namespace {

// Cuts each UTF-16 unit down to one char, which keeps only ASCII names intact. The tests use it to
// compare names and to print them.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Returns the names of the running services. The first call passes an empty buffer to learn the
// size, then the buffer grows to what was asked for and the call is repeated until it succeeds.
std::vector<std::string> ActiveServices(SC_HANDLE manager) {
  DWORD needed = 0;
  DWORD count = 0;
  std::vector<BYTE> buffer;
  while (!EnumServicesStatusW(manager, SERVICE_WIN32, SERVICE_ACTIVE,
                              reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data()), static_cast<DWORD>(buffer.size()),
                              &needed, &count, nullptr)) {
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    // A failure although the buffer was already large enough would repeat forever, so the helper
    // gives up with an empty list.
    if (needed <= buffer.size()) return {};
    buffer.resize(needed);
  }
  std::vector<std::string> names;
  for (DWORD i = 0; i < count; ++i) {
    // The entry only points to its name, whose text lies in the same buffer, so it is copied
    // before the buffer goes away.
    names.push_back(Narrow(reinterpret_cast<ENUM_SERVICE_STATUSW*>(buffer.data())[i].lpServiceName));
  }
  return names;
}

TEST(ServiceManager, ServicesAreRecordedStartedStoppedAndDeleted) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE service = CreateServiceW(manager, u"Test Svc", u"Test Service", SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                     u"\"C:\\Windows\\x.exe\"", nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr) << GetLastError();
  EXPECT_EQ(ActiveServices(manager), std::vector<std::string>{}) << "a new service is stopped";
  ASSERT_TRUE(StartServiceW(service, 0, nullptr));
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
  // The list holds the service name as it was spelled at creation, not the display name "Test
  // Service".
  EXPECT_EQ(ActiveServices(manager), std::vector<std::string>{"Test Svc"});

  // Another handle, another name spelling: the same service.
  SC_HANDLE again = OpenServiceW(manager, u"test svc", SERVICE_QUERY_STATUS);
  // Rights belong to the handle, not to the service: this one can read the state that was set
  // through the other handle, but cannot stop the service.
  ASSERT_NE(again, nullptr);
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(again, &status));
  EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
  EXPECT_FALSE(ControlService(again, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "the handle may only query";

  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  // The stop is complete when the call returns, with no pending state to wait for.
  EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
  ASSERT_TRUE(DeleteService(service));
  // The deletion takes effect although both handles are still open: queries through the older
  // handle fail and the name can no longer be opened.
  EXPECT_FALSE(QueryServiceStatus(again, &status));
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(OpenServiceW(manager, u"Test Svc", SERVICE_ALL_ACCESS), nullptr);
  // Handles outlive the service they refer to and still have to be closed, which succeeds just
  // once for each, as the last line shows for the manager.
  EXPECT_TRUE(CloseServiceHandle(again));
  EXPECT_TRUE(CloseServiceHandle(service));
  EXPECT_TRUE(CloseServiceHandle(manager));
  EXPECT_FALSE(CloseServiceHandle(manager));
}

TEST(ServiceManager, NamesAccountsAndRightsAreChecked) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  // The service the cases below collide with. It also shows that the LocalService account is
  // accepted without a password.
  SC_HANDLE first = CreateServiceW(manager, u"One", u"Shown One", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                   SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, u"C:\\one.exe", nullptr, nullptr,
                                   nullptr, u"NT AUTHORITY\\LocalService", nullptr);
  ASSERT_NE(first, nullptr);
  // Service names and display names are both compared ignoring case, with different errors: "one"
  // meets the name "One", and "shown one" meets the display name "Shown One". The account
  // .\someone is refused when given without a password. A name must not be empty or contain a
  // backslash.
  const struct {
    const char16_t* name;
    const char16_t* display;
    const char16_t* account;
    const char16_t* password;
    DWORD error;
  } cases[] = {
      {u"one", u"Other", nullptr, nullptr, ERROR_SERVICE_EXISTS},
      {u"Two", u"shown one", nullptr, nullptr, ERROR_DUPLICATE_SERVICE_NAME},
      {u"Two", u"Two", u".\\someone", nullptr, ERROR_INVALID_SERVICE_ACCOUNT},
      {u"A\\B", u"Two", nullptr, nullptr, ERROR_INVALID_NAME},
      {u"", u"Two", nullptr, nullptr, ERROR_INVALID_NAME},
  };
  // Several cases share the name "Two", which works only because none of these calls leaves a
  // service behind.
  for (const auto& c : cases) {
    EXPECT_EQ(CreateServiceW(manager, c.name, c.display, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                             SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, u"C:\\two.exe", nullptr, nullptr, nullptr,
                             c.account, c.password),
              nullptr);
    EXPECT_EQ(GetLastError(), c.error) << Narrow(c.name);
  }
  // Creating a service needs a right that a handle opened for connecting alone does not carry,
  // whatever rights are asked for on the service itself.
  SC_HANDLE reader = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  EXPECT_EQ(CreateServiceW(reader, u"Three", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                           SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, u"C:\\three.exe", nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Naming another machine gives no manager handle.
  EXPECT_EQ(OpenSCManagerW(u"\\\\elsewhere", nullptr, SC_MANAGER_CONNECT), nullptr);
  // Removes the record so that "One" does not stay behind for other tests. This has to come before
  // the handle is closed, as the deletion goes through it.
  DeleteService(first);
  CloseServiceHandle(first);
  CloseServiceHandle(reader);
  CloseServiceHandle(manager);
}

}  // namespace
