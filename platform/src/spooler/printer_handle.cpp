/*
 * Turns raw handle values into printer objects or throws. The shared_ptr handed back keeps the
 * object alive through a call even if another thread closes the handle meanwhile.
 */
#include "spooler/printer_handle.h"

#include "pxwin/spooler.h"
#include "spooler/wide.h"

PrinterHandle::~PrinterHandle() {
  if (job) DiscardJobFile(*job);
}

std::shared_ptr<PrinterHandle> LookupPrinter(HANDLE handle) {
  std::shared_ptr<PrinterHandle> printer = std::dynamic_pointer_cast<PrinterHandle>(LookupObject(handle));
  Require(printer != nullptr, ERROR_INVALID_HANDLE);
  return printer;
}

std::shared_ptr<PrinterHandle> LookupPrinterOnly(HANDLE handle) {
  std::shared_ptr<PrinterHandle> printer = LookupPrinter(handle);
  Require(printer->printerId != 0, ERROR_INVALID_HANDLE);
  return printer;
}

void RequireAdminister(const PrinterHandle& handle) {
  // Server and printer administer rights are separate constants, so the handle's kind picks which
  // to test.
  DWORD needed = handle.printerId == 0 ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER;
  Require((handle.access & needed) != 0, ERROR_ACCESS_DENIED);
}
