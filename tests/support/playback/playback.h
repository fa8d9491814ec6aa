// Pages played through the host's real path (the page loop, the band replay,
// the graphics library loaded by name) on a printer of a shipped model, with
// the driver's Drv* calls and the bytes each one wrote recorded on the way.
// For the test programs that link the host (tests/host, tests/graphics).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "settings/private_settings.h"
#include "support/recording_device.h"

// The date in the job log of every playback.
constexpr char PLAYBACK_LOG_DATE[] = "Sat,2 Jan 2027 12:0:0";

// A change to the model's default settings for one playback.
using SettingsChange = std::function<void(SettingsRecord& settings)>;

// The page cut into `divisions` bands (0: drawn whole).
SettingsChange Bands(int divisions);

class PlaybackTest : public testing::Test {
 protected:
  // Prints the page script on a printer of `model` (a file under models/)
  // with its default settings as `change` makes them; answers the bytes the
  // job wrote to its output file. With a `recorder`, the driver's entry
  // points go through it; `prepare` stages the printer (its printer data)
  // before the device is made.
  static std::string Play(const std::string& script, const std::string& model, const SettingsChange& change,
                          RecordingDevice* recorder = nullptr,
                          const std::function<void(HANDLE printer)>& prepare = {});

  RecordingDevice recorder;
};
