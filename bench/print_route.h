// One way through the print path for the benchmarks that compare routes: a
// temporary printer of a model, a device on it (its settings as the model's
// defaults make them, adjusted), and a document printed to a file.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "host/page_loop.h"
#include "host/printers.h"

struct PrintRoute {
  PrintRoute(const std::filesystem::path& model, std::filesystem::path outputFile,
             const std::function<void(SettingsRecord&)>& adjust = {})
      : printer(model.u16string()), opened(printer.Name()), output(std::move(outputFile)) {
    device = std::make_unique<EnabledDevice>(driver, opened.Handle(), opened.Name().c_str(), nullptr);
    if (adjust) {
      SettingsRecord settings = device->Query().settings;
      adjust(settings);
      device = std::make_unique<EnabledDevice>(driver, opened.Handle(), opened.Name().c_str(), &settings.dm);
    }
  }
  // The document printed; answers the stream's size.
  std::uintmax_t Print() {
    PrintDocument(driver, *device, opened.Handle(), document, output.u16string(), {});
    return std::filesystem::file_size(output);
  }
  PageGeometry Geometry() const { return GeometryOf(device->GdiInfo()); }

  TemporaryPrinter printer;
  OpenedPrinter opened;
  GraphicsDriver driver;
  std::unique_ptr<EnabledDevice> device;
  Document document;  // the caller imports it for the device's geometry
  std::filesystem::path output;
};
