// Jobs on real devices of the graphics library, loaded by name as the spooler
// loads it: a printer for a model description, a device with its settings,
// and the bytes the driver's document and page entry points send.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/device.h"
#include "host/device_session.h"
#include "host/graphics_driver.h"
#include "support/printer_job.h"

class JobTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // A device with the model's default settings for a printer of the model
  // description at `modelPath` (in the source tree), whose record a test then
  // stages as it needs. The job log date is fixed to TEST_LOG_DATE.
  void Open(const std::string& modelPath);
  DeviceRecord& Record() const { return RecordOf(*device_); }
  // The driver's record behind a device's handle: this program links the
  // library's code and may look inside.
  static DeviceRecord& RecordOf(const EnabledDevice& device) { return *DeviceOf(device.Handle()); }
  PrivateSettings& Priv() const { return Record().settings.priv; }
  DEVMODEW& Dm() const { return Record().settings.dm; }

  // The entry points on the device's surface.
  BOOL StartDoc(LPCWSTR documentName, DWORD jobId = 0);
  BOOL StartPage();
  BOOL EndDoc();
  // As the page output does when a page has been sent.
  void FinishPage() const { Record().stateFlags &= ~STATE_PAGE_OPEN; }

  // A whole job of `pages` pages in a spooler job named "test document",
  // `beforePage` staging the device before each page (numbered from 1); the
  // bytes the printer receives.
  std::string PrintJob(DWORD pages = 1, LPCWSTR documentName = u"report",
                       const std::function<void(DWORD page)>& beforePage = {});
  // The bytes between the first `from` and the next `to` after it.
  static std::string Between(const std::string& bytes, const std::string& from, const std::string& to);

  static GraphicsDriver* driver_;
  std::unique_ptr<TestPrinter> printer_;
  std::unique_ptr<EnabledDevice> device_;
  SURFOBJ surface_{};
};

// The job log date the tests fix, so that headers compare byte for byte.
constexpr char TEST_LOG_DATE[] = "Thu,18 Dec 2025 13:6:5";
