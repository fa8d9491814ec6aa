// Jobs: a document's bytes on their way to its output file.
#include "pxwin/spooler.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "kernel/file_errors.h"
#include "kernel/file_time.h"
#include "kernel/known_folders.h"
#include "kernel/paths.h"
#include "pxwin/kernel.h"
#include "spooler/catalog.h"
#include "spooler/pack.h"
#include "spooler/printer_handle.h"
#include "spooler/wide.h"

namespace {

// A job started without an output file is written here, under a name made from its row id. The
// text is a Windows path, so it goes through HostPath before any file system call.
constexpr char16_t SPOOL_DIRECTORY[] = u"C:\\Windows\\System32\\spool\\PRINTERS";

// The WritePrinter fault hook.
struct WriteFault {
  // One hook serves the whole process, so writes through different printer handles draw on the
  // same byte budget, and the mutex keeps their counts consistent.
  std::mutex mutex;
  DWORD kind = PX_WRITE_NORMAL;
  // Bytes that may still pass before the fault trips; meaningful only while kind is not
  // PX_WRITE_NORMAL.
  std::uint64_t remaining = 0;
  // Once set, it holds until PxSetWritePrinterFault arms the hook again, so even a small later
  // write gets nothing through.
  bool tripped = false;
};
WriteFault g_fault;

struct WriteObserver {
  // Guards the function and its context as a pair, so a write cannot call a new observer with the
  // old context.
  std::mutex mutex;
  PX_WRITE_OBSERVER observer = nullptr;
  void* context = nullptr;
};

WriteObserver g_observer;

// The observer runs with the mutex held. It must therefore not call PxSetWritePrinterObserver or
// write through WritePrinter, which would lock the same mutex again. In return, once a replacement
// has been set, the previous observer is no longer running.
void ReportWrite(HANDLE printer, const BYTE* bytes, DWORD count) {
  std::lock_guard lock(g_observer.mutex);
  if (g_observer.observer != nullptr && count != 0) g_observer.observer(g_observer.context, printer, bytes, count);
}

// How many of `wanted` bytes the hook lets through; `fail` when the call must fail.
DWORD AllowedBytes(DWORD wanted, bool& fail) {
  std::lock_guard lock(g_fault.mutex);
  fail = false;
  if (g_fault.kind == PX_WRITE_NORMAL) return wanted;
  // With remaining at 10, a write of 6 passes and leaves 4. A second write of 6 trips the hook:
  // PX_WRITE_FAIL lets none of it through, while another faulty kind lets 4 bytes through and 0
  // from then on. A write that exactly uses up the budget still passes.
  if (!g_fault.tripped && g_fault.remaining >= wanted) {
    g_fault.remaining -= wanted;
    return wanted;
  }
  DWORD allowed = g_fault.tripped ? 0 : static_cast<DWORD>(g_fault.remaining);
  g_fault.tripped = true;
  g_fault.remaining = 0;
  fail = g_fault.kind == PX_WRITE_FAIL;
  return fail ? 0 : allowed;
}

std::string HostPath(std::u16string_view path) {
  // HostPathFromWindows takes a NUL-terminated pointer, which a string view does not guarantee,
  // hence the copy.
  std::u16string text(path);
  std::optional<std::string> host = HostPathFromWindows(text.c_str());
  Require(host.has_value(), GetLastError());
  return *host;
}

std::u16string ComputerName() {
  char16_t name[64] = {};
  DWORD size = 64;
  return GetComputerNameW(name, &size) ? std::u16string(name) : std::u16string(u"LOCALHOST");
}

std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The UTC calendar time of milliseconds since 1970.
SYSTEMTIME UtcTime(std::int64_t milliseconds) {
  SYSTEMTIME time{};
  // Splits the count into whole seconds and the rest in nanoseconds: 1500 becomes 1 and 500000000.
  const FILETIME stamp = FileTimeFromUnix(milliseconds / 1000, milliseconds % 1000 * 1000000);
  FileTimeToSystemTime(&stamp, &time);
  return time;
}

// The job being spooled through the handle; ERROR_SPL_NO_STARTDOC without one.
// The caller holds the handle's mutex.
SpoolingJob& CurrentJob(PrinterHandle& handle) {
  Require(handle.job != nullptr, ERROR_SPL_NO_STARTDOC);
  return *handle.job;
}

// Takes its own database lock and transaction, so StartDocPrinterW reaches it only after closing
// the scope that holds its lock.
void DeleteJobRow(DWORD id) {
  DatabaseLock db;
  Transaction write(db, Transaction::WRITE);
  Statement remove(db, "DELETE FROM jobs WHERE id = ?");
  remove.Bind(1, id).Run();
  write.Commit();
}

}  // namespace

void DiscardJobFile(SpoolingJob& job) noexcept { DiscardOutputFile(job.output); }

// The file goes first, so a database error cannot keep the bytes around. The error is swallowed
// because an exception leaving a noexcept function would end the process.
void DiscardJob(SpoolingJob& job) noexcept {
  DiscardJobFile(job);
  try {
    DeleteJobRow(job.id);
  } catch (...) {
    // The row of a cancelled job is only bookkeeping; the bytes are gone either way.
  }
}

// Returns the job's id, or 0 on failure. The job is recorded in the database first, then its file
// is opened, and only then is it attached to the handle, so a failure on the way leaves the handle
// without a job.
PXWINAPI DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  return Guarded(DWORD{0}, [&]() -> DWORD {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    Require(Level == 1, ERROR_INVALID_LEVEL);
    Require(pDocInfo != nullptr, ERROR_INVALID_PARAMETER);
    Require((handle->access & PRINTER_ACCESS_USE) != 0, ERROR_ACCESS_DENIED);
    DOC_INFO_1W info;
    // The caller passes plain bytes that need not be aligned for the structure, so it is copied
    // rather than read in place.
    std::memcpy(&info, pDocInfo, sizeof info);
    std::u16string document = info.pDocName == nullptr ? u"" : RequireString(info.pDocName, ERROR_INVALID_PARAMETER);
    std::u16string datatype = info.pDatatype == nullptr ? u"RAW" : RequireString(info.pDatatype, ERROR_INVALID_DATATYPE);
    Require(EqualsNoCase(datatype, u"RAW"), ERROR_INVALID_DATATYPE);
    std::optional<std::u16string> output;
    // An empty output name counts as none and selects the spool directory.
    if (info.pOutputFile != nullptr && *info.pOutputFile != 0) {
      output = RequireString(info.pOutputFile, ERROR_INVALID_NAME);
    }

    std::lock_guard lock(handle->mutex);
    // A handle spools one job at a time; the previous one must be ended or aborted first. The
    // mutex stays held to the end of the call, so no second start can slip in while the file is
    // being opened.
    Require(handle->job == nullptr, ERROR_INVALID_PRINTER_STATE);
    auto job = std::make_unique<SpoolingJob>();
    std::string path;
    {
      DatabaseLock db;
      Transaction write(db, Transaction::WRITE);
      Statement printer(db, "SELECT 1 FROM printers WHERE id = ?");
      printer.Bind(1, handle->printerId);
      Require(printer.Step(), ERROR_PRINTER_DELETED);
      // The row starts with an empty output_file because the default file name needs the id that
      // this insert produces. The update below fills it in within the same transaction.
      Statement insert(db,
                       "INSERT INTO jobs(printer_id, document, datatype, output_file, machine, user, submitted, "
                       "status, owner_pid) VALUES (?, ?, 'RAW', '', ?, ?, ?, ?, ?)");
      insert.Bind(1, handle->printerId).Bind(2, document).Bind(3, ComputerName()).Bind(4, UserName());
      insert.Bind(5, NowMilliseconds()).Bind(6, JOB_STATUS_SPOOLING).Bind(7, getpid()).Run();
      job->id = static_cast<DWORD>(LastInsertId(db));
      if (!output) {
        std::string folder = HostPath(SPOOL_DIRECTORY);
        std::error_code ignored;  // a folder that cannot be made shows up when the file is opened
        std::filesystem::create_directories(folder, ignored);
        char name[32];
        // Id 7 gives "\00007.SPL". Larger ids simply grow past five digits, and the ten digits of
        // the largest DWORD still fit the buffer.
        std::snprintf(name, sizeof name, "\\%05u.SPL", job->id);
        output = std::u16string(SPOOL_DIRECTORY) + std::u16string(name, name + std::strlen(name));
      }
      path = HostPath(*output);
      Statement update(db, "UPDATE jobs SET output_file = ? WHERE id = ?");
      update.Bind(1, *output).Bind(2, job->id).Run();
      write.Commit();
    }
    // Opened without the database lock: opening a FIFO waits for its reader.
    if (const DWORD opened = OpenOutputFile(path, job->output); opened != ERROR_SUCCESS) {
      // The row is already committed at this point, so it has to be removed explicitly along with
      // whatever the open left behind.
      DiscardJob(*job);
      throw ApiError{opened};
    }
    // Read before the move, which leaves job null.
    DWORD id = job->id;
    handle->job = std::move(job);
    return id;
  });
}

// Pages have no start record; the call just checks that a document is open. Counting happens in
// EndPagePrinter.
PXWINAPI BOOL StartPagePrinter(HANDLE hPrinter) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    std::lock_guard lock(handle->mutex);
    CurrentJob(*handle);
    return TRUE;
  });
}

PXWINAPI BOOL EndPagePrinter(HANDLE hPrinter) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    std::lock_guard lock(handle->mutex);
    SpoolingJob& job = CurrentJob(*handle);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    // Adds in the database rather than in the handle, which is where GetJobW reads TotalPages
    // from.
    Statement update(db, "UPDATE jobs SET pages = pages + 1 WHERE id = ?");
    update.Bind(1, job.id).Run();
    write.Commit();
    return TRUE;
  });
}

// The bytes pass the fault hook, then go to the job's file, and are then shown to the observer. A
// write cut short by the hook still returns TRUE, with the smaller count in *pcWritten, so callers
// have to compare the counts. On an error the count stays 0.
PXWINAPI BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    Require(pcWritten != nullptr, ERROR_INVALID_PARAMETER);
    *pcWritten = 0;
    std::lock_guard lock(handle->mutex);
    SpoolingJob& job = CurrentJob(*handle);
    Require(pBuf != nullptr || cbBuf == 0, ERROR_INVALID_PARAMETER);
    bool fail = false;
    DWORD allowed = AllowedBytes(cbBuf, fail);
    Require(!fail, ERROR_WRITE_FAULT);
    const BYTE* data = static_cast<const BYTE*>(pBuf);
    if (const DWORD error = WriteOutputFile(job.output, data, allowed); error != ERROR_SUCCESS) throw ApiError{error};
    *pcWritten = allowed;
    // Reports what was accepted, not what was asked for, and comes after the write so that failed
    // bytes are not reported.
    ReportWrite(hPrinter, data, allowed);
    return TRUE;
  });
}

PXWINAPI BOOL EndDocPrinter(HANDLE hPrinter) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    std::lock_guard lock(handle->mutex);
    SpoolingJob& job = CurrentJob(*handle);
    // The job leaves the handle before the commit, so the handle can start another document
    // whether or not this one succeeds. The reference above stays valid because ending owns the
    // object until the call returns.
    std::unique_ptr<SpoolingJob> ending = std::move(handle->job);
    if (const DWORD code = CommitOutputFile(job.output); code != ERROR_SUCCESS) {
      DiscardJob(job);
      throw ApiError{code};
    }
    DeleteJobRow(job.id);
    return TRUE;
  });
}

PXWINAPI BOOL AbortPrinter(HANDLE hPrinter) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    std::lock_guard lock(handle->mutex);
    DiscardJob(CurrentJob(*handle));
    // Safe to reach unconditionally after the discard, since DiscardJob does not throw; the handle
    // is then ready for a new document.
    handle->job.reset();
    return TRUE;
  });
}

PXWINAPI BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    Require(Level == 1, ERROR_INVALID_LEVEL);
    std::u16string printer, machine, user, document, datatype;
    DWORD status = 0, pages = 0, position = 0;
    std::int64_t submitted = 0;
    {
      DatabaseLock db;
      // The position counts this printer's jobs with an id up to this one: with ids 3, 5 and 9,
      // job 5 is at position 2. Matching the printer as well means that another printer's job id
      // is refused as an invalid parameter.
      Statement query(db,
                      "SELECT p.name, j.machine, j.user, j.document, j.datatype, j.status, j.pages, j.submitted, "
                      "(SELECT count(*) FROM jobs k WHERE k.printer_id = j.printer_id AND k.id <= j.id) "
                      "FROM jobs j JOIN printers p ON p.id = j.printer_id WHERE j.id = ? AND j.printer_id = ?");
      query.Bind(1, JobId).Bind(2, handle->printerId);
      Require(query.Step(), ERROR_INVALID_PARAMETER);
      printer = query.Text(0);
      machine = query.Text(1);
      user = query.Text(2);
      document = query.Text(3);
      datatype = query.Text(4);
      status = static_cast<DWORD>(query.Int(5));
      pages = static_cast<DWORD>(query.Int(6));
      submitted = query.Int(7);
      position = static_cast<DWORD>(query.Int(8));
    }
    // PackAnswer may run this function twice, so it works from the copied values, after the
    // database lock has been released.
    PackAnswer(pJob, cbBuf, pcbNeeded, sizeof(JOB_INFO_1W), [&](Packer& packer, BYTE* fixed) {
      auto& info = *reinterpret_cast<JOB_INFO_1W*>(fixed);
      info.JobId = JobId;
      info.pPrinterName = packer.String(printer);
      info.pMachineName = packer.String(machine);
      info.pUserName = packer.String(user);
      info.pDocument = packer.String(document);
      info.pDatatype = packer.String(datatype);
      info.pStatus = nullptr;
      info.Status = status;
      info.Priority = DEF_PRIORITY;
      info.Position = position;
      info.TotalPages = pages;
      info.PagesPrinted = 0;
      info.Submitted = UtcTime(submitted);
    });
    return TRUE;
  });
}

// Arms the hook afresh: the budget is replaced, not added to, and an earlier trip is forgotten.
// Passing PX_WRITE_NORMAL turns it off whatever afterBytes says.
PXWINAPI void PxSetWritePrinterFault(DWORD kind, DWORD afterBytes) {
  std::lock_guard lock(g_fault.mutex);
  g_fault.kind = kind;
  g_fault.remaining = afterBytes;
  g_fault.tripped = false;
}

// A null observer switches reporting off.
PXWINAPI void PxSetWritePrinterObserver(PX_WRITE_OBSERVER observer, void* context) {
  std::lock_guard lock(g_observer.mutex);
  g_observer.observer = observer;
  g_observer.context = context;
}
