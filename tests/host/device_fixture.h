// Devices of the graphics library loaded by name, for printers installed from
// the shipped and the test model descriptions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "support/printer_job.h"
#include "support/test_model.h"

// A public-only settings record (220 bytes, no private section), as many
// applications pass one.
DEVMODEW PublicSettings();

class DeviceTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // A device for `printer` with the given settings record (none: defaults).
  std::unique_ptr<EnabledDevice> Enable(const TestPrinter& printer, const DEVMODEW* settings = nullptr);

  static GraphicsDriver* driver_;
};
