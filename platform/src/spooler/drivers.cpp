// Printer drivers: the files that make a driver, installed in the driver
// directory, and the directories the spooler names.
#include "pxwin/spooler.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "kernel/file_errors.h"
#include "kernel/known_folders.h"
#include "kernel/paths.h"
#include "kernel/utf.h"
#include "spooler/catalog.h"
#include "spooler/pack.h"
#include "spooler/printer_handle.h"
#include "spooler/wide.h"

namespace {

// InstallDriver stores this name as a new driver's driver_path and the next one as its
// config_file, both prefixed with the driver directory.
constexpr char16_t GRAPHICS_LIBRARY[] = u"PXGRDRV8.DLL";
constexpr char16_t INTERFACE_LIBRARY[] = u"PXUIDRV8.DLL";
constexpr char16_t PRINT_PROCESSOR_DIRECTORY[] = u"C:\\Windows\\System32\\spool\\prtprocs\\x64";

std::u16string InDriverDirectory(std::u16string_view name) {
  return std::u16string(DRIVER_DIRECTORY) + u"\\" + std::u16string(name);
}

// The driver directory as GetPrinterDriverDirectoryW names it: without the
// version subdirectory "3" that holds the files.
std::u16string DriverRoot() {
  // Cuts at the last backslash: A\B\3 becomes A\B.
  std::u16string_view files(DRIVER_DIRECTORY);
  return std::u16string(files.substr(0, files.rfind(u'\\')));
}

// Turns a path that cannot be mapped into an ApiError carrying the last error, so callers can use
// the result directly.
std::string HostPath(LPCWSTR path) {
  std::optional<std::string> host = HostPathFromWindows(path);
  Require(host.has_value(), GetLastError());
  return *host;
}

// Copies `source` to `target` through a temporary file, so that a reader of
// the target sees the old or the new description, never a part.
void CopyWhole(const std::string& source, const std::string& target) {
  // The temporary file lies beside the target, so the rename stays within one file system and
  // replaces the target in one step. The process id keeps concurrent installers apart: process 42
  // copies m.txt through m.txt.tmp-42. A leftover of that name is overwritten.
  std::string temporary = target + ".tmp-" + std::to_string(getpid());
  std::error_code error;
  std::filesystem::copy_file(source, temporary, std::filesystem::copy_options::overwrite_existing, error);
  bool copied = !error;
  // The data is synced before the rename; otherwise a crash could leave the target's name on a
  // file whose contents never reached the disk.
  if (copied && DurableAt(target)) {
    int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    copied = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (!copied || ::rename(temporary.c_str(), target.c_str()) != 0) {
    // A failed copy reports through error, while open, fsync and rename report through errno. The
    // code is taken before unlink, which may change errno.
    DWORD code = error ? ErrorFromErrno(error.value(), target) : ErrorFromErrno(errno, target);
    ::unlink(temporary.c_str());
    throw ApiError{code};
  }
}

// Copies the model description into the driver directory; answers the
// Windows path of the copy.
std::u16string CopyIntoDriverDirectory(LPCWSTR modelFile) {
  std::string source = HostPath(modelFile);
  std::error_code error;
  // A directory fails this test too, as does a path that cannot be examined.
  Require(std::filesystem::is_regular_file(source, error), ERROR_FILE_NOT_FOUND);
  std::u16string name;
  // The copy keeps the source's file name, which goes into the database as UTF-16, so it has to
  // convert.
  Require(Utf16FromUtf8(std::filesystem::path(source).filename().string(), name, true) && !name.empty(),
          ERROR_INVALID_NAME);
  std::string directory = HostPath(DRIVER_DIRECTORY);
  // The outcome is not examined here; if the directory could not be made, CopyWhole fails and
  // reports it.
  std::filesystem::create_directories(directory, error);
  std::u16string dataFile = InDriverDirectory(name);
  // On a first installation the target does not exist, so equivalent below answers false and the
  // file is copied.
  std::string target = HostPath(dataFile.c_str());
  // Reinstalling from the installed copy itself leaves it in place.
  if (!std::filesystem::equivalent(source, target, error)) CopyWhole(source, target);
  return dataFile;
}

// Shared by both directory calls. The size counts the terminating null: the print processor
// directory has 38 characters, so it needs 39 * 2 = 78 bytes.
DWORD AnswerDirectory(std::u16string_view directory, LPWSTR server, LPWSTR environment, DWORD level,
                      LPBYTE buffer, DWORD size, LPDWORD needed) {
  Require(server == nullptr || *server == 0, ERROR_INVALID_NAME);
  RequireEnvironment(environment, ERROR_INVALID_ENVIRONMENT);
  Require(level == 1, ERROR_INVALID_LEVEL);
  Require(needed != nullptr, ERROR_INVALID_PARAMETER);
  DWORD bytes = static_cast<DWORD>((directory.size() + 1) * sizeof(char16_t));
  *needed = bytes;
  // The needed size has been written by now, so a caller can pass a null buffer first, read the
  // size and call again.
  Require(buffer != nullptr && size >= bytes, ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, directory.data(), directory.size() * sizeof(char16_t));
  // The terminator is written separately because a string view does not promise one after its
  // text.
  std::memset(buffer + directory.size() * sizeof(char16_t), 0, sizeof(char16_t));
  return TRUE;
}

}  // namespace

// An empty string counts as null. The caller chooses the code, since GetPrinterDriverW reports a
// foreign environment differently from the directory calls.
void RequireEnvironment(LPCWSTR environment, DWORD code) {
  if (environment == nullptr || *environment == 0) return;
  std::u16string given = RequireString(environment, code);
  Require(EqualsNoCase(given, ENVIRONMENT), code);
}

// 0 can stand for not found because the ids SQLite assigns to this table start at 1.
std::int64_t FindDriver(const DatabaseLock& db, std::u16string_view name) {
  Statement query(db, "SELECT id FROM drivers WHERE name_key = ?");
  query.Bind(1, FoldCase(name));
  return query.Step() ? query.Int(0) : 0;
}

DriverRow LoadDriver(const DatabaseLock& db, std::int64_t id) {
  Statement query(db,
                  "SELECT id, name, data_file, driver_path, config_file, help_file FROM drivers WHERE id = ?");
  query.Bind(1, id);
  Require(query.Step(), ERROR_UNKNOWN_PRINTER_DRIVER);
  DriverRow driver;
  driver.id = query.Int(0);
  driver.name = query.Text(1);
  driver.dataFile = query.Text(2);
  driver.driverPath = query.Text(3);
  driver.configFile = query.Text(4);
  // Keeps a missing help file apart from an empty name; InstallDriver stores none, so the column
  // is NULL for the drivers it adds.
  if (!query.IsNull(5)) driver.helpFile = query.Text(5);
  return driver;
}

// Opens no transaction of its own, so the lookup and the write belong in the caller's. The file is
// copied first: if that throws, the table is untouched, but rolling back later does not bring back
// a replaced file.
std::int64_t InstallDriver(const DatabaseLock& db, std::u16string_view name, LPCWSTR modelFile) {
  std::u16string dataFile = CopyIntoDriverDirectory(modelFile);
  std::int64_t id = FindDriver(db, name);
  if (id != 0) {
    // An existing driver keeps its id, the spelling of its name and its library paths; printers
    // that refer to it get the new data file.
    Statement update(db, "UPDATE drivers SET data_file = ? WHERE id = ?");
    update.Bind(1, dataFile).Bind(2, id).Run();
    return id;
  }
  Statement insert(db,
                   "INSERT INTO drivers(name, name_key, data_file, driver_path, config_file) "
                   "VALUES (?, ?, ?, ?, ?)");
  insert.Bind(1, name).Bind(2, FoldCase(name)).Bind(3, dataFile);
  insert.Bind(4, InDriverDirectory(GRAPHICS_LIBRARY)).Bind(5, InDriverDirectory(INTERFACE_LIBRARY)).Run();
  return LastInsertId(db);
}

PXWINAPI BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    RequireEnvironment(pEnvironment, ERROR_UNKNOWN_PRINTER_DRIVER);
    Require(Level == 2 || Level == 3, ERROR_INVALID_LEVEL);
    DriverRow driver;
    {
      DatabaseLock db;
      // One read transaction covers both queries, so the driver cannot be changed or removed by
      // another process between finding its id and loading it.
      Transaction read(db, Transaction::READ);
      Statement query(db, "SELECT driver_id FROM printers WHERE id = ?");
      query.Bind(1, handle->printerId);
      Require(query.Step(), ERROR_PRINTER_DELETED);
      driver = LoadDriver(db, query.Int(0));
    }
    // The first six members are the same at both levels.
    auto fillCommon = [&](Packer& packer, DRIVER_INFO_3W& info) {
      info.cVersion = 3;
      info.pName = packer.String(driver.name);
      info.pEnvironment = packer.String(ENVIRONMENT);
      info.pDriverPath = packer.String(driver.driverPath);
      info.pDataFile = packer.String(driver.dataFile);
      info.pConfigFile = packer.String(driver.configFile);
    };
    if (Level == 2) {
      PackAnswer(pDriverInfo, cbBuf, pcbNeeded, sizeof(DRIVER_INFO_2W), [&](Packer& packer, BYTE* fixed) {
        // At level 2 the fixed part has room for a DRIVER_INFO_2W alone, so the larger structure
        // is filled on the stack and just its leading bytes are copied.
        DRIVER_INFO_3W info{};
        fillCommon(packer, info);
        std::memcpy(fixed, &info, sizeof(DRIVER_INFO_2W));
      });
    } else {
      PackAnswer(pDriverInfo, cbBuf, pcbNeeded, sizeof(DRIVER_INFO_3W), [&](Packer& packer, BYTE* fixed) {
        auto& info = *reinterpret_cast<DRIVER_INFO_3W*>(fixed);
        fillCommon(packer, info);
        // Passes the optional on, so that the packer can tell no help file from an empty name.
        info.pHelpFile = packer.OptionalString(driver.helpFile);
        info.pDependentFiles = packer.MultiString({});
        info.pMonitorName = nullptr;
        info.pDefaultDataType = packer.String(u"RAW");
      });
    }
    return TRUE;
  });
}

PXWINAPI BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                         LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded(FALSE, [&] {
    return AnswerDirectory(DriverRoot(), pName, pEnvironment, Level, pDriverDirectory, cbBuf, pcbNeeded);
  });
}

PXWINAPI BOOL GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                          LPBYTE pPrintProcessorInfo, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded(FALSE, [&] {
    return AnswerDirectory(PRINT_PROCESSOR_DIRECTORY, pName, pEnvironment, Level, pPrintProcessorInfo,
                           cbBuf, pcbNeeded);
  });
}
