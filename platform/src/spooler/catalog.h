// What the spooler's files share about its stored objects: printers, drivers
// and print processors, read and written inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pxwin/devmode.h"
#include "pxwin/types.h"
#include "spooler/database.h"

struct PrinterRow {
  std::int64_t id = 0;
  std::u16string name;
  std::u16string shareName;
  std::u16string port;
  std::u16string driverName;
  std::u16string comment;
  std::u16string location;
  std::u16string sepFile;
  std::u16string processor;
  std::u16string datatype;
  std::u16string parameters;
  DWORD attributes = 0;
  DWORD priority = 0;
  DWORD defaultPriority = 0;
  DWORD startTime = 0;
  DWORD untilTime = 0;
  DWORD status = 0;
  std::vector<BYTE> devMode;  // empty: none stored
  DWORD jobs = 0;
};

// The printer with that id; throws ApiError(ERROR_PRINTER_DELETED) when it is gone.
PrinterRow LoadPrinter(const DatabaseLock& db, std::int64_t id);
// Every printer, in the order they were added.
std::vector<PrinterRow> LoadPrinters(const DatabaseLock& db);
// Id of the printer of that name (ignoring case), or 0.
std::int64_t FindPrinter(const DatabaseLock& db, std::u16string_view name);

// The bytes of a caller's settings record (dmSize + dmDriverExtra); throws
// ApiError(ERROR_INVALID_PARAMETER) for a record whose header is impossible.
std::vector<BYTE> DevModeBytes(const DEVMODEW* devMode);

struct DriverRow {
  std::int64_t id = 0;
  std::u16string name;
  std::u16string dataFile;
  std::u16string driverPath;
  std::u16string configFile;
  std::optional<std::u16string> helpFile;
};

// Id of the driver of that name (ignoring case), or 0.
std::int64_t FindDriver(const DatabaseLock& db, std::u16string_view name);
DriverRow LoadDriver(const DatabaseLock& db, std::int64_t id);
// Installs (or updates) the driver `name` with the model description file
// `modelFile` (host or virtual path): the file is copied into the driver
// directory and becomes the driver's data file. Answers the driver's id.
std::int64_t InstallDriver(const DatabaseLock& db, std::u16string_view name, LPCWSTR modelFile);

// The installed print processor's name as it was installed, or none.
std::optional<std::u16string> FindProcessor(const DatabaseLock& db, std::u16string_view name);

inline constexpr char16_t ENVIRONMENT[] = u"Windows x64";
// Throws ApiError(code) unless the environment is null or ours.
void RequireEnvironment(LPCWSTR environment, DWORD code);
