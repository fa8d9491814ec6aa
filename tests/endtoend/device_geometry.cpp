/*
 * Runs `pxdrv device info` for a model and fills a PageGeometry from the gdiInfo object in its
 * JSON output.
 */
#include "endtoend/device_geometry.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/pxdrv_run.h"

PageGeometry DeviceGeometry(const std::string& model, const std::string& settings) {
  const PxdrvRun info = RunPxdrv("device info --model " + ShellQuote(model) + settings);
  // A failed run is recorded but does not stop here, so output that is not JSON throws from the
  // parse.
  EXPECT_EQ(info.exitCode, 0) << info.err;
  const nlohmann::json gdi = nlohmann::json::parse(info.out)["gdiInfo"];
  PageGeometry g;
  g.dpiX = gdi["ulLogPixelsX"];
  g.dpiY = gdi["ulLogPixelsY"];
  g.paperWidth = gdi["szlPhysSize"]["cx"];
  g.paperHeight = gdi["szlPhysSize"]["cy"];
  g.printableLeft = gdi["ptlPhysOffset"]["x"];
  g.printableTop = gdi["ptlPhysOffset"]["y"];
  g.printableWidth = gdi["ulHorzRes"];
  g.printableHeight = gdi["ulVertRes"];
  return g;
}
