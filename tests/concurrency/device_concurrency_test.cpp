// Devices enabled and disabled on eight threads at once: the model lock
// serialises the model loads, and nothing else of the driver is shared.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "support/printer_job.h"
#include "support/state.h"

namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 6;

// Portrait for even threads, landscape for odd ones, so that devices of
// different settings are made side by side.
DEVMODEW Settings(int thread) {
  DEVMODEW settings{};
  settings.dmSpecVersion = DM_SPECVERSION;
  settings.dmSize = sizeof settings;
  settings.dmOrientation = thread % 2 == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  settings.dmFields = DM_ORIENTATION;
  return settings;
}

TEST(DeviceConcurrencyTest, EightDevicesEnabledAndDisabledAtOnce) {
  GraphicsDriver driver;
  std::vector<std::unique_ptr<TestPrinter>> printers;
  for (const char* model : {"models/BITTERN.PPD", "models/HARRIER.PPD"}) {
    printers.push_back(std::make_unique<TestPrinter>(SourcePath(model)));
  }
  // What a device answers when it is alone.
  GDIINFO expected[2][2];
  for (int p = 0; p < 2; ++p) {
    for (int orientation = 0; orientation < 2; ++orientation) {
      DEVMODEW settings = Settings(orientation);
      EnabledDevice device(driver, printers[p]->Handle(), printers[p]->Name().c_str(), &settings);
      expected[p][orientation] = device.GdiInfo();
    }
  }

  std::latch start(THREADS);
  std::atomic<int> mismatches{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      const TestPrinter& printer = *printers[t / 2 % 2];
      const DEVMODEW settings = Settings(t);
      start.arrive_and_wait();
      for (int round = 0; round < ROUNDS; ++round) {
        try {
          EnabledDevice device(driver, printer.Handle(), printer.Name().c_str(), &settings);
          if (std::memcmp(&device.GdiInfo(), &expected[t / 2 % 2][t % 2], sizeof(GDIINFO)) != 0) ++mismatches;
        } catch (const std::exception&) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
