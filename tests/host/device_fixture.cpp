/*
 * Shares one graphics driver among the suite's tests: gtest creates it before the first and
 * deletes it after the last, while each Enable makes a separate device on it.
 */
#include "device_fixture.h"

GraphicsDriver* DeviceTest::driver_ = nullptr;

DEVMODEW PublicSettings() {
  DEVMODEW settings{};
  settings.dmSpecVersion = DM_SPECVERSION;
  settings.dmSize = sizeof settings;
  return settings;
}

void DeviceTest::SetUpTestSuite() { driver_ = new GraphicsDriver(); }

void DeviceTest::TearDownTestSuite() {
  delete driver_;
  driver_ = nullptr;
}

std::unique_ptr<EnabledDevice> DeviceTest::Enable(const TestPrinter& printer, const DEVMODEW* settings) {
  return std::make_unique<EnabledDevice>(*driver_, printer.Handle(), printer.Name().c_str(), settings);
}
