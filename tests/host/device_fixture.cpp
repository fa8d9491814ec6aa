/*
 * Loads the graphics library once per test suite and enables devices on it, from a public-only
 * settings record or a model's full defaults. Devices keep using the shared driver, so they must
 * be gone before the suite's teardown deletes it.
 */
#include "device_fixture.h"

#include "modeldesc/load.h"
#include "settings/defaults.h"

GraphicsDriver* DeviceTest::driver_ = nullptr;

DEVMODEW PublicSettings() {
  DEVMODEW settings{};
  settings.dmSpecVersion = DM_SPECVERSION;
  settings.dmSize = sizeof settings;
  return settings;
}

// The record is returned by value, so the model can be freed here.
SettingsRecord ModelDefaults(const std::filesystem::path& modelFile, LPCWSTR name) {
  SettingsRecord record{};
  ModelData* model = LoadModelData(modelFile.u16string().c_str(), MODEL_LOAD_GRAPHICS);
  EXPECT_NE(model, nullptr) << modelFile;
  EXPECT_TRUE(MakeDefaultSettings(&record, name, model, false));
  FreeModelData(model);
  return record;
}

void DeviceTest::SetUpTestSuite() { driver_ = new GraphicsDriver(); }

void DeviceTest::TearDownTestSuite() {
  delete driver_;
  driver_ = nullptr;
}

std::unique_ptr<EnabledDevice> DeviceTest::Enable(const TestPrinter& printer, const DEVMODEW* settings) {
  return std::make_unique<EnabledDevice>(*driver_, printer.Handle(), printer.Name().c_str(), settings);
}
