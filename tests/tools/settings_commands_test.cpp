// pxdrv settings show|set, run as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "settings/private_settings.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

using json = nlohmann::json;

std::filesystem::path StatePath(const std::string& name) {
  return TemporaryStateEnvironment::Directory() / name;
}

// A record that passes the private-section check: sizes, signature, zeros.
SettingsRecord SoundRecord() {
  SettingsRecord record;
  // Clears the whole record, padding included, because the tests write it to disk byte for byte
  // and the check wants zeros where nothing is set.
  std::memset(&record, 0, sizeof record);
  record.dm.dmSize = SETTINGS_PUBLIC_SIZE;
  record.dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  record.priv.privSignature = PRIV_SIGNATURE;
  return record;
}

// Writes size bytes as they are, so 0 gives an empty file. The stream is a temporary and closes
// before the return, which lets a command read the file at once. The path comes back unquoted;
// callers pass it through ShellQuote.
std::string WriteBytes(const std::string& name, const void* bytes, size_t size) {
  const std::filesystem::path path = StatePath(name);
  std::ofstream(path, std::ios::binary)
      .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return path.string();
}

// A smaller size cuts the record short to make a truncated file. It must not exceed the record's
// own size, as the bytes are read straight from it.
std::string WriteRecord(const std::string& name, const SettingsRecord& record, size_t size = 2848) {
  return WriteBytes(name, &record, size);
}

// A file that cannot be opened gives an empty vector, which the size checks in the tests then
// catch.
std::vector<BYTE> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian field of up to 4 bytes without extending its sign: a 16-bit -2 comes back
// as 0xFFFE, and a 32-bit -1 as the positive 0xFFFFFFFF. An offset past the end throws through
// at().
std::int64_t Number(const std::vector<BYTE>& bytes, size_t offset, size_t width) {
  std::uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= std::uint32_t{bytes.at(offset + i)} << (8 * i);
  return value;
}

// The private section starts right after the public one of 220 bytes, the value dmSize must have.
constexpr size_t PRIVATE_OFFSET = 220;
// 220 + 0x63C = 1816, which leaves 1032 of the record's 2848 bytes for the ticket.
constexpr size_t TICKET_OFFSET = PRIVATE_OFFSET + 0x63C;

}  // namespace

TEST(SettingsShowCommand, ShowsEveryFieldOfASoundRecord) {
  SettingsRecord record = SoundRecord();
  // The values are spread over the public section, a nested array, a structure and the ticket; the
  // negative ones show that signs survive.
  record.dm.dmCopies = 3;
  record.priv.trayPaper[3][1] = -7;
  record.priv.stampFont.lfHeight = -11;
  // Copies the 12 characters without a NUL and relies on the record's zeros to end the text.
  std::memcpy(record.priv.ticket.languageMonitorName, "PXLMON08.DLL", 12);
  record.priv.ticket.ticketPagesPerSheet = 4;
  const std::string file = WriteRecord("sound.bin", record);

  PxdrvRun run = RunPxdrv("settings show --json " + ShellQuote(file));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json shown = json::parse(run.out);
  EXPECT_TRUE(shown["problems"].empty());
  const json& fields = shown["fields"];
  EXPECT_EQ(fields["dmCopies"], 3);
  EXPECT_EQ(fields["trayPaper"][3], json::array({0, -7}));
  EXPECT_EQ(fields["stampFont"]["lfHeight"], -11);
  EXPECT_EQ(fields["languageMonitorName"], "PXLMON08.DLL");
  EXPECT_EQ(fields["ticketPagesPerSheet"], 4);
  // Stored little-endian, 0x56495250 is the bytes 50 52 49 56, the text "PRIV".
  EXPECT_EQ(fields["privSignature"], 0x56495250);

  run = RunPxdrv("settings show " + ShellQuote(file));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The newlines on both sides pin a whole line, so "dmCopies = 30" would not pass. In this form a
  // structure's members get dotted names, and an array stays on one line.
  EXPECT_NE(run.out.find("\ndmCopies = 3\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nstampFont.lfHeight = -11\n"), std::string::npos);
  EXPECT_NE(run.out.find("\ntrayPaper = [[0,0],[0,0],[0,0],[0,-7],"), std::string::npos);
  EXPECT_NE(run.out.find("\nlanguageMonitorName = \"PXLMON08.DLL\"\n"), std::string::npos);
}

// A short file shows the fields it holds and lists what is wrong; so does a
// record whose private section would be refused.
TEST(SettingsShowCommand, ListsTheProblemsOfABadRecord) {
  SettingsRecord record = SoundRecord();
  record.dm.dmSize = 188;
  // 100 bytes still hold dmSize, at offset 68, but end before the private section at 220. So the
  // wrong 188 is shown and reported, while privSignature is absent from the fields.
  const std::string shortFile = WriteRecord("short.bin", record, 100);
  PxdrvRun run = RunPxdrv("settings show --json " + ShellQuote(shortFile));
  // The exit code says that the record is bad, yet stdout still carries the full JSON with the
  // fields and the problems.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("not a valid settings record"), std::string::npos) << run.err;
  json shown = json::parse(run.out);
  EXPECT_EQ(shown["fields"]["dmSize"], 188);
  EXPECT_FALSE(shown["fields"].contains("privSignature"));
  EXPECT_EQ(shown["problems"], json::array({"the record is 100 bytes; a settings record is 2848",
                                            "dmSize is 188, not 220"}));

  record = SoundRecord();
  record.priv.privSignature = 0;
  record.priv.macroId = 0x8000;
  std::fill(std::begin(record.priv.holdUserName), std::end(record.priv.holdUserName), u'x');
  // Index 5 is the last place of a name that holds 5 characters and a NUL. The places before it
  // are zero, yet the name is refused: the last element itself must be NUL. The same goes for
  // lfFaceName[31] below.
  record.priv.ticket.stampNames[3][5] = 'x';
  record.priv.stampFont.lfFaceName[31] = u'x';
  run = RunPxdrv("settings show --json " + ShellQuote(WriteRecord("bad.bin", record)));
  EXPECT_EQ(run.exitCode, 1);
  shown = json::parse(run.out);
  // The list does not follow the assignments above: stampFont was changed last but comes before
  // holdUserName.
  EXPECT_EQ(
      shown["problems"],
      json::array({"privSignature is 0x00000000, not \"PRIV\" (0x56495250)",
                   "macroId is 0x8000, above 0x7FFF", "stampFont.lfFaceName does not end in NUL",
                   "holdUserName does not end in NUL", "stampNames[3] does not end in NUL"}));
  // an unterminated text is shown with all its characters
  EXPECT_EQ(shown["fields"]["holdUserName"].get<std::string>().size(), 128u);

  // A file that cannot be read gives 2, while a readable but bad record gives 1.
  run = RunPxdrv("settings show " + ShellQuote(StatePath("missing.bin").string()));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("cannot read"), std::string::npos);
}

TEST(SettingsSetCommand, WritesTheNamedFields) {
  const std::string in = WriteRecord("in.bin", SoundRecord());
  const std::filesystem::path out = StatePath("out.bin");
  // The assignments cover numbers in decimal and hexadecimal, whole arrays and single elements,
  // wide and code page texts, and raw bytes. featureOptions[5] is set before the two-element
  // array, so the later array must leave element 5 alone. The single quotes keep brackets and
  // spaces from the shell.
  PxdrvRun run = RunPxdrv(
      "settings set " + ShellQuote(in) +
      " dmCopies=12 holdMode=0x101 destinationMode=-2 'trayPaper[3]=[9,-1]' 'trayPaper[11][1]=0x7' "
      "'featureOptions[5]=255' 'featureOptions=[1,2]' ticketPagesPerSheet=4 "
      "'dmDeviceName=Büro 3' stampFont.lfFaceName=Arial 'overlayText=Entwurf é' "
      "'stampNames[2]=Tue' 'reserved00C=0aff' -o " +
      ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<BYTE> bytes = ReadBytes(out);
  ASSERT_EQ(bytes.size(), 2848u);
  EXPECT_EQ(Number(bytes, 86, 2), 12);
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x1C4, 2), 0x101);
  // -2 as a 16-bit number is 0x10000 - 2 = 0xFFFE.
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x186, 2), 0xFFFE);
  // trayPaper has pairs of 4-byte numbers, 8 bytes a row: row 3 starts at 3 * 8 = 24, and [11][1]
  // lies at 11 * 8 + 4 = 92.
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x410 + 24, 4), 9);
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x410 + 28, 4), 0xFFFFFFFF);
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x410 + 92, 4), 7);
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x78, 1), 1);
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x79, 1), 2);
  // Still 255: an array shorter than the field writes only the elements it has.
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x7D, 1), 255);
  EXPECT_EQ(Number(bytes, TICKET_OFFSET + 72, 4), 4);
  const std::u16string device = u"B\u00FCro 3";
  EXPECT_EQ(std::memcmp(bytes.data(), device.data(), device.size() * 2), 0);
  // The zero word after the six characters, at offset 12, ends the name.
  EXPECT_EQ(Number(bytes, device.size() * 2, 2), 0);
  // The face name lies 28 bytes into the font structure; 12 bytes are five UTF-16 characters and
  // the NUL.
  EXPECT_EQ(std::memcmp(bytes.data() + PRIVATE_OFFSET + 0x114 + 28, u"Arial", 12), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + TICKET_OFFSET + 96, "Entwurf \xE9", 10), 0);  // code page 1252
  // A stamp name takes 6 bytes, so number 2 starts at 2 * 6 = 12; the fourth compared byte is the
  // NUL.
  EXPECT_EQ(std::memcmp(bytes.data() + TICKET_OFFSET + 432 + 12, "Tue", 4), 0);
  // Raw bytes are stored in the order written, 0A then FF, which reads back as the little-endian
  // word 0xFF0A.
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x0C, 2), 0xFF0A);
}

// Every refusal is one line on stderr, exit code 2, and no output file.
TEST(SettingsSetCommand, RefusesBadAssignmentsAndWritesNothing) {
  const std::string in = WriteRecord("in.bin", SoundRecord());
  const std::string shortFile = WriteRecord("short.bin", SoundRecord(), 2000);
  struct Case {
    std::string file;
    std::string assignment;
    std::string message;
  };
  // Most values lie just past a limit: index 64 of 64 options, 32768 for a signed 16-bit number,
  // 32 characters where 31 and a NUL fit. The bytes E2 98 83 are one UTF-8 character that code
  // page 1252 does not have.
  const Case cases[] = {
      {in, "nosuch=1", "no settings field named 'nosuch'"},
      {in, "'featureOptions[64]=1'", "no settings field named 'featureOptions[64]'"},
      {in, "dmCopies=32768", "dmCopies: 32768 is out of range (i16: -32768..32767)"},
      {in, "holdPin=-1", "holdPin: -1 is out of range (u16: 0..65535)"},
      {in, "macroId=0x100000000", "macroId: 0x100000000 is out of range (u32: 0..4294967295)"},
      {in, "dmCopies=twelve", "dmCopies: twelve is not a number"},
      {in, "dmCopies", "expected NAME=VALUE, got 'dmCopies'"},
      {in, "dmFormName=" + std::string(32, 'x'),
       "dmFormName: the text has 32 characters; the field holds at most 31"},
      {in, "'stampNames[0]=Monday'",
       "stampNames[0]: the text has 6 characters; the field holds at most 5"},
      {in, "'overlayText=\xE2\x98\x83'",
       "overlayText: the text has characters that the ANSI code page (1252) lacks"},
      {in, "'featureOptions=[1,300]'", "featureOptions[1]: 300 is out of range (u8: 0..255)"},
      {in, "'trayPaper=[[1,2,3]]'", "trayPaper[0]: the array has 3 elements; the field holds 2"},
      {in, "'stampFont={\"lfNope\":1}'", "stampFont: no member named 'lfNope'"},
      {shortFile, "dmCopies=1", "is 2000 bytes; a settings record is 2848"},
  };
  // One output path serves all cases, and it must not exist after any of them.
  const std::filesystem::path out = StatePath("refused.bin");
  for (const Case& c : cases) {
    // a good assignment before the bad one changes nothing either
    PxdrvRun run = RunPxdrv("settings set " + ShellQuote(c.file) + " dmCopies=2 " + c.assignment +
                            " -o " + ShellQuote(out.string()));
    EXPECT_EQ(run.exitCode, 2) << c.assignment;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.assignment << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.assignment;
  }
}

TEST(SettingsDefaultsCommand, WritesTheDefaultRecord) {
  const std::string model = ShellQuote(SourcePath("models/BITTERN.PPD").string());
  const std::filesystem::path out = StatePath("defaults.bin");
  PxdrvRun run = RunPxdrv("settings defaults --model " + model +
                          " --metric --device-name 'Büro' -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<BYTE> bytes = ReadBytes(out);
  ASSERT_EQ(bytes.size(), 2848u);
  const std::u16string device = u"B\u00FCro";
  // 10 bytes: four UTF-16 characters of two bytes and the closing zero word.
  EXPECT_EQ(std::memcmp(bytes.data(), device.data(), 10), 0);  // with its NUL
  EXPECT_EQ(Number(bytes, 64, 2), 0x401);
  EXPECT_EQ(Number(bytes, 68, 2), 220);
  EXPECT_EQ(Number(bytes, 78, 2), 9);  // A4
  EXPECT_EQ(std::memcmp(bytes.data() + PRIVATE_OFFSET + 4, "PRIV", 4), 0);
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x470, 2), 0x0761);
  // 1816 + 1028 = 2844, so this mark fills the last four bytes of the record.
  EXPECT_EQ(std::memcmp(bytes.data() + TICKET_OFFSET + 1028, "EOSC", 4), 0);
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x110, 4), 0);  // the graphics library's stamp flags
  run = RunPxdrv("settings show " + ShellQuote(out.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;

  // Writes over the first file, this time with --ui and without --metric or a device name. The
  // paper then becomes Letter, the name is empty, and the stamp flags and font are filled in.
  run = RunPxdrv("settings defaults --ui --model " + model + " -o " + ShellQuote(out.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  bytes = ReadBytes(out);
  EXPECT_EQ(Number(bytes, 78, 2), 1);  // Letter
  EXPECT_EQ(Number(bytes, 0, 2), 0);   // no device name
  EXPECT_EQ(Number(bytes, PRIVATE_OFFSET + 0x110, 4), 6);
  EXPECT_EQ(std::memcmp(bytes.data() + PRIVATE_OFFSET + 0x114 + 28, u"Arial", 12), 0);
}

TEST(SettingsDefaultsCommand, RefusesBadInputAndWritesNothing) {
  const std::string model = ShellQuote(SourcePath("models/BITTERN.PPD").string());
  // The file exists and can be read, so it fails as a model description with exit code 1, not as
  // an unreadable file with 2.
  const std::string empty = WriteBytes("empty.ppd", "", 0);
  const std::filesystem::path out = StatePath("refused-defaults.bin");
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {"--model " + ShellQuote(StatePath("missing.ppd").string()), 2, "cannot read"},
      {"--model " + ShellQuote(empty), 1, "not a usable model description"},
      {"--model " + model + " --device-name " + std::string(32, 'n'), 2,
       "--device-name: the name has 32 characters; a device name holds at most 31"},
  };
  // Besides the exit code, each case must leave the output file uncreated, whether the model or
  // the device name was at fault.
  for (const Case& c : cases) {
    PxdrvRun run = RunPxdrv("settings defaults " + c.arguments + " -o " + ShellQuote(out.string()));
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
  }
}
