/*
 * Drives print jobs through the driver's entry points and returns the bytes sent. One driver
 * serves a whole suite; each Open builds a new printer, device and surface, and must precede the
 * job calls, which reach the device through the surface.
 */
#include "job_fixture.h"

#include <cstring>

#include "support/state.h"

GraphicsDriver* JobTest::driver_ = nullptr;

void JobTest::SetUpTestSuite() { driver_ = new GraphicsDriver(); }

void JobTest::TearDownTestSuite() {
  delete driver_;
  driver_ = nullptr;
}

void JobTest::Open(const std::string& modelPath) {
  // The old device goes first, as it was opened on the handle of the printer replaced next.
  device_.reset();
  printer_ = std::make_unique<TestPrinter>(SourcePath(modelPath));
  device_ = std::make_unique<EnabledDevice>(*driver_, printer_->Handle(), printer_->Name().c_str(), nullptr);
  surface_ = SURFOBJ{};
  surface_.dhpdev = device_->Handle();
  // The print processor's date stamp keeps the job log the same on every run.
  Priv().stampFlags |= STAMP_FLAG_PRINTED;
  std::strcpy(Priv().ticket.jobLogDate, TEST_LOG_DATE);
}

BOOL JobTest::StartDoc(LPCWSTR documentName, DWORD jobId) {
  // A local copy supplies the writable characters; a null name still goes on as null.
  std::u16string name = documentName == nullptr ? u"" : documentName;
  return driver_->Entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(&surface_, documentName == nullptr ? nullptr : name.data(),
                                                            jobId);
}

BOOL JobTest::StartPage() { return driver_->Entry<PFN_DrvStartPage>(INDEX_DrvStartPage)(&surface_); }

BOOL JobTest::EndDoc() { return driver_->Entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(&surface_, 0); }

std::string JobTest::PrintJob(DWORD pages, LPCWSTR documentName, const std::function<void(DWORD page)>& beforePage) {
  TestJob job(printer_->Handle());
  EXPECT_TRUE(StartDoc(documentName));
  for (DWORD page = 1; page <= pages; ++page) {
    if (beforePage) beforePage(page);
    EXPECT_TRUE(StartPage());
    // No page output runs here, so the open-page flag is cleared by hand.
    FinishPage();
  }
  EXPECT_TRUE(EndDoc());
  return job.Finish();
}

// Between("a[b]c", "[", "]") gives "b"; a missing marker is named in the result.
std::string JobTest::Between(const std::string& bytes, const std::string& from, const std::string& to) {
  const std::size_t start = bytes.find(from);
  if (start == std::string::npos) return "<no " + from + ">";
  // Searching past `from` lets both markers be equal.
  const std::size_t end = bytes.find(to, start + from.size());
  if (end == std::string::npos) return "<no " + to + ">";
  return bytes.substr(start + from.size(), end - start - from.size());
}
