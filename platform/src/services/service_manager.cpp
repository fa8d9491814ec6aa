// The service control manager over the state database. A service is a row
// with its configuration and its recorded state; no program is started.
#include "pxwin/services.h"

#include <memory>
#include <string>
#include <vector>

#include "kernel/handles.h"
#include "spooler/database.h"
#include "spooler/pack.h"
#include "spooler/wide.h"

namespace {

constexpr std::size_t MAX_SERVICE_NAME = 256;
constexpr char16_t LOCAL_SYSTEM[] = u"LocalSystem";
constexpr const char16_t* SERVICE_ACCOUNTS[] = {u"NT AUTHORITY\\LocalService", u"NT AUTHORITY\\NetworkService"};

struct ManagerObject : KernelObject {
  explicit ManagerObject(DWORD access) : access(access) {}
  DWORD access;
};

struct ServiceObject : KernelObject {
  ServiceObject(std::int64_t id, DWORD access) : id(id), access(access) {}
  std::int64_t id;
  DWORD access;
};

struct ServiceRow {
  std::u16string name;
  std::u16string displayName;
  DWORD type = 0;
  DWORD startType = 0;
  DWORD errorControl = 0;
  std::u16string binaryPath;
  std::u16string loadOrderGroup;
  std::u16string account;
  DWORD state = SERVICE_STOPPED;
};

constexpr const char* SERVICE_COLUMNS =
    "SELECT name, display_name, type, start_type, error_control, binary_path, load_order_group, account, state "
    "FROM services ";

ServiceRow ReadService(const Statement& row) {
  ServiceRow service;
  service.name = row.Text(0);
  service.displayName = row.Text(1);
  service.type = static_cast<DWORD>(row.Int(2));
  service.startType = static_cast<DWORD>(row.Int(3));
  service.errorControl = static_cast<DWORD>(row.Int(4));
  service.binaryPath = row.Text(5);
  service.loadOrderGroup = row.Text(6);
  service.account = row.Text(7);
  service.state = static_cast<DWORD>(row.Int(8));
  return service;
}

std::shared_ptr<ManagerObject> LookupManager(SC_HANDLE handle) {
  std::shared_ptr<ManagerObject> manager = LookupHandle<ManagerObject>(reinterpret_cast<HANDLE>(handle));
  Require(manager != nullptr, ERROR_INVALID_HANDLE);
  return manager;
}

std::shared_ptr<ServiceObject> LookupService(SC_HANDLE handle, DWORD right) {
  std::shared_ptr<ServiceObject> service = LookupHandle<ServiceObject>(reinterpret_cast<HANDLE>(handle));
  Require(service != nullptr, ERROR_INVALID_HANDLE);
  Require((service->access & right) == right, ERROR_ACCESS_DENIED);
  return service;
}

std::u16string ServiceName(LPCWSTR text) {
  std::u16string name = RequireString(text, ERROR_INVALID_NAME);
  Require(!name.empty() && name.size() <= MAX_SERVICE_NAME && name.find_first_of(u"/\\") == std::u16string::npos,
          ERROR_INVALID_NAME);
  return name;
}

// The row of a service a handle names; ERROR_SERVICE_DOES_NOT_EXIST once it was deleted.
ServiceRow LoadService(const DatabaseLock& db, std::int64_t id) {
  Statement query(db, (std::string(SERVICE_COLUMNS) + "WHERE id = ?").c_str());
  query.Bind(1, id);
  Require(query.Step(), ERROR_SERVICE_DOES_NOT_EXIST);
  return ReadService(query);
}

void SetState(const DatabaseLock& db, std::int64_t id, DWORD state) {
  Statement update(db, "UPDATE services SET state = ? WHERE id = ?");
  update.Bind(1, state).Bind(2, id).Run();
}

SERVICE_STATUS StatusOf(const ServiceRow& service) {
  SERVICE_STATUS status{};
  status.dwServiceType = service.type;
  status.dwCurrentState = service.state;
  status.dwControlsAccepted = service.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  return status;
}

// The account a service runs as, as it is kept: "LocalSystem" or a service account.
std::u16string AccountName(LPCWSTR startName, LPCWSTR password) {
  if (startName == nullptr) return LOCAL_SYSTEM;
  std::u16string name = RequireString(startName, ERROR_INVALID_SERVICE_ACCOUNT);
  if (EqualsNoCase(name, LOCAL_SYSTEM) || EqualsNoCase(name, u".\\LocalSystem")) return LOCAL_SYSTEM;
  for (const char16_t* account : SERVICE_ACCOUNTS) {
    if (EqualsNoCase(name, account)) return account;
  }
  // A user account would need its password, which the manager does not keep.
  Require(password != nullptr && *password != 0 && !name.empty(), ERROR_INVALID_SERVICE_ACCOUNT);
  return name;
}

SC_HANDLE NewHandle(std::shared_ptr<KernelObject> object) {
  return reinterpret_cast<SC_HANDLE>(RegisterHandle(std::move(object)));
}

}  // namespace

PXWINAPI SC_HANDLE OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess) {
  return Guarded<SC_HANDLE>(nullptr, [&] {
    Require(lpMachineName == nullptr || *lpMachineName == 0, ERROR_INVALID_NAME);
    Require(lpDatabaseName == nullptr || *lpDatabaseName == 0 || EqualsNoCase(lpDatabaseName, u"ServicesActive"),
            ERROR_INVALID_NAME);
    DatabaseLock db;  // the manager is unusable without its database
    return NewHandle(std::make_shared<ManagerObject>(dwDesiredAccess | SC_MANAGER_CONNECT));
  });
}

PXWINAPI BOOL CloseServiceHandle(SC_HANDLE hSCObject) {
  auto* handle = reinterpret_cast<HANDLE>(hSCObject);
  if (LookupHandle<ManagerObject>(handle) == nullptr && LookupHandle<ServiceObject>(handle) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(handle);
}

PXWINAPI SC_HANDLE CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName,
                                  DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                                  DWORD dwErrorControl, LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup,
                                  LPDWORD lpdwTagId, LPCWSTR, LPCWSTR lpServiceStartName, LPCWSTR lpPassword) {
  return Guarded<SC_HANDLE>(nullptr, [&] {
    std::shared_ptr<ManagerObject> manager = LookupManager(hSCManager);
    Require((manager->access & SC_MANAGER_CREATE_SERVICE) != 0, ERROR_ACCESS_DENIED);
    const std::u16string name = ServiceName(lpServiceName);
    const std::u16string display = lpDisplayName == nullptr ? name : RequireString(lpDisplayName, ERROR_INVALID_NAME);
    Require(!display.empty() && display.size() <= MAX_SERVICE_NAME, ERROR_INVALID_NAME);
    Require(dwServiceType == SERVICE_WIN32_OWN_PROCESS || dwServiceType == SERVICE_WIN32_SHARE_PROCESS,
            ERROR_INVALID_PARAMETER);
    Require(dwStartType >= SERVICE_AUTO_START && dwStartType <= SERVICE_DISABLED, ERROR_INVALID_PARAMETER);
    Require(dwErrorControl <= SERVICE_ERROR_NORMAL + 2, ERROR_INVALID_PARAMETER);
    const std::u16string program = RequireString(lpBinaryPathName, ERROR_INVALID_PARAMETER);
    Require(!program.empty(), ERROR_INVALID_PARAMETER);
    const std::u16string group = lpLoadOrderGroup == nullptr ? u"" : RequireString(lpLoadOrderGroup, ERROR_INVALID_NAME);
    const std::u16string account = AccountName(lpServiceStartName, lpPassword);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    Statement byName(db, "SELECT 1 FROM services WHERE name_key = ? OR display_key = ?");
    byName.Bind(1, FoldCase(name)).Bind(2, FoldCase(name));
    Require(!byName.Step(), ERROR_SERVICE_EXISTS);
    Statement byDisplay(db, "SELECT 1 FROM services WHERE name_key = ? OR display_key = ?");
    byDisplay.Bind(1, FoldCase(display)).Bind(2, FoldCase(display));
    Require(!byDisplay.Step(), ERROR_DUPLICATE_SERVICE_NAME);
    Statement insert(db,
                     "INSERT INTO services(name, name_key, display_name, display_key, type, start_type, "
                     "error_control, binary_path, load_order_group, account, state) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, name).Bind(2, FoldCase(name)).Bind(3, display).Bind(4, FoldCase(display));
    insert.Bind(5, dwServiceType).Bind(6, dwStartType).Bind(7, dwErrorControl).Bind(8, program);
    insert.Bind(9, group).Bind(10, account).Bind(11, SERVICE_STOPPED).Run();
    const std::int64_t id = LastInsertId(db);
    write.Commit();
    if (lpdwTagId != nullptr) *lpdwTagId = 0;
    return NewHandle(std::make_shared<ServiceObject>(id, dwDesiredAccess));
  });
}

PXWINAPI SC_HANDLE OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
  return Guarded<SC_HANDLE>(nullptr, [&] {
    LookupManager(hSCManager);
    const std::u16string name = ServiceName(lpServiceName);
    DatabaseLock db;
    Statement query(db, "SELECT id FROM services WHERE name_key = ?");
    query.Bind(1, FoldCase(name));
    Require(query.Step(), ERROR_SERVICE_DOES_NOT_EXIST);
    return NewHandle(std::make_shared<ServiceObject>(query.Int(0), dwDesiredAccess));
  });
}

PXWINAPI BOOL StartServiceW(SC_HANDLE hService, DWORD, LPCWSTR*) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<ServiceObject> handle = LookupService(hService, SERVICE_START);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    const ServiceRow service = LoadService(db, handle->id);
    Require(service.state == SERVICE_STOPPED, ERROR_SERVICE_ALREADY_RUNNING);
    Require(service.startType != SERVICE_DISABLED, ERROR_ACCESS_DENIED);
    SetState(db, handle->id, SERVICE_RUNNING);
    write.Commit();
    return TRUE;
  });
}

PXWINAPI BOOL ControlService(SC_HANDLE hService, DWORD dwControl, SERVICE_STATUS* lpServiceStatus) {
  return Guarded(FALSE, [&] {
    Require(lpServiceStatus != nullptr, ERROR_INVALID_PARAMETER);
    Require(dwControl == SERVICE_CONTROL_STOP || dwControl == SERVICE_CONTROL_INTERROGATE,
            ERROR_INVALID_SERVICE_CONTROL);
    std::shared_ptr<ServiceObject> handle =
        LookupService(hService, dwControl == SERVICE_CONTROL_STOP ? SERVICE_STOP : SERVICE_QUERY_STATUS);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    ServiceRow service = LoadService(db, handle->id);
    Require(service.state == SERVICE_RUNNING, ERROR_SERVICE_NOT_ACTIVE);
    if (dwControl == SERVICE_CONTROL_STOP) {
      SetState(db, handle->id, SERVICE_STOPPED);
      service.state = SERVICE_STOPPED;
    }
    write.Commit();
    *lpServiceStatus = StatusOf(service);
    return TRUE;
  });
}

PXWINAPI BOOL DeleteService(SC_HANDLE hService) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<ServiceObject> handle = LookupService(hService, SERVICE_DELETE);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    LoadService(db, handle->id);
    Statement remove(db, "DELETE FROM services WHERE id = ?");
    remove.Bind(1, handle->id).Run();
    write.Commit();
    return TRUE;
  });
}

PXWINAPI BOOL QueryServiceStatus(SC_HANDLE hService, SERVICE_STATUS* lpServiceStatus) {
  return Guarded(FALSE, [&] {
    Require(lpServiceStatus != nullptr, ERROR_INVALID_PARAMETER);
    std::shared_ptr<ServiceObject> handle = LookupService(hService, SERVICE_QUERY_STATUS);
    DatabaseLock db;
    *lpServiceStatus = StatusOf(LoadService(db, handle->id));
    return TRUE;
  });
}

PXWINAPI BOOL QueryServiceConfigW(SC_HANDLE hService, QUERY_SERVICE_CONFIGW* lpServiceConfig, DWORD cbBufSize,
                                  LPDWORD pcbBytesNeeded) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<ServiceObject> handle = LookupService(hService, SERVICE_QUERY_CONFIG);
    ServiceRow service;
    {
      DatabaseLock db;
      service = LoadService(db, handle->id);
    }
    PackAnswer(reinterpret_cast<LPBYTE>(lpServiceConfig), cbBufSize, pcbBytesNeeded, sizeof(QUERY_SERVICE_CONFIGW),
               [&](Packer& packer, BYTE* fixed) {
                 auto& config = *reinterpret_cast<QUERY_SERVICE_CONFIGW*>(fixed);
                 config.dwServiceType = service.type;
                 config.dwStartType = service.startType;
                 config.dwErrorControl = service.errorControl;
                 config.lpBinaryPathName = packer.String(service.binaryPath);
                 config.lpLoadOrderGroup = packer.String(service.loadOrderGroup);
                 config.lpDependencies = packer.MultiString({});
                 config.lpServiceStartName = packer.String(service.account);
                 config.lpDisplayName = packer.String(service.displayName);
               });
    return TRUE;
  });
}

PXWINAPI BOOL EnumServicesStatusW(SC_HANDLE hSCManager, DWORD dwServiceType, DWORD dwServiceState,
                                  ENUM_SERVICE_STATUSW* lpServices, DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                  LPDWORD lpServicesReturned, LPDWORD lpResumeHandle) {
  return Guarded(FALSE, [&] {
    Require(lpServicesReturned != nullptr && pcbBytesNeeded != nullptr, ERROR_INVALID_PARAMETER);
    *lpServicesReturned = 0;
    std::shared_ptr<ManagerObject> manager = LookupManager(hSCManager);
    Require((manager->access & SC_MANAGER_ENUMERATE_SERVICE) != 0, ERROR_ACCESS_DENIED);
    Require(dwServiceState >= SERVICE_ACTIVE && dwServiceState <= SERVICE_STATE_ALL, ERROR_INVALID_PARAMETER);
    Require(lpResumeHandle == nullptr || *lpResumeHandle == 0, ERROR_INVALID_PARAMETER);
    std::vector<ServiceRow> services;
    {
      DatabaseLock db;
      Statement query(db, (std::string(SERVICE_COLUMNS) + "ORDER BY id").c_str());
      while (query.Step()) {
        ServiceRow service = ReadService(query);
        const bool active = service.state != SERVICE_STOPPED;
        const bool stateWanted = active ? (dwServiceState & SERVICE_ACTIVE) != 0 : (dwServiceState & SERVICE_INACTIVE) != 0;
        if ((service.type & dwServiceType) != 0 && stateWanted) services.push_back(std::move(service));
      }
    }
    try {
      PackAnswer(reinterpret_cast<LPBYTE>(lpServices), cbBufSize, pcbBytesNeeded,
                 sizeof(ENUM_SERVICE_STATUSW) * services.size(), [&](Packer& packer, BYTE* fixed) {
                   for (std::size_t i = 0; i < services.size(); ++i) {
                     auto& entry = reinterpret_cast<ENUM_SERVICE_STATUSW*>(fixed)[i];
                     entry.lpServiceName = packer.String(services[i].name);
                     entry.lpDisplayName = packer.String(services[i].displayName);
                     entry.ServiceStatus = StatusOf(services[i]);
                   }
                 });
    } catch (const ApiError& error) {
      // The manager tells a short buffer apart from the spooler's way.
      Require(error.code != ERROR_INSUFFICIENT_BUFFER, ERROR_MORE_DATA);
      throw;
    }
    *lpServicesReturned = static_cast<DWORD>(services.size());
    return TRUE;
  });
}
