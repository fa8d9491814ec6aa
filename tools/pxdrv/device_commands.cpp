// pxdrv device info: what the graphics library answers when the engine
// enables a device for a printer with the application's settings.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"
#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "host/host_error.h"
#include "host/printers.h"
#include "host/temporary_state.h"
#include "host/text_convert.h"
#include "modeldesc/load.h"
#include "pxwin/kernel.h"
#include "settings/defaults.h"
#include "settings/field_table.h"
#include "application_settings.h"
#include "output.h"
#include "settings_values.h"

namespace {

using json = nlohmann::ordered_json;

// CLI11 writes into these while it parses; an empty optional means the option was not on the
// command line. DeviceInfo needs exactly one of printer and model, and reads state only for an
// installed printer.
struct DeviceInfoOptions {
  std::optional<std::string> printer;
  std::optional<std::string> model;
  std::optional<std::string> state;
  std::vector<std::string> assignments;
};

// Stops at the first zero or at capacity, whichever comes first, so a fixed array filled to its
// last character is read no further: "A4" in an array of 64 gives two characters, and a full array
// without a terminator gives all of its own.
std::string Narrow(const CHAR* text, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && text[length] != 0) ++length;
  return std::string(text, length);
}

// ---- the answers as JSON -------------------------------------------------------------

json ChromaJson(const CIECHROMA& chroma) { return {{"x", chroma.x}, {"y", chroma.y}, {"Y", chroma.Y}}; }

json ColorInfoJson(const COLORINFO& info) {
  return {{"Red", ChromaJson(info.Red)},
          {"Green", ChromaJson(info.Green)},
          {"Blue", ChromaJson(info.Blue)},
          {"Cyan", ChromaJson(info.Cyan)},
          {"Magenta", ChromaJson(info.Magenta)},
          {"Yellow", ChromaJson(info.Yellow)},
          {"AlignmentWhite", ChromaJson(info.AlignmentWhite)},
          {"RedGamma", info.RedGamma},
          {"GreenGamma", info.GreenGamma},
          {"BlueGamma", info.BlueGamma},
          {"MagentaInCyanDye", info.MagentaInCyanDye},
          {"YellowInCyanDye", info.YellowInCyanDye},
          {"CyanInMagentaDye", info.CyanInMagentaDye},
          {"YellowInMagentaDye", info.YellowInMagentaDye},
          {"CyanInYellowDye", info.CyanInYellowDye},
          {"MagentaInYellowDye", info.MagentaInYellowDye}};
}

// The two size fields are unsigned in the structure, so the casts are what let a negative size
// print as one: a stored 4294757296 comes out as -210000, a width of 210 mm in micrometres. The
// other numbers are passed on as they are stored.
json GdiInfoJson(const GDIINFO& info) {
  return {{"ulVersion", info.ulVersion},
          {"ulTechnology", info.ulTechnology},
          // Negative: micrometres.
          {"ulHorzSize", static_cast<LONG>(info.ulHorzSize)},
          {"ulVertSize", static_cast<LONG>(info.ulVertSize)},
          {"ulHorzRes", info.ulHorzRes},
          {"ulVertRes", info.ulVertRes},
          {"cBitsPixel", info.cBitsPixel},
          {"cPlanes", info.cPlanes},
          {"ulNumColors", info.ulNumColors},
          {"flRaster", info.flRaster},
          {"ulLogPixelsX", info.ulLogPixelsX},
          {"ulLogPixelsY", info.ulLogPixelsY},
          {"flTextCaps", info.flTextCaps},
          {"ulAspectX", info.ulAspectX},
          {"ulAspectY", info.ulAspectY},
          {"ulAspectXY", info.ulAspectXY},
          {"xStyleStep", info.xStyleStep},
          {"yStyleStep", info.yStyleStep},
          {"denStyleStep", info.denStyleStep},
          {"ptlPhysOffset", {{"x", info.ptlPhysOffset.x}, {"y", info.ptlPhysOffset.y}}},
          {"szlPhysSize", {{"cx", info.szlPhysSize.cx}, {"cy", info.szlPhysSize.cy}}},
          {"ulNumPalReg", info.ulNumPalReg},
          {"ciDevice", ColorInfoJson(info.ciDevice)},
          {"ulDevicePelsDPI", info.ulDevicePelsDPI},
          {"ulPrimaryOrder", info.ulPrimaryOrder},
          {"ulHTPatternSize", info.ulHTPatternSize},
          {"ulHTOutputFormat", info.ulHTOutputFormat},
          {"flHTFlags", info.flHTFlags},
          {"ulPanningHorzRes", info.ulPanningHorzRes},
          {"ulPanningVertRes", info.ulPanningVertRes}};
}

// The face name is a fixed wide array, so its conversion is bounded by LF_FACESIZE and does not
// count on a terminator.
json FontJson(const LOGFONTW& font) {
  return {{"lfHeight", font.lfHeight},
          {"lfWeight", font.lfWeight},
          {"lfCharSet", font.lfCharSet},
          {"lfPitchAndFamily", font.lfPitchAndFamily},
          {"lfFaceName", Utf8FromWide(font.lfFaceName, LF_FACESIZE)}};
}

// Turns the palette handle, which would mean nothing to a reader of the JSON, into the colours
// behind it.
json PaletteJson(HPALETTE palette) {
  PX_PALETTE_INFO info{};
  // A palette that cannot be queried becomes JSON null, so the "palette" key is there either way.
  if (!PxQueryPalette(palette, &info)) return nullptr;
  std::vector<ULONG> colors(info.cColors);
  // The call fills the buffer while the argument is worked out, before resize runs, so the pointer
  // is still good. Shrinking to the returned count drops entries that were not filled: with room
  // for 256 and 16 copied, 16 colours are printed instead of 240 zeros after them.
  colors.resize(PxGetPaletteColors(palette, 0, info.cColors, colors.data()));
  return {{"iMode", info.iMode}, {"cColors", info.cColors}, {"colors", colors}};
}

json DevInfoJson(const DEVINFO& info) {
  return {{"flGraphicsCaps", info.flGraphicsCaps},
          {"lfDefaultFont", FontJson(info.lfDefaultFont)},
          {"lfAnsiVarFont", FontJson(info.lfAnsiVarFont)},
          {"lfAnsiFixFont", FontJson(info.lfAnsiFixFont)},
          {"cFonts", info.cFonts},
          {"iDitherFormat", info.iDitherFormat},
          {"cxDither", info.cxDither},
          {"cyDither", info.cyDither},
          {"palette", PaletteJson(info.hpalDefault)}};
}

// Both names are bounded by the size of their arrays, counted in characters. The imageable area is
// printed as a plain array, so its order is part of the output: left, bottom, right, top.
json GeometryJson(const PaperGeometry& geometry) {
  const PaperArea& area = geometry.imageableArea;
  return {{"paperName", Utf8FromWide(geometry.paperName, std::size(geometry.paperName))},
          {"optionName", Narrow(geometry.optionName, sizeof geometry.optionName)},
          {"imageableArea", {area.lowerLeftX, area.lowerLeftY, area.upperRightX, area.upperRightY}},
          {"rasterOffsetX", geometry.rasterOffsetX},
          {"rasterOffsetY", geometry.rasterOffsetY},
          {"paperWidth", geometry.paperWidth},
          {"paperHeight", geometry.paperHeight},
          {"turned", geometry.turned},
          {"pageSizeIndex", geometry.pageSizeIndex}};
}

// Reads all the answers through the enabled device, including the palette that DEVINFO only refers
// to, so it must run while the device is still enabled.
json DeviceJson(const EnabledDevice& device) {
  const DeviceQueryRecord query = device.Query();
  // Points into the local query record, which lives until the returned object is built;
  // SettingsFieldsJson gets exactly the bytes of the settings record.
  const auto* settings = reinterpret_cast<const BYTE*>(&query.settings);
  return {{"gdiInfo", GdiInfoJson(device.GdiInfo())},
          {"devInfo", DevInfoJson(device.DevInfo())},
          {"paperGeometry", GeometryJson(query.paperGeometry)},
          {"fitGeometry", GeometryJson(query.fitGeometry)},
          {"fitGeometry2", GeometryJson(query.fitGeometry2)},
          {"rotateBands", query.rotateBands},
          {"effectiveDpi", query.effectiveDpi},
          {"settings", SettingsFieldsJson(std::span<const BYTE>(settings, sizeof query.settings))}};
}

// Enables a device for the printer and prints what the driver answered.
void PrintDeviceInfo(const OpenedPrinter& printer, const std::vector<std::string>& assignments) {
  // Made outside the try block below, so a HostError from the settings reaches the handler in
  // DeviceInfo, which chooses the exit code by the error.
  const SettingsRecord settings = ApplicationSettings(printer, assignments);
  std::string text;
  try {
    // The driver is declared before the device and so outlives it: locals are destroyed in reverse
    // order.
    GraphicsDriver driver;
    EnabledDevice device(driver, printer.Handle(), printer.Name().c_str(), &settings.dm);
    // The whole text is built before anything is written, so a failure part way through leaves no
    // partial JSON on standard output.
    text = DeviceJson(device).dump(2) + "\n";
  } catch (const HostError& e) {
    // The printer is already open at this point, so a failure here is never a bad argument and
    // ends with exit code 1.
    throw CommandError(e.what(), 1);
  }
  WriteStdout(text);
}

// Both ways in end in PrintDeviceInfo with an opened printer; they differ only in where that
// printer comes from.
void DeviceInfo(const DeviceInfoOptions& options) {
  // Equal means both options were given or neither was, and both cases are refused.
  if (options.printer.has_value() == options.model.has_value()) {
    throw CommandError("give either --printer NAME or --model FILE");
  }
  try {
    if (options.printer) {
      // Has to come before the printer is opened, so that the name is looked up in the chosen
      // state directory.
      if (options.state) PxSetStateDirectory(options.state->c_str());
      OpenedPrinter printer(WideArgument(*options.printer, "printer name"));
      PrintDeviceInfo(printer, options.assignments);
      return;
    }
    const std::filesystem::path model = std::filesystem::absolute(*options.model);
    // The message repeats the path as the user typed it, not the absolute one.
    if (!std::filesystem::is_regular_file(model)) throw CommandError(*options.model + ": no such file", 1);
    // A printer of its own in a state of its own: nothing of the user's
    // printers or driver files changes.
    TemporaryState state;
    // The order of these three declarations matters: the temporary printer is made inside the
    // temporary state, and on leaving, the opened printer goes first, then the temporary printer,
    // then the state.
    TemporaryPrinter temporary(model.u16string());
    OpenedPrinter printer(temporary.Name());
    PrintDeviceInfo(printer, options.assignments);
  } catch (const HostError& e) {
    // An invalid printer name counts as a bad argument and gives 2; other host errors give 1.
    throw CommandError(e.what(), e.error == ERROR_INVALID_PRINTER_NAME ? 2 : 1);
  }
}

}  // namespace

// The constructor runs before main and only files the function; main calls it later with the
// application.
static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "device", "Devices of the graphics library");
  // The options outlive this function because the callback holds a share of them: CLI11 keeps
  // references to the members and fills them only when it parses.
  auto options = std::make_shared<DeviceInfoOptions>();
  auto* info = group.add_subcommand("info", "Enable a device and print the driver's answers as JSON");
  info->add_option("--printer", options->printer, "an installed printer");
  info->add_option("--model", options->model, "a model description file (.PPD), on a temporary printer");
  // Without allow_extra_args(false) a list option would also swallow the words after its value. So
  // each --set takes one assignment and is repeated for more: --set A=1 --set B=2 gives two
  // entries.
  info->add_option("--set", options->assignments,
                   "NAME=VALUE of the application's settings record; a public DEVMODE member also sets its "
                   "dmFields bit")
      ->allow_extra_args(false);
  info->add_option("--state", options->state, "state directory (with --printer)");
  info->footer(
      "Prints {gdiInfo, devInfo, paperGeometry, fitGeometry, fitGeometry2, rotateBands, effectiveDpi,\n"
      "settings}: the engine's GDIINFO and DEVINFO as DrvEnablePDEV fills them, the papers of the job in\n"
      "model units (1/256 point), and the device's merged settings by field name.");
  info->callback([options] { DeviceInfo(*options); });
});
