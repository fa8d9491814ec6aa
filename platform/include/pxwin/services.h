// The service control manager: services are kept in the state database with
// their configuration and state, so every process sees the same services.
// Nothing is ever executed: starting a service records it as running,
// stopping it records it as stopped.
#pragma once

#include "pxwin/errors.h"
#include "pxwin/types.h"

using SC_HANDLE = struct SC_HANDLE__*;

// Access rights of the manager and of a service.
constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SC_MANAGER_CREATE_SERVICE = 0x0002;
constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;
constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
constexpr DWORD SERVICE_START = 0x0010;
constexpr DWORD SERVICE_STOP = 0x0020;
constexpr DWORD SERVICE_DELETE = 0x00010000;  // the standard right DELETE
constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

// Service types, start types, error control.
constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr DWORD SERVICE_WIN32_SHARE_PROCESS = 0x20;
constexpr DWORD SERVICE_WIN32 = SERVICE_WIN32_OWN_PROCESS | SERVICE_WIN32_SHARE_PROCESS;
constexpr DWORD SERVICE_AUTO_START = 2;
constexpr DWORD SERVICE_DEMAND_START = 3;
constexpr DWORD SERVICE_DISABLED = 4;
constexpr DWORD SERVICE_ERROR_IGNORE = 0;
constexpr DWORD SERVICE_ERROR_NORMAL = 1;

// Enumeration states.
constexpr DWORD SERVICE_ACTIVE = 1;
constexpr DWORD SERVICE_INACTIVE = 2;
constexpr DWORD SERVICE_STATE_ALL = 3;

// Current states.
constexpr DWORD SERVICE_STOPPED = 1;
constexpr DWORD SERVICE_START_PENDING = 2;
constexpr DWORD SERVICE_STOP_PENDING = 3;
constexpr DWORD SERVICE_RUNNING = 4;

constexpr DWORD SERVICE_CONTROL_STOP = 1;
constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;
constexpr DWORD SERVICE_ACCEPT_STOP = 1;

struct SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
};

struct ENUM_SERVICE_STATUSW {
  LPWSTR lpServiceName;
  LPWSTR lpDisplayName;
  SERVICE_STATUS ServiceStatus;
};

struct QUERY_SERVICE_CONFIGW {
  DWORD dwServiceType;
  DWORD dwStartType;
  DWORD dwErrorControl;
  LPWSTR lpBinaryPathName;
  LPWSTR lpLoadOrderGroup;
  DWORD dwTagId;
  LPWSTR lpDependencies;     // an empty double-NUL list
  LPWSTR lpServiceStartName;  // "LocalSystem" for the system account
  LPWSTR lpDisplayName;
};

// The local machine only (machine and database null or empty, else
// ERROR_INVALID_NAME).
PXWINAPI SC_HANDLE OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess);
// Closes a handle of the manager or of a service.
PXWINAPI BOOL CloseServiceHandle(SC_HANDLE hSCObject);
// Records a Win32 service, stopped. The program path is kept as given (it is
// never run; ERROR_INVALID_PARAMETER when empty). A null or "LocalSystem" start name is
// the system account, "NT AUTHORITY\LocalService" and
// "NT AUTHORITY\NetworkService" the service accounts; any other name needs a
// password (ERROR_INVALID_SERVICE_ACCOUNT), which is not kept.
// ERROR_SERVICE_EXISTS for a service name in use, ERROR_DUPLICATE_SERVICE_NAME
// for a display name in use, ERROR_ACCESS_DENIED without
// SC_MANAGER_CREATE_SERVICE.
PXWINAPI SC_HANDLE CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName,
                                  DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                                  DWORD dwErrorControl, LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup,
                                  LPDWORD lpdwTagId, LPCWSTR lpDependencies, LPCWSTR lpServiceStartName,
                                  LPCWSTR lpPassword);
// ERROR_SERVICE_DOES_NOT_EXIST when there is no service of that name.
PXWINAPI SC_HANDLE OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess);
// Records the service as running; ERROR_SERVICE_ALREADY_RUNNING when it runs.
PXWINAPI BOOL StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCWSTR* lpServiceArgVectors);
// SERVICE_CONTROL_STOP records a running service as stopped
// (ERROR_SERVICE_NOT_ACTIVE when it is not running);
// SERVICE_CONTROL_INTERROGATE answers the status. Others:
// ERROR_INVALID_SERVICE_CONTROL.
PXWINAPI BOOL ControlService(SC_HANDLE hService, DWORD dwControl, SERVICE_STATUS* lpServiceStatus);
// Removes the service's record.
PXWINAPI BOOL DeleteService(SC_HANDLE hService);
PXWINAPI BOOL QueryServiceStatus(SC_HANDLE hService, SERVICE_STATUS* lpServiceStatus);
// Sizes as the spooler's Get functions: ERROR_INSUFFICIENT_BUFFER with the
// needed size.
PXWINAPI BOOL QueryServiceConfigW(SC_HANDLE hService, QUERY_SERVICE_CONFIGW* lpServiceConfig, DWORD cbBufSize,
                                  LPDWORD pcbBytesNeeded);
// The services of the types and states asked for, in the order they were
// created. A short buffer gives ERROR_MORE_DATA with the size needed for all
// of them; the resume handle, when given, must be 0.
PXWINAPI BOOL EnumServicesStatusW(SC_HANDLE hSCManager, DWORD dwServiceType, DWORD dwServiceState,
                                  ENUM_SERVICE_STATUSW* lpServices, DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                  LPDWORD lpServicesReturned, LPDWORD lpResumeHandle);
