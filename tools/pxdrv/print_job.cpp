#include "print_job.h"

#include <system_error>
#include <vector>

#include "commands.h"
#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "host/import.h"
#include "host/page_loop.h"
#include "host/processor/job_ticket.h"
#include "host/processor/print_processor.h"
#include "pxwin/kernel.h"

namespace {

// The device for the job and the processor's reading of its ticket. The
// graphics library merges the job's record and derives the ticket with the
// same function the property sheets call when they close with OK, so a
// choice takes effect the same way from here, the sheets and CUPS. When the
// processor makes the copies itself, the device is made again for one copy,
// so that the printer does not copy the copies.
JobTicket EnableJobDevice(const GraphicsDriver& driver, const OpenedPrinter& printer, SettingsRecord settings,
                          std::optional<EnabledDevice>& device) {
  device.emplace(driver, printer.Handle(), printer.Name().c_str(), &settings.dm);
  const JobTicket ticket = ReadJobTicket(device->Query().settings);
  if (ticket.copies > 1 && settings.dm.dmCopies != 1) {
    settings.dm.dmCopies = 1;
    device.reset();
    device.emplace(driver, printer.Handle(), printer.Name().c_str(), &settings.dm);
  }
  return ticket;
}

}  // namespace

PrintResult PrintJob(const OpenedPrinter& printer, SettingsRecord& settings, const PrintRequest& request) {
  const PageSelection selection = PageSelection::Parse(request.pages);
  std::error_code error;
  if (std::filesystem::is_directory(request.output, error)) {
    throw CommandError(request.output.string() + " is a folder, not a file");
  }
  GraphicsDriver driver;
  std::optional<EnabledDevice> device;
  const JobTicket ticket = EnableJobDevice(driver, printer, settings, device);
  const PageGeometry geometry = GeometryOf(device->GdiInfo());
  Document document = ImportDocument(request.input, geometry, selection);
  if (request.title) document.title = *request.title;
  if (request.warning) {
    for (const std::string& warning : document.warnings) request.warning(warning);
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const ProcessedJob job = ProcessJob(document, ticket, geometry, now);
  PrintDocument(driver, *device, printer.Handle(), job.sheets, job.order, request.output.u16string(),
                [&](size_t sheet, size_t sheets) {
                  if (job.fronts != 0 && sheet == job.fronts + 1 && request.frontsDone) request.frontsDone(job.fronts);
                  if (request.sheetStarts) request.sheetStarts(sheet, sheets);
                });
  PrintResult result;
  result.sheets = job.order.size();
  const short copies = device->Query().settings.dm.dmCopies;
  result.printerCopies = copies > 1 ? static_cast<std::size_t>(copies) : 1;
  // The printer has the job with its PIN; the record the job leaves behind does not.
  settings.priv.holdPin = NO_HOLD_PIN;
  return result;
}
