// Printer handles: what OpenPrinterW hands out. A handle names a printer (or,
// opened without a name, the spooler itself), the access it was opened with,
// and the job it is spooling, if any.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/handles.h"
#include "kernel/output_files.h"
#include "pxwin/types.h"

// A job being written through a handle (jobs.cpp).
struct SpoolingJob {
  DWORD id = 0;
  OutputFile output;  // complete under its name at EndDocPrinter
};

struct PrinterHandle : KernelObject {
  std::int64_t printerId = 0;  // 0: the spooler (server) handle
  DWORD access = 0;
  std::mutex mutex;  // guards job
  std::unique_ptr<SpoolingJob> job;
  ~PrinterHandle() override;
};

// The handle's object; throws ApiError(ERROR_INVALID_HANDLE) for anything else.
std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE handle);
// The same for a handle that names a printer (not the server handle).
std::shared_ptr<PrinterHandle> LookupPrinterOnly(HANDLE handle);
// Throws ApiError(ERROR_ACCESS_DENIED) unless the handle may change its printer
// (or, for the server handle, the spooler's forms).
void RequireAdminister(const PrinterHandle& handle);

// Discards a job that will not be completed: its temporary file and its row
// (jobs.cpp). Never throws.
void DiscardJob(SpoolingJob& job) noexcept;
// Only the job's file: what a handle that was never closed can still do when
// it is destroyed, possibly as the process ends.
void DiscardJobFile(SpoolingJob& job) noexcept;
