// DrvConvertDevMode and DrvDocumentEvent through the library loaded by name.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "services/conversion.h"
#include "settings/defaults.h"
#include "settings/record_check.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"
#include "ui/ui_library.h"

namespace {

// Calls the driver's record conversion and its document event handler through the library's
// exports and checks the sizes, errors and fields they give back. SetUp finds the conversion
// export and makes a default record marked with 7 copies in the public part and macro id 42 in the
// private part, so that a test can follow both parts through a conversion. Convert adds the test
// printer's name to a call. The size argument works both ways: the caller puts in the room it has
// and reads back the bytes used or needed.
class Conversion : public testing::Test {
 protected:
  void SetUp() override {
    convert_ = library_.Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
    ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
    ASSERT_TRUE(MakeDefaultSettings(&record_, u"P", model.get(), false));
    record_.dm.dmCopies = 7;
    record_.priv.macroId = 42;
  }
  BOOL Convert(DEVMODEW* in, void* out, LONG* size, DWORD mode) {
    name_ = printer_.Name();
    return convert_(name_.data(), in, static_cast<DEVMODEW*>(out), size, mode);
  }

  LoadedUiLibrary library_;
  PFN_DrvConvertDevMode convert_ = nullptr;
  TestPrinter printer_{SourcePath("models/BITTERN.PPD")};
  std::u16string name_;
  SettingsRecord record_{};
};

// This driver's record goes to the old form and back, keeping what both carry.
TEST_F(Conversion, RoundTripsThroughTheOldRecord) {
  // The 0xCC filling keeps bytes that the conversion does not write from passing as zeros.
  std::vector<BYTE> old(OLD_RECORD_SIZE, 0xCC);
  LONG size = OLD_RECORD_SIZE;
  ASSERT_TRUE(Convert(&record_.dm, old.data(), &size, CDM_CONVERT351));
  // 300 is the old public part of 188 bytes plus 112 private bytes.
  EXPECT_EQ(size, 300);
  const auto* header = reinterpret_cast<const DEVMODEW*>(old.data());
  EXPECT_EQ(header->dmSpecVersion, 0x320);
  EXPECT_EQ(header->dmSize, 188);
  EXPECT_EQ(header->dmDriverVersion, 848);
  EXPECT_EQ(header->dmDriverExtra, 112);
  EXPECT_EQ(header->dmCopies, 7);
  EXPECT_EQ(std::memcmp(old.data() + 188, &record_.priv, 112), 0) << "the private section's first 112 bytes";

  SettingsRecord back = record_;
  // Set to 1 so that the 7 read below can come only from the old record.
  back.dm.dmCopies = 1;
  size = sizeof back;
  ASSERT_TRUE(Convert(reinterpret_cast<DEVMODEW*>(old.data()), &back, &size, CDM_CONVERT));
  EXPECT_EQ(size, 2848);
  EXPECT_EQ(back.dm.dmCopies, 7);
  EXPECT_EQ(back.dm.dmDriverVersion, 345);
  EXPECT_EQ(back.dm.dmSize, 220);
  EXPECT_EQ(back.priv.macroId, 42u);

  SettingsRecord defaults{};
  size = sizeof defaults;
  ASSERT_TRUE(Convert(nullptr, &defaults, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(size, 2848);
  EXPECT_TRUE(IsPrivateSectionValid(&defaults.dm));
  EXPECT_EQ(std::u16string(defaults.dm.dmDeviceName), printer_.Name()) << "the driver's name, here the printer's";
}

TEST_F(Conversion, SizesTooSmallAskForTheRoomNeeded) {
  struct Case {
    DWORD mode;
    LONG given;
    bool withBuffer;
    // One byte short (2847, 299) fails just like no buffer at all, even when the size given is
    // enough, as with 300; each time size comes back as the room needed.
    LONG needed;
  } const cases[] = {
      {CDM_DRIVER_DEFAULT, 2847, true, 2848}, {CDM_DRIVER_DEFAULT, 0, false, 2848},
      {CDM_CONVERT351, 299, true, 300},       {CDM_CONVERT351, 300, false, 300},
      {CDM_CONVERT, 2000, true, 2848},
  };
  for (const Case& c : cases) {
    SettingsRecord out = record_;
    LONG size = c.given;
    // Cleared first, so that the error read below belongs to this call.
    SetLastError(0);
    EXPECT_FALSE(Convert(&record_.dm, c.withBuffer ? &out : nullptr, &size, c.mode)) << c.mode << " " << c.given;
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << c.mode << " " << c.given;
    EXPECT_EQ(size, c.needed) << c.mode << " " << c.given;
  }
  SetLastError(0);
  // Called directly, because Convert would fill in a printer name and this call has neither a name
  // nor a size.
  EXPECT_FALSE(convert_(nullptr, &record_.dm, &record_.dm, nullptr, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  LONG size = sizeof record_;
  SetLastError(0);
  EXPECT_FALSE(Convert(&record_.dm, &record_, &size, 8));
  EXPECT_EQ(GetLastError(), 0u) << "an unknown mode sets no error";
}

// Another driver's record gives its public part only: its private bytes never
// become ours.
TEST_F(Conversion, AForeignRecordGivesItsPublicPartOnly) {
  // 220 public bytes and 64 private ones filled with 0x5A, which would show in out.priv if they
  // were copied there.
  std::vector<BYTE> foreign(220 + 64, 0x5A);
  auto* header = reinterpret_cast<DEVMODEW*>(foreign.data());
  std::memcpy(header, &record_.dm, 220);
  header->dmDriverVersion = 0x0601;
  header->dmDriverExtra = 64;
  header->dmCopies = 3;
  SettingsRecord out{};
  ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  ASSERT_TRUE(MakeDefaultSettings(&out, u"P", model.get(), false));
  const PrivateSettings before = out.priv;
  LONG size = sizeof out;
  ASSERT_TRUE(Convert(header, &out, &size, CDM_CONVERT));
  EXPECT_EQ(out.dm.dmCopies, 3);
  EXPECT_EQ(std::memcmp(&out.priv, &before, sizeof before), 0);
  EXPECT_TRUE(IsPrivateSectionValid(&out.dm));
}

TEST(DocumentEvent, TheJobKeepsItsOwnSoundRecord) {
  LoadedUiLibrary library;
  const auto event = library.Export<PFN_DrvDocumentEvent>("DrvDocumentEvent");
  SettingsRecord record{};
  ModelPtr model = LoadModelFile(SourcePath("models/BITTERN.PPD"));
  ASSERT_TRUE(MakeDefaultSettings(&record, u"P", model.get(), false));
  DOCEVENT_CREATEDCPRE input{nullptr, nullptr, &record.dm, FALSE};
  DEVMODEW* output = nullptr;
  EXPECT_EQ(event(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof input, &input, sizeof output, &output), 1);
  // The same address comes back, not a copy of the record.
  EXPECT_EQ(output, &record.dm);
  record.priv.privSignature = 0;  // not this driver's any more
  // Emptied again, or the pointer from the first call would still be here if the event wrote
  // nothing.
  output = nullptr;
  EXPECT_EQ(event(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof input, &input, sizeof output, &output), 1);
  EXPECT_EQ(output, nullptr);
  EXPECT_EQ(event(nullptr, nullptr, 9, 0, nullptr, 0, nullptr), 1);
}

}  // namespace
