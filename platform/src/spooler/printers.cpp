// Printers: opening, reading and changing them, installing and removing them.
#include "pxwin/spooler.h"

#include <algorithm>
#include <cstring>

#include "spooler/catalog.h"
#include "spooler/pack.h"
#include "spooler/printer_handle.h"
#include "spooler/wide.h"

namespace {

// Counted in characters without the NUL. PxAddPrinter applies the same limit to driver names.
constexpr std::size_t MAX_PRINTER_NAME = 220;

// The column order is a contract with ReadPrinterRow, which reads by position from 0 to 18; a new
// column must be added in both places. The trailing space matters because LoadPrinter and
// LoadPrinters append their clauses directly. The inner join drops a printer whose driver row is
// missing.
constexpr const char* PRINTER_COLUMNS =
    "SELECT p.id, p.name, p.share_name, p.port, d.name, p.comment, p.location, p.sep_file, "
    "p.processor, p.datatype, p.parameters, p.attributes, p.priority, p.default_priority, "
    "p.start_time, p.until_time, p.status, p.devmode, "
    "(SELECT count(*) FROM jobs j WHERE j.printer_id = p.id) "
    "FROM printers p JOIN drivers d ON d.id = p.driver_id ";

PrinterRow ReadPrinterRow(const Statement& row) {
  PrinterRow printer;
  printer.id = row.Int(0);
  printer.name = row.Text(1);
  printer.shareName = row.Text(2);
  printer.port = row.Text(3);
  printer.driverName = row.Text(4);
  printer.comment = row.Text(5);
  printer.location = row.Text(6);
  printer.sepFile = row.Text(7);
  printer.processor = row.Text(8);
  printer.datatype = row.Text(9);
  printer.parameters = row.Text(10);
  printer.attributes = static_cast<DWORD>(row.Int(11));
  printer.priority = static_cast<DWORD>(row.Int(12));
  printer.defaultPriority = static_cast<DWORD>(row.Int(13));
  printer.startTime = static_cast<DWORD>(row.Int(14));
  printer.untilTime = static_cast<DWORD>(row.Int(15));
  printer.status = static_cast<DWORD>(row.Int(16));
  // A NULL column leaves devMode empty, which Packer::Blob later turns into a null pointer in the
  // answer.
  if (!row.IsNull(17)) printer.devMode = row.Blob(17);
  printer.jobs = static_cast<DWORD>(row.Int(18));
  return printer;
}

// A printer name Windows would accept: not empty, no "\" or ",". Control
// characters are refused too: listings would send them to a terminal as they are.
bool IsValidPrinterName(std::u16string_view name) {
  auto refused = [](char16_t c) { return c < 0x20 || c == 0x7F || c == u'\\' || c == u','; };
  return !name.empty() && name.size() <= MAX_PRINTER_NAME && std::none_of(name.begin(), name.end(), refused);
}

// The printer's access from the caller's defaults; generic rights are mapped
// as the spooler maps them.
DWORD GrantedAccess(const PRINTER_DEFAULTSW* defaults, bool server) {
  // No defaults, or a request of 0, gives plain use of a printer or enumeration on the server.
  // GENERIC_ALL adds the full specific rights while its own bit stays set. Other requests are kept
  // as they are, so a handle opened without PRINTER_ACCESS_USE among its rights is refused by
  // StartDocPrinterW.
  DWORD asked = defaults == nullptr ? 0 : defaults->DesiredAccess;
  if (asked & GENERIC_ALL) asked |= server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  if (asked == 0) asked = server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
  return asked;
}

// Runs in both the measuring and the writing pass of PackAnswer, so the calls on the packer must
// be the same in each: a string packed in one pass alone would shift the offsets after it.
void FillInfo2(Packer& packer, PRINTER_INFO_2W& info, const PrinterRow& printer) {
  info.pServerName = nullptr;
  info.pDevMode = static_cast<LPDEVMODEW>(packer.Blob(printer.devMode));
  info.pPrinterName = packer.String(printer.name);
  info.pShareName = packer.String(printer.shareName);
  info.pPortName = packer.String(printer.port);
  info.pDriverName = packer.String(printer.driverName);
  info.pComment = packer.String(printer.comment);
  info.pLocation = packer.String(printer.location);
  info.pSepFile = packer.String(printer.sepFile);
  info.pPrintProcessor = packer.String(printer.processor);
  info.pDatatype = packer.String(printer.datatype);
  info.pParameters = packer.String(printer.parameters);
  info.pSecurityDescriptor = nullptr;
  info.Attributes = printer.attributes;
  info.Priority = printer.priority;
  info.DefaultPriority = printer.defaultPriority;
  info.StartTime = printer.startTime;
  info.UntilTime = printer.untilTime;
  info.Status = printer.status;
  info.cJobs = printer.jobs;
  info.AveragePPM = 0;
}

// Level 4 carries just the name and attributes, so its answers need far less room than level 2.
void FillInfo4(Packer& packer, PRINTER_INFO_4W& info, const PrinterRow& printer) {
  info.pPrinterName = packer.String(printer.name);
  info.pServerName = nullptr;
  info.Attributes = printer.attributes;
}

// A field of PRINTER_INFO_2W given to SetPrinterW: null leaves it as it is.
void Take(LPWSTR given, std::u16string& field) {
  // A pointer to an empty string is not the same as null: it empties the field. SetInfo2 therefore
  // checks the merged values afterwards, not the given ones.
  if (given != nullptr) field = RequireString(given, ERROR_INVALID_PARAMETER);
}

// A null pointer stores NULL, meaning the printer has no devmode of its own. The caller commits.
void StoreDevMode(const DatabaseLock& db, std::int64_t printerId, const std::vector<BYTE>* devMode) {
  Statement update(db, "UPDATE printers SET devmode = ? WHERE id = ?");
  if (devMode == nullptr) {
    update.BindNull(1);
  } else {
    update.BindBlob(1, devMode->data(), devMode->size());
  }
  update.Bind(2, printerId).Run();
}

// Merges the given strings into a copy of the current row, checks the result as a whole, and
// writes it with one UPDATE. The numbers have no "leave as it is" value: attributes, priorities
// and times are taken from info even when 0, so a caller should start from what GetPrinterW
// returned. Status and the job count in info are ignored.
void SetInfo2(const DatabaseLock& db, const PrinterRow& current, const PRINTER_INFO_2W& info) {
  PrinterRow changed = current;
  Take(info.pPrinterName, changed.name);
  Take(info.pShareName, changed.shareName);
  Take(info.pPortName, changed.port);
  Take(info.pDriverName, changed.driverName);
  Take(info.pComment, changed.comment);
  Take(info.pLocation, changed.location);
  Take(info.pSepFile, changed.sepFile);
  Take(info.pPrintProcessor, changed.processor);
  Take(info.pDatatype, changed.datatype);
  Take(info.pParameters, changed.parameters);
  Require(IsValidPrinterName(changed.name), ERROR_INVALID_PRINTER_NAME);
  std::int64_t other = FindPrinter(db, changed.name);
  // Finding the printer itself is fine: it happens when the name is unchanged or differs only in a
  // way that folds to the same key.
  Require(other == 0 || other == current.id, ERROR_PRINTER_ALREADY_EXISTS);
  Require(!changed.port.empty(), ERROR_INVALID_PARAMETER);
  std::int64_t driverId = FindDriver(db, changed.driverName);
  Require(driverId != 0, ERROR_UNKNOWN_PRINTER_DRIVER);
  // The name that FindProcessor answers is what gets stored below, not the caller's spelling.
  std::optional<std::u16string> processor = FindProcessor(db, changed.processor);
  Require(processor.has_value(), ERROR_UNKNOWN_PRINTPROCESSOR);
  Require(!changed.datatype.empty(), ERROR_INVALID_DATATYPE);
  Statement update(db,
                   "UPDATE printers SET name = ?, name_key = ?, share_name = ?, port = ?, "
                   "driver_id = ?, comment = ?, location = ?, sep_file = ?, processor = ?, "
                   "datatype = ?, parameters = ?, attributes = ?, priority = ?, "
                   "default_priority = ?, start_time = ?, until_time = ? WHERE id = ?");
  update.Bind(1, changed.name).Bind(2, FoldCase(changed.name)).Bind(3, changed.shareName);
  update.Bind(4, changed.port).Bind(5, driverId).Bind(6, changed.comment).Bind(7, changed.location);
  update.Bind(8, changed.sepFile).Bind(9, *processor).Bind(10, changed.datatype);
  // The local attribute is added back whatever the caller passes, so it cannot be cleared this
  // way.
  update.Bind(11, changed.parameters).Bind(12, info.Attributes | PRINTER_ATTRIBUTE_LOCAL);
  update.Bind(13, info.Priority).Bind(14, info.DefaultPriority).Bind(15, info.StartTime);
  update.Bind(16, info.UntilTime).Bind(17, current.id).Run();
  // At level 2 a null devmode keeps the stored one, whereas level 8 in SetPrinterW clears it.
  if (info.pDevMode != nullptr) {
    std::vector<BYTE> devMode = DevModeBytes(info.pDevMode);
    StoreDevMode(db, current.id, &devMode);
  }
}

}  // namespace

// No row means that the printer was removed after its handle was opened, hence
// ERROR_PRINTER_DELETED rather than an invalid handle.
PrinterRow LoadPrinter(const DatabaseLock& db, std::int64_t id) {
  Statement query(db, (std::string(PRINTER_COLUMNS) + "WHERE p.id = ?").c_str());
  query.Bind(1, id);
  Require(query.Step(), ERROR_PRINTER_DELETED);
  return ReadPrinterRow(query);
}

std::vector<PrinterRow> LoadPrinters(const DatabaseLock& db) {
  // Ordering by id gives EnumPrintersW the same sequence from call to call, independent of names
  // and renames.
  Statement query(db, (std::string(PRINTER_COLUMNS) + "ORDER BY p.id").c_str());
  std::vector<PrinterRow> printers;
  while (query.Step()) printers.push_back(ReadPrinterRow(query));
  return printers;
}

// Answers 0 for no match, the same value that marks the server handle in PrinterHandle. Callers
// must test for it before using the id.
std::int64_t FindPrinter(const DatabaseLock& db, std::u16string_view name) {
  Statement query(db, "SELECT id FROM printers WHERE name_key = ?");
  query.Bind(1, FoldCase(name));
  return query.Step() ? query.Int(0) : 0;
}

// Copies the public structure together with the driver's private bytes behind it. The length comes
// from the record itself, so the caller must own dmSize + dmDriverExtra readable bytes: 220 and
// 100 give a copy of 320.
std::vector<BYTE> DevModeBytes(const DEVMODEW* devMode) {
  Require(devMode != nullptr, ERROR_INVALID_PARAMETER);
  WORD size = 0;
  WORD extra = 0;
  // The two sizes are copied out by offset because the pointer need not be aligned for a DEVMODEW.
  std::memcpy(&size, reinterpret_cast<const BYTE*>(devMode) + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, reinterpret_cast<const BYTE*>(devMode) + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  // The record must reach at least to the end of dmFields; older, shorter layouts than the current
  // structure are accepted.
  Require(size >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD), ERROR_INVALID_PARAMETER);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devMode);
  return std::vector<BYTE>(bytes, bytes + size + extra);
}

// A null or empty name opens the spooler itself, with printerId left at 0. The handle is
// registered last, once its printer and access are set, so no other thread can look it up half
// filled. On failure *phPrinter is null.
PXWINAPI BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault) {
  return Guarded(FALSE, [&] {
    Require(phPrinter != nullptr, ERROR_INVALID_PARAMETER);
    *phPrinter = nullptr;
    auto handle = std::make_shared<PrinterHandle>();
    if (pPrinterName != nullptr && *pPrinterName != 0) {
      std::u16string name = RequireString(pPrinterName, ERROR_INVALID_PRINTER_NAME);
      DatabaseLock db;
      handle->printerId = FindPrinter(db, name);
      // A name that matches nothing has to fail here; an id of 0 would otherwise turn the handle
      // into a server handle.
      Require(handle->printerId != 0, ERROR_INVALID_PRINTER_NAME);
    }
    handle->access = GrantedAccess(pDefault, handle->printerId == 0);
    *phPrinter = RegisterHandle(std::move(handle));
    return TRUE;
  });
}

// Closing does not finish a document: a job still open is discarded with its file and row, so
// EndDocPrinter must come first to keep the output. LookupPrinter is used so that server handles
// can be closed too.
PXWINAPI BOOL ClosePrinter(HANDLE hPrinter) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> printer = LookupPrinter(hPrinter);
    {
      // Waits for a call that is still using the job on another thread. The inner scope releases
      // the mutex before the handle is closed.
      std::lock_guard lock(printer->mutex);
      if (printer->job) {
        DiscardJob(*printer->job);
        printer->job.reset();
      }
    }
    return CloseHandle(hPrinter);
  });
}

PXWINAPI BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    Require(Level == 2 || Level == 8, ERROR_INVALID_LEVEL);
    // Loaded into a local so that the database lock is released before packing, and so both
    // packing passes see the same values.
    PrinterRow printer;
    {
      DatabaseLock db;
      Transaction read(db, Transaction::READ);
      printer = LoadPrinter(db, handle->printerId);
    }
    if (Level == 2) {
      PackAnswer(pPrinter, cbBuf, pcbNeeded, sizeof(PRINTER_INFO_2W), [&](Packer& packer, BYTE* fixed) {
        FillInfo2(packer, *reinterpret_cast<PRINTER_INFO_2W*>(fixed), printer);
      });
    } else {
      // Level 8 answers with the devmode alone. A printer without one gives a null pointer, and
      // the size needed is then just the fixed structure.
      PackAnswer(pPrinter, cbBuf, pcbNeeded, sizeof(PRINTER_INFO_8W), [&](Packer& packer, BYTE* fixed) {
        reinterpret_cast<PRINTER_INFO_8W*>(fixed)->pDevMode = static_cast<LPDEVMODEW>(packer.Blob(printer.devMode));
      });
    }
    return TRUE;
  });
}

// The current row is read inside the write transaction, so the merge in SetInfo2 starts from
// values that another writer cannot change before the commit.
PXWINAPI BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    Require(Level == 2 || Level == 8, ERROR_INVALID_LEVEL);
    // Command is where pausing, resuming and purging would be requested; 0, which just sets the
    // given information, is the one value taken.
    Require(Command == 0, ERROR_INVALID_PARAMETER);
    Require(pPrinter != nullptr, ERROR_INVALID_PARAMETER);
    RequireAdminister(*handle);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    PrinterRow current = LoadPrinter(db, handle->printerId);
    if (Level == 2) {
      PRINTER_INFO_2W info;
      // pPrinter is a byte pointer without an alignment promise, so the structure is copied out
      // before its fields are read. The strings it points to still belong to the caller.
      std::memcpy(&info, pPrinter, sizeof info);
      SetInfo2(db, current, info);
    } else {
      PRINTER_INFO_8W info;
      std::memcpy(&info, pPrinter, sizeof info);
      std::vector<BYTE> devMode;
      if (info.pDevMode != nullptr) devMode = DevModeBytes(info.pDevMode);
      // A null devmode at this level removes the stored one.
      StoreDevMode(db, current.id, info.pDevMode != nullptr ? &devMode : nullptr);
    }
    write.Commit();
    return TRUE;
  });
}

// *pcReturned is zeroed first and gets the real count only after packing succeeds, so a call that
// fails for lack of room reports 0 structures along with the size it needs.
PXWINAPI BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                            LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded(FALSE, [&] {
    Require(pcReturned != nullptr, ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    Require(Level == 2 || Level == 4, ERROR_INVALID_LEVEL);
    Require(Name == nullptr || *Name == 0, ERROR_INVALID_NAME);
    std::vector<PrinterRow> printers;
    // Without the local flag the list stays empty and the call succeeds with 0 bytes needed.
    if (Flags & PRINTER_ENUM_LOCAL) {
      DatabaseLock db;
      Transaction read(db, Transaction::READ);
      printers = LoadPrinters(db);
    }
    // The fixed part is an array of these structures and the strings follow all of them: three
    // printers at level 2 put the first string behind 3 * sizeof(PRINTER_INFO_2W).
    std::size_t each = Level == 2 ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_4W);
    PackAnswer(pPrinterEnum, cbBuf, pcbNeeded, each * printers.size(), [&](Packer& packer, BYTE* fixed) {
      for (std::size_t i = 0; i < printers.size(); ++i) {
        if (Level == 2) {
          FillInfo2(packer, reinterpret_cast<PRINTER_INFO_2W*>(fixed)[i], printers[i]);
        } else {
          FillInfo4(packer, reinterpret_cast<PRINTER_INFO_4W*>(fixed)[i], printers[i]);
        }
      }
    });
    *pcReturned = static_cast<DWORD>(printers.size());
    return TRUE;
  });
}

// Arguments are checked and the devmode copied before the database is locked. The name check, the
// driver's installation and the new row then share one write transaction, so no other writer can
// take the name in between.
PXWINAPI BOOL PxAddPrinter(LPCWSTR name, LPCWSTR driverName, LPCWSTR modelFile, LPCWSTR port,
                           LPCWSTR processor, const DEVMODEW* devMode) {
  return Guarded(FALSE, [&] {
    std::u16string printerName = RequireString(name, ERROR_INVALID_PRINTER_NAME);
    Require(IsValidPrinterName(printerName), ERROR_INVALID_PRINTER_NAME);
    std::u16string driver = RequireString(driverName, ERROR_INVALID_PARAMETER);
    Require(!driver.empty() && driver.size() <= MAX_PRINTER_NAME, ERROR_INVALID_PARAMETER);
    Require(modelFile != nullptr, ERROR_INVALID_PARAMETER);
    // A null port or processor selects the default, while an empty port is an error.
    std::u16string portName = port == nullptr ? u"FILE:" : RequireString(port, ERROR_INVALID_PARAMETER);
    Require(!portName.empty(), ERROR_INVALID_PARAMETER);
    std::u16string processorName =
        processor == nullptr ? u"winprint" : RequireString(processor, ERROR_INVALID_PARAMETER);
    std::vector<BYTE> record;
    if (devMode != nullptr) record = DevModeBytes(devMode);

    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    Require(FindPrinter(db, printerName) == 0, ERROR_PRINTER_ALREADY_EXISTS);
    // Stores the processor under its installed name, as SetInfo2 does.
    std::optional<std::u16string> installed = FindProcessor(db, processorName);
    Require(installed.has_value(), ERROR_UNKNOWN_PRINTPROCESSOR);
    std::int64_t driverId = InstallDriver(db, driver, modelFile);
    Statement insert(db,
                     "INSERT INTO printers(name, name_key, driver_id, port, processor, devmode) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    insert.Bind(1, printerName).Bind(2, FoldCase(printerName)).Bind(3, driverId);
    insert.Bind(4, portName).Bind(5, *installed);
    // Tests the caller's pointer, as StoreDevMode does, so that a printer added without a devmode
    // gets NULL rather than an empty blob.
    if (devMode != nullptr) {
      insert.BindBlob(6, record.data(), record.size());
    } else {
      insert.BindNull(6);
    }
    insert.Run();
    write.Commit();
    return TRUE;
  });
}

// Handles that are open on the printer keep its id and are not closed; calls through them, such as
// GetPrinterW, report ERROR_PRINTER_DELETED when the row is not found.
PXWINAPI BOOL PxDeletePrinter(LPCWSTR name) {
  return Guarded(FALSE, [&] {
    std::u16string printerName = RequireString(name, ERROR_INVALID_PRINTER_NAME);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    std::int64_t id = FindPrinter(db, printerName);
    Require(id != 0, ERROR_INVALID_PRINTER_NAME);
    Statement remove(db, "DELETE FROM printers WHERE id = ?");
    remove.Bind(1, id).Run();
    write.Commit();
    return TRUE;
  });
}
