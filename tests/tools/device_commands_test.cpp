// pxdrv device info, run as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Runs the pxdrv program's device info command and checks the JSON it prints: the device numbers,
// paper geometry and settings that follow from a model and from --set assignments. DeviceInfo
// supplies parsed output where the command should succeed, while the refusal cases call RunPxdrv
// themselves because they need the exit code and the error text. A printer is either made up for
// the one run from a model file or first installed into a state folder that the later command must
// name too.
const std::string MODEL_FILE = ShellQuote(SourcePath("models/BITTERN.PPD").string());

nlohmann::json DeviceInfo(const std::string& arguments) { return RunPxdrvJson("device info " + arguments); }

TEST(DeviceCommandsTest, AModelOnATemporaryPrinter) {
  const nlohmann::json info = DeviceInfo("--model " + MODEL_FILE);
  EXPECT_EQ(info["gdiInfo"]["ulVersion"], 0x400);
  // The two widths describe the same 8 inches: 4800 pixels at 600 dpi, and 8 * 25400 = 203200
  // micrometres, carried as a negative number.
  EXPECT_EQ(info["gdiInfo"]["ulHorzSize"], -203200);
  EXPECT_EQ(info["gdiInfo"]["ulHorzRes"], 4800);
  EXPECT_EQ(info["devInfo"]["flGraphicsCaps"], 0x11F);  // vector mode
  EXPECT_EQ(info["devInfo"]["iDitherFormat"], 1);
  EXPECT_EQ(info["devInfo"]["palette"]["colors"], nlohmann::json::array({0, 0xFFFFFF}));
  EXPECT_EQ(info["paperGeometry"]["paperName"], "Letter");
  // Coordinates are in 1/256 point: 4608 / 256 = 18, 3072 / 256 = 12, 152064 / 256 = 594 and
  // 198144 / 256 = 774. The width, 594 - 18 = 576 points, is again the 8 inches above.
  EXPECT_EQ(info["paperGeometry"]["imageableArea"], nlohmann::json::array({4608, 3072, 152064, 198144}));
  EXPECT_EQ(info["rotateBands"], 0);
  EXPECT_EQ(info["effectiveDpi"], 600);
  EXPECT_EQ(info["settings"]["dmPrintQuality"], 600);
  // The temporary printer lived in a state of its own.
  EXPECT_EQ(RunPxdrv("printer list").out.find("temporary"), std::string::npos);
}

TEST(DeviceCommandsTest, SettingsGivenByNameReachTheDevice) {
  const nlohmann::json info =
      DeviceInfo("--model " + MODEL_FILE + " --set dmOrientation=2 --set dmScale=50 --set privFlags=0x2280");
  EXPECT_EQ(info["rotateBands"], 1);
  EXPECT_EQ(info["paperGeometry"]["turned"], 1);
  // 202752 / 256 = 792 points, the 11-inch side of Letter, so the turned page is reported with its
  // long side as the width.
  EXPECT_EQ(info["paperGeometry"]["paperWidth"], 202752);
  EXPECT_EQ(info["effectiveDpi"], 300);
  EXPECT_EQ(info["gdiInfo"]["ulLogPixelsX"], 300);
  // A public member given also counts as given.
  const int fields = info["settings"]["dmFields"];
  EXPECT_NE(fields & 0x1, 0);   // DM_ORIENTATION
  EXPECT_NE(fields & 0x10, 0);  // DM_SCALE
  EXPECT_EQ(info["devInfo"]["cFonts"], 80);
  EXPECT_EQ(info["devInfo"]["lfDefaultFont"]["lfFaceName"], "Brougham");
}

TEST(DeviceCommandsTest, AnInstalledPrinter) {
  // Both commands must get this same state, or the second one would not find the printer Office
  // that the first one added.
  const std::string state = ShellQuote((TemporaryStateEnvironment::Directory() / "device-info").string());
  PxdrvRun add = RunPxdrv("printer add Office --model " + MODEL_FILE + " --state " + state);
  ASSERT_EQ(add.exitCode, 0) << add.err;
  const nlohmann::json info = DeviceInfo("--printer Office --set dmPaperSize=9 --state " + state);
  // 9 is DMPAPER_A4, so the name shows that --set overrides the printer's own paper.
  EXPECT_EQ(info["paperGeometry"]["paperName"], "A4");
  EXPECT_EQ(info["settings"]["dmDeviceName"], "Office");
}

TEST(DeviceCommandsTest, BadRequestsAreRefusedInOneLine) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // Exit code 2 goes with a request that is wrong in itself, 1 with a model file that does not
  // exist. Giving neither source and giving both get the same message.
  for (const Case& c : {Case{"", 2, "give either --printer NAME or --model FILE"},
                        Case{"--printer A --model " + MODEL_FILE, 2, "give either --printer NAME or --model FILE"},
                        Case{"--printer Nobody", 2, "no such printer"},
                        Case{"--model /nonexistent.ppd", 1, "no such file"},
                        Case{"--model " + MODEL_FILE + " --set dmNothing=1", 2, "dmNothing"},
                        // One assignment a --set: a second word is not taken silently.
                        Case{"--model " + MODEL_FILE + " --set dmScale=50 dmOrientation=2", 2, "dmOrientation=2"}}) {
    PxdrvRun run = RunPxdrv("device info " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    // One newline in all means the message stands alone, with no usage text after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
