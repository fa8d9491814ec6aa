// The driver's record of a device as an enable leaves it, the entry points
// that refuse what is not one, and what a reset inside a job carries from
// the old device to the new.
#include <gtest/gtest.h>

#include <vector>

#include "core/device.h"
#include "job_fixture.h"
#include "support/state.h"

namespace {

// Enables devices through the driver and reads its records of them directly, to see what an enable
// fills in, which handles are turned away and what DrvResetPDEV copies. The reset tests share one
// scheme: the fixture enables an old device and writes job state into its record, a test enables a
// second device on the same printer, and Reset passes both to the driver. The state must be staged
// before Reset, and the new record is read after it.
constexpr char BITTERN_MODEL[] = "models/BITTERN.PPD";

using DeviceRecordTest = JobTest;

TEST_F(DeviceRecordTest, AnEnabledDeviceIsSignedAndKnowsItsEngineDevice) {
  Open(BITTERN_MODEL);
  const DeviceRecord& record = Record();
  EXPECT_EQ(record.headSignature, DEVICE_SIGNATURE);
  EXPECT_EQ(record.tailSignature, DEVICE_SIGNATURE);
  EXPECT_EQ(record.engineDevice, device_->EngineDevice());
  EXPECT_EQ(record.scale256, 256);
  EXPECT_EQ(record.outCapacity, OUTPUT_CAPACITY);
}

TEST_F(DeviceRecordTest, EntryPointsRefuseWhatIsNotADevice) {
  // A zeroed block of a full record's size, so that a look at either signature, head or tail,
  // stays inside memory the test owns.
  std::vector<BYTE> stranger(sizeof(DeviceRecord), 0);
  const auto bogus = reinterpret_cast<DHPDEV>(stranger.data());
  // DrvCompletePDEV and DrvDisablePDEV return nothing, so the last error is the only sign of a
  // refusal and is cleared before each call.
  SetLastError(0);
  driver_->Entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(bogus, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  driver_->Entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  Open(BITTERN_MODEL);
  auto reset = driver_->Entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
  SetLastError(0);
  EXPECT_FALSE(reset(device_->Handle(), bogus));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(reset(bogus, device_->Handle()));
}

// A public-only settings record (no private section) that sets one member.
DEVMODEW PublicSettingsWith(SHORT DEVMODEW::*member, SHORT value, DWORD field) {
  DEVMODEW settings{};
  settings.dmSpecVersion = DM_SPECVERSION;
  // dmDriverExtra stays 0 from the initialiser, which is how a DEVMODE says that no private data
  // follows it.
  settings.dmSize = sizeof settings;
  settings.*member = value;
  settings.dmFields = field;
  return settings;
}

// The old device is device_, with the model's defaults, in the middle of a
// job whose state is staged in its record.
class ResetTest : public JobTest {
 protected:
  void SetUp() override {
    printer_ = std::make_unique<TestPrinter>(SourcePath(BITTERN_MODEL));
    device_ = Enable();
    DeviceRecord& old = Record();
    // TheNewDeviceCarriesOnTheJob compares the new flags as a whole, so a bit staged here and
    // absent there, such as STATE_WRITE_FAILED, has to be dropped by the reset.
    old.stateFlags = STATE_DOCUMENT_OPEN | STATE_WRITE_FAILED | STATE_JOB_HEADER_SENT | STATE_FIRST_PAGE | (1u << 19);
    old.pageCount = 3;
    old.pageProtectPending = 1;
    old.settings.priv.holdMode = 0x101;
    // WithoutAnOpenDocumentNothingIsCarried relies on 4321 not being the PIN a new device starts
    // with.
    old.settings.priv.holdPin = 4321;
    old.settings.priv.holdJobName[0] = u'P';
    old.settings.priv.collateCopies = 7;
  }
  std::unique_ptr<EnabledDevice> Enable(const DEVMODEW* settings = nullptr) const {
    return std::make_unique<EnabledDevice>(*driver_, printer_->Handle(), printer_->Name().c_str(), settings);
  }
  BOOL Reset(const EnabledDevice& newDevice) const {
    return driver_->Entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(device_->Handle(), newDevice.Handle());
  }
};

TEST_F(ResetTest, TheNewDeviceCarriesOnTheJob) {
  const DEVMODEW settings = PublicSettingsWith(&DEVMODEW::dmPrintQuality, 300, DM_PRINTQUALITY);
  auto newDevice = Enable(&settings);
  ASSERT_TRUE(Reset(*newDevice));
  const DeviceRecord& record = RecordOf(*newDevice);
  EXPECT_EQ(record.stateFlags, STATE_DOCUMENT_OPEN | STATE_JOB_HEADER_SENT | STATE_FIRST_PAGE | STATE_RESET_IN_JOB |
                                   STATE_RESOLUTION_CHANGED | STATE_KEEP_PAGE_SETUP);
  EXPECT_EQ(record.pageCount, 3u);
  EXPECT_EQ(record.pageProtectPending, 1);
  EXPECT_EQ(record.settings.priv.holdMode, 0x101);
  EXPECT_EQ(record.settings.priv.holdPin, 4321);
  EXPECT_EQ(record.settings.priv.holdJobName[0], u'P');
  EXPECT_EQ(record.settings.priv.collateCopies, 7);
  EXPECT_EQ(record.settings.dm.dmPrintQuality, 300);  // what the application changed stays changed
}

TEST_F(ResetTest, AnotherOrientationNeedsANewPageSetup) {
  const DEVMODEW settings = PublicSettingsWith(&DEVMODEW::dmOrientation, DMORIENT_LANDSCAPE, DM_ORIENTATION);
  auto newDevice = Enable(&settings);
  ASSERT_TRUE(Reset(*newDevice));
  // The resolution is the same on both devices, so that bit must be absent too, not just the one
  // that keeps the page setup.
  EXPECT_EQ(RecordOf(*newDevice).stateFlags & (STATE_KEEP_PAGE_SETUP | STATE_RESOLUTION_CHANGED), 0u);
  EXPECT_TRUE(RecordOf(*newDevice).stateFlags & STATE_RESET_IN_JOB);
}

TEST_F(ResetTest, AnUnfinishedPageOfTheOldDeviceIsEjectedFirst) {
  TestJob job(printer_->Handle());
  HSURF surface = driver_->Entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device_->Handle());
  ASSERT_NE(surface, nullptr) << GetLastError();
  DeviceRecord& old = Record();
  // Assigned, not OR-ed: this also clears the STATE_WRITE_FAILED that SetUp staged, before the
  // test expects output.
  old.stateFlags = STATE_DOCUMENT_OPEN;
  old.pageCount = 1;
  old.bandIndex = 0;
  auto newDevice = Enable();
  ASSERT_TRUE(Reset(*newDevice));
  EXPECT_EQ(old.bandIndex, old.bandCount);
  const std::string output = job.Finish();
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output.back(), '\x0C');  // the sheet is ejected
  driver_->Entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device_->Handle());
}

TEST_F(ResetTest, WithoutAnOpenDocumentNothingIsCarried) {
  // Only the open-document bit decides here: the old record still has its page count of 3, yet the
  // new one must start at 0.
  Record().stateFlags = STATE_JOB_HEADER_SENT;
  auto newDevice = Enable();
  ASSERT_TRUE(Reset(*newDevice));
  EXPECT_EQ(RecordOf(*newDevice).stateFlags, 0u);
  EXPECT_EQ(RecordOf(*newDevice).pageCount, 0u);
  EXPECT_NE(RecordOf(*newDevice).settings.priv.holdPin, 4321);
}

}  // namespace
