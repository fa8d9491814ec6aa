/*
 * Plays a page script through the graphics driver on a test printer and returns the bytes it
 * printed. The settings start from the model's defaults, get a fixed log date, and are then
 * adjusted by the caller before the device is enabled.
 */
#include "support/playback/playback.h"

#include <cstring>

#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "host/page_loop.h"
#include "host/page_script.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"

SettingsChange Bands(int divisions) {
  // The count is stored in one byte, so only 0 to 255 survive the cast.
  return [divisions](SettingsRecord& settings) { settings.priv.bandDivisions = static_cast<BYTE>(divisions); };
}

std::string PlaybackTest::Play(const std::string& script, const std::string& model, const SettingsChange& change,
                               RecordingDevice* recorder, const std::function<void(HANDLE printer)>& prepare) {
  EntryLayer layer;
  // The layer keeps the bare pointer, so the recorder must outlive this call's driver.
  if (recorder != nullptr) layer = [recorder](ULONG index, PFN entry) { return recorder->Layer(index, entry); };
  const GraphicsDriver driver(GRAPHICS_LIBRARY_NAME, DDI_DRIVER_VERSION_NT4, layer);
  const std::filesystem::path modelFile = SourcePath("models/" + model);
  TestPrinter printer(modelFile);
  if (prepare) prepare(printer.Handle());
  SettingsRecord settings = ModelDefaults(modelFile, printer.Name().c_str());
  // The job log's date as a print processor stamps it, so that two
  // playbacks of a page make the same bytes.
  settings.priv.stampFlags |= STAMP_FLAG_PRINTED;
  std::strcpy(settings.priv.ticket.jobLogDate, PLAYBACK_LOG_DATE);
  if (change) change(settings);
  const std::filesystem::path out = TemporaryStateEnvironment::Directory() / "playback.prn";
  {
    const EnabledDevice device(driver, printer.Handle(), printer.Name().c_str(), &settings.dm);
    // The import needs the enabled device's geometry, so it cannot move ahead of it. The block
    // ends the device before the file is read back.
    const Document document = ImportPageScript(script, SourcePath("tests/fixtures"), GeometryOf(device.GdiInfo()), {});
    PrintDocument(driver, device, printer.Handle(), document, out.u16string(), {});
  }
  return ReadWholeFile(out);
}
