// PDF files on arbitrary bytes, through MuPDF and the whole print path: the
// importer must give pages or refuse the file with an ImportError, and the
// pages must print or fail with a HostError, as when the engine cannot
// rasterise a path that reaches millions of pixels off the page. Each run is
// kept short: the first two pages, at the default model's lowest resolution.
#include <cstdint>
#include <fstream>
#include <memory>

#include "fuzz_workspace.h"
#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "host/host_error.h"
#include "host/import_pdf.h"
#include "host/page_loop.h"
#include "host/printers.h"
#include "modeldesc/load.h"
#include "settings/defaults.h"

namespace {

constexpr const char* MODEL_FILE = PXDRV_SOURCE_DIR "/models/BITTERN.PPD";
constexpr short RESOLUTION = 300;

// The printer, its device and the driver, made once for every input.
struct Printing {
  const std::filesystem::path& workspace = FuzzWorkspace();  // the state the printer is installed in
  TemporaryPrinter printer{std::filesystem::path(MODEL_FILE).u16string()};
  OpenedPrinter opened{printer.Name()};
  GraphicsDriver driver;
  std::unique_ptr<EnabledDevice> device;

  Printing() {
    std::unique_ptr<ModelData, decltype(&FreeModelData)> model(
        LoadModelData(std::filesystem::path(MODEL_FILE).u16string().c_str(), MODEL_LOAD_GRAPHICS), FreeModelData);
    SettingsRecord settings;
    MakeDefaultSettings(&settings, opened.Name().c_str(), model.get(), false);
    settings.dm.dmPrintQuality = settings.dm.dmYResolution = RESOLUTION;
    settings.dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    device = std::make_unique<EnabledDevice>(driver, opened.Handle(), opened.Name().c_str(), &settings.dm);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Printing printing;
  const std::filesystem::path input = printing.workspace / "input.pdf";
  std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    const Document document = ImportPdf(input, GeometryOf(printing.device->GdiInfo()), PageSelection::Parse("1-2"));
    PrintDocument(printing.driver, *printing.device, printing.opened.Handle(), document,
                  (printing.workspace / "output.prn").u16string(), {});
  } catch (const ImportError&) {
  } catch (const HostError&) {
  }
  return 0;
}
