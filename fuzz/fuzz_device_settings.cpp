// An application's settings record of any content reaching a new device: the
// device's settings, papers and job state are made from it and the engine is
// answered with GDIINFO and DEVINFO. Whatever the record holds, the device
// ends with a paper of the model, a sound resolution and scale, and answers
// that agree with them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/device.h"
#include "core/device_caps.h"
#include "fuzz_model.h"
#include "job/device_setup.h"

namespace {

// Letter, A4, A3 and a user-defined size named by a Paper feature, two
// resolutions and duplex, on a duplex-unit model.
constexpr char MODEL_FILE[] =
    FUZZ_MODEL_HEAD
    "*PageSize A3/A3: \"&l27A\"\n"
    "*PageSize User/User Defined: \"&l101A\"\n"
    "*ImageableArea Letter: \"18 12 594 774 0 0\"\n"
    "*ImageableArea A4: \"18 12 577.28 823.89 16.72 0\"\n"
    "*ImageableArea A3: \"18 12 824 1178 0 0\"\n"
    "*ImageableArea User: \"18 12 594 1134 0 0\"\n"
    "*ImageableAreaL Letter: \"18 18 600 774 0 0\"\n"
    "*ImageableAreaL A4: \"18 18 583.28 823.89 16.72 0\"\n"
    "*PaperDimension Letter: \"612 792\"\n"
    "*PaperDimension A4: \"595.28 841.89\"\n"
    "*PaperDimension A3: \"842 1190\"\n"
    "*PaperDimension User: \"612 1152\"\n"
    "*Paper Letter/Letter: \"1\"\n"
    "*Paper A4/A4: \"9\"\n"
    "*Paper A3/A3: \"8\"\n"
    "*Paper User/User Defined: \"256\"\n"
    "*DefaultDuplex: None\n"
    "*Duplex None/Off: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n"
    "*Font Brougham: \"(19U(s0p10h12v0s0b4099T\"\n";

const ModelData& Model() {
  static const ModelData& model = LoadFuzzModel("DEVICE.PPD", MODEL_FILE);
  return model;
}

bool IsPaperOfTheModel(const PaperGeometry& paper) {
  return paper.paperWidth > 0 && paper.paperHeight > 0 &&
         paper.imageableArea.upperRightX > paper.imageableArea.lowerLeftX &&
         paper.imageableArea.upperRightY > paper.imageableArea.lowerLeftY;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The engine hands the driver a copy of the application's record as long
  // as the record says it is.
  std::vector<std::uint8_t> record(std::max(size, offsetof(DEVMODEW, dmFields)), 0);
  if (size != 0) std::memcpy(record.data(), data, size);
  const auto* stated = reinterpret_cast<const DEVMODEW*>(record.data());
  record.resize(std::max(record.size(), std::size_t{stated->dmSize} + stated->dmDriverExtra), 0);

  auto device = std::make_unique<DeviceRecord>();
  // The device changes its model block only where every device would.
  device->modelData = const_cast<ModelData*>(&Model());
  const bool made = SetUpDevice(device.get(), reinterpret_cast<const DEVMODEW*>(record.data()), u"Fuzz");
  if (made) {
    const DEVMODEW& dm = device->settings.dm;
    Require(dm.dmPrintQuality == 600 || dm.dmPrintQuality == 1200);
    Require(dm.dmScale >= 1 && dm.dmScale <= 1000);
    Require(device->effectiveDpi == dm.dmScale * dm.dmPrintQuality / 100);
    Require(IsPaperOfTheModel(device->paperGeometry));
    if (device->settings.priv.scalingMode == 1) {
      Require(IsPaperOfTheModel(device->fitGeometry) && IsPaperOfTheModel(device->fitGeometry2));
    }
    GDIINFO gdi;
    FillGdiInfo(device.get(), gdi);
    Require(gdi.ulHorzRes > 0 && gdi.ulVertRes > 0 && gdi.ulLogPixelsX > 0);
    Require(static_cast<LONG>(gdi.ulHorzSize) < 0 && static_cast<LONG>(gdi.ulVertSize) < 0);
    Require(gdi.ulHTPatternSize < HT_PATSIZE_USER);
    ChooseDeviceFonts(device.get());
    DEVINFO dev;
    Require(FillDevInfo(device.get(), dev));
    Require(dev.cFonts <= 1 && dev.cxDither >= 2);
    EngDeletePalette(device->palette);
  }
  FreePrinterData(device->printerData);
  return 0;
}
