// pxdrv settings merge|derive, run as a user would.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/private_settings.h"
#include "settings/record_check.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Runs pxdrv as a separate command on files in the temporary state directory and judges it by exit
// code, stderr and the record it leaves behind. A test gets a valid record from Defaults, changes
// it in memory, stores it with Write and puts the quoted path that Write returns on the next
// command line. ReadRecord then loads the output for comparison. Each test makes its own default
// record first, so none needs a file left by another.
std::filesystem::path StatePath(const std::string& name) {
  return TemporaryStateEnvironment::Directory() / name;
}

std::string Model(const char* name) {
  return ShellQuote(SourcePath(std::string("models/") + name + ".PPD").string());
}

// The returned path is already quoted for the shell, so it belongs in a command line and not in a
// file call.
std::string Write(const std::string& name, const void* bytes, size_t size) {
  const std::filesystem::path path = StatePath(name);
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before a command opens it.
  std::ofstream(path, std::ios::binary)
      .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return ShellQuote(path.string());
}

std::vector<BYTE> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The record a command wrote; empty when it wrote none or not a whole record.
bool ReadRecord(const std::filesystem::path& path, SettingsRecord& record) {
  const std::vector<BYTE> bytes = ReadBytes(path);
  // Only an exact size is copied. On any other size the caller's record stays as it was, which is
  // why callers stop at a false result before reading members.
  if (bytes.size() != sizeof record) return false;
  std::memcpy(&record, bytes.data(), sizeof record);
  return true;
}

// The default record of a shipped model, written by pxdrv itself.
SettingsRecord Defaults(const char* model, const std::string& file) {
  // The checks here are EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value. After a failure the caller gets a zeroed record, not an indeterminate one.
  const PxdrvRun run =
      RunPxdrv("settings defaults --model " + Model(model) + " -o " + ShellQuote(StatePath(file)));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  SettingsRecord record{};
  EXPECT_TRUE(ReadRecord(StatePath(file), record));
  return record;
}

}  // namespace

// An application's record merged into the defaults: its own sound record, and
// an old 188-byte DEVMODE that gives only public values.
TEST(SettingsMergeCommand, MergesIntoTheCurrentRecord) {
  SettingsRecord current = Defaults("BITTERN", "current.bin");
  const std::string currentFile = ShellQuote(StatePath("current.bin").string());
  SettingsRecord incoming = current;
  // Out of range on purpose: the merge is expected to give 1 copy, not 1000.
  incoming.dm.dmCopies = 1000;
  incoming.dm.dmPaperSize = DMPAPER_USER;
  // In tenths of a millimetre, 250 mm wide by 200 mm long. The merge should store the short side
  // as the width, 2000 by 2500, and express the turn as landscape orientation.
  incoming.dm.dmPaperWidth = 2500;
  incoming.dm.dmPaperLength = 2000;
  incoming.priv.holdPin = 4321;
  // Unlike holdPin, which must come through, this value must be dropped in favour of the one in
  // the current record.
  incoming.priv.bandDivisions = 7;
  const std::filesystem::path out = StatePath("merged.bin");
  PxdrvRun run = RunPxdrv(
      "settings merge --model " + Model("BITTERN") + " --current " + currentFile + " --incoming " +
      Write("incoming.bin", &incoming, sizeof incoming) + " -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  SettingsRecord merged;
  ASSERT_TRUE(ReadRecord(out, merged));
  EXPECT_TRUE(IsPrivateSectionValid(&merged.dm));
  EXPECT_EQ(merged.dm.dmCopies, 1);
  EXPECT_EQ(merged.dm.dmPaperWidth, 2000);
  EXPECT_EQ(merged.dm.dmPaperLength, 2500);
  EXPECT_EQ(merged.dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(merged.priv.holdPin, 4321);
  EXPECT_EQ(merged.priv.bandDivisions, current.priv.bandDivisions);

  DEVMODEW old{};
  old.dmSpecVersion = 0x320;
  // Matches the 188 bytes written below. They end before dmICMMethod, so the file has neither the
  // later public members nor a private part.
  old.dmSize = 188;
  old.dmFields = DM_PAPERSIZE | DM_COPIES;
  old.dmPaperSize = DMPAPER_A4;
  old.dmCopies = 3;
  // Writes over the output of the first run; paper, copies and PIN all differ between the two, so
  // a stale file would fail the checks.
  run = RunPxdrv("settings merge --ui --foreground-class FLWApp --model " + Model("BITTERN") +
                 " --current " + currentFile + " --incoming " + Write("old.bin", &old, 188) +
                 " -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(ReadRecord(out, merged));
  EXPECT_EQ(merged.dm.dmPaperSize, DMPAPER_A4);
  // The old record gave only the paper's number, so this width has to be filled in from A4, 210
  // mm.
  EXPECT_EQ(merged.dm.dmPaperWidth, 2100);
  EXPECT_EQ(merged.dm.dmCopies, 3);
  EXPECT_EQ(merged.dm.dmSize, SETTINGS_PUBLIC_SIZE);
  EXPECT_EQ(merged.priv.holdPin, current.priv.holdPin);
  EXPECT_EQ(merged.priv.ticket.ticketAppFlags, 1u);
}

// Bad input gets a one-line reason and no output file.
TEST(SettingsMergeCommand, RefusesBadInput) {
  // Called for the file it writes; the returned record is not needed.
  Defaults("BITTERN", "current.bin");
  const std::string currentFile = ShellQuote(StatePath("current.bin").string());
  // The length matters: a message expected below names 40 bytes.
  const std::vector<BYTE> garbage(40, 0xEE);
  const std::string garbageFile = Write("garbage.bin", garbage.data(), garbage.size());
  const std::filesystem::path out = StatePath("never.bin");
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  // The garbage file gives 1 as the incoming record but 2 as the current one, so the code depends
  // on the role of the bad file.
  const Case cases[] = {
      {"settings merge --model " + Model("BITTERN") + " --current " + currentFile + " --incoming " +
           garbageFile,
       1, "holds no settings this driver can take"},
      {"settings merge --model " + Model("BITTERN") + " --current " + garbageFile + " --incoming " +
           currentFile,
       2, "is not a valid settings record: the record is 40 bytes"},
      {"settings merge --model " + ShellQuote(StatePath("missing.PPD").string()) + " --current " +
           currentFile + " --incoming " + currentFile,
       2, "cannot read"},
      {"settings merge --model " + Model("BITTERN") + " --current " + currentFile + " --incoming " +
           currentFile + " --foreground-class OpusApp",
       2, "requires --ui"},
      {"settings derive --model " + Model("HARRIER") + " " + currentFile, 2,
       "was made for another model file (checksum 0x"},
      {"settings derive --model " + Model("BITTERN") + " " + garbageFile, 2,
       "is not a valid settings record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The cases share one output path, so a case that wrote it would make the following ones fail
    // as well.
    const PxdrvRun run = RunPxdrv(c.arguments + " -o " + ShellQuote(out.string()));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The first newline must be the last character. Empty stderr would pass, as npos equals size_t
    // 0 - 1, but the message check above fails then.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// The ticket of a record, in both forms: a word processor in front of a
// printer without PJL gets the processor's copies in the user-interface form.
TEST(SettingsDeriveCommand, DerivesTheTicket) {
  SettingsRecord record = Defaults("HARRIER", "harrier.bin");
  // Set in the private settings only; the ticket must pick it up when it is derived.
  record.priv.pagesPerSheet = 4;
  const std::string in = Write("four-up.bin", &record, sizeof record);
  const std::filesystem::path out = StatePath("derived.bin");
  PxdrvRun run =
      RunPxdrv("settings derive --model " + Model("HARRIER") + " " + in + " -o " + ShellQuote(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  SettingsRecord derived;
  ASSERT_TRUE(ReadRecord(out, derived));
  EXPECT_EQ(derived.priv.ticket.ticketPagesPerSheet, 4);
  EXPECT_EQ(std::u16string(derived.priv.ticket.monitorProgram), u"CMS1PX3A.EXE");
  EXPECT_EQ(derived.priv.ticket.processorCopies, 0);

  run = RunPxdrv("settings derive --ui --foreground-class OpusApp --model " + Model("HARRIER") +
                 " " + in + " -o " + ShellQuote(out));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(ReadRecord(out, derived));
  EXPECT_EQ(derived.priv.ticket.processorCopies, 1);
}
