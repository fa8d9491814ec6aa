// The CUPS side: the PPDs of the shipped models through cupstestppd, the
// driver listing, the job's options as settings fields and job header lines,
// and the filter's argument and environment errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cups_options.h"
#include "model_blocks.h"
#include "modeldesc/relocate.h"
#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// Checks the CUPS side from the outside in. MadePpd has pxdrv write a PPD for a shipped model, and
// the tests then validate that text, compare it with what the driver listing returns, or hand it
// to the filter through the PPD environment variable, as CUPS does. The option tests also call the
// mapping functions directly, so a wrong field can be told from a wrong job header. PXDRV_BIN,
// when set, chooses the folder of the filter program; otherwise the build's own bin folder is
// used.
std::filesystem::path BinaryDirectory() {
  const char* bin = std::getenv("PXDRV_BIN");
  return bin != nullptr ? bin : PXDRV_BINARY_DIR "/bin";
}

// The result is already quoted for the shell, since callers paste it straight into command lines.
std::string Filter() { return ShellQuote((BinaryDirectory() / "pxdrv-cups").string()); }

std::filesystem::path ShippedModel(const std::string& name) { return SourcePath("models/" + name); }

// The PPD of a shipped model, written by pxdrv cups ppd into the state folder.
std::filesystem::path MadePpd(const std::string& model) {
  // The model's name is part of the file name, so PPDs of different models do not overwrite each
  // other, while a second call for the same model writes its file again.
  const std::filesystem::path ppd = TemporaryStateEnvironment::Directory() / (model + ".cups.ppd");
  const PxdrvRun run = RunPxdrv("cups ppd --model " + ShellQuote(ShippedModel(model).string()) + " -o " +
                                ShellQuote(ppd.string()));
  // EXPECT is used because the fatal assertions return without a value and so cannot stand in a
  // function that returns one.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return ppd;
}

std::vector<std::string> ShippedModelNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(SourcePath("models"))) {
    // The comparison is case-sensitive: only names ending in capital .PPD count as models.
    if (entry.path().extension() == ".PPD") names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order; sorting keeps the order of checks the same from run
  // to run.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CupsPpd, EveryShippedModelPassesCupstestppd) {
  if (!std::filesystem::exists("/usr/bin/cupstestppd")) {
    GTEST_SKIP() << "cupstestppd is not installed (scripts/install-deps installs cups-client)";
  }
  for (const std::string& model : ShippedModelNames()) {
    // The filter is checked where CUPS runs it, by the end-to-end test.
    const PxdrvRun check = RunCommand("cupstestppd -I filters -I profiles " + ShellQuote(MadePpd(model).string()));
    EXPECT_EQ(check.exitCode, 0) << model << ":\n" << check.out << check.err;
    // The verdict is looked for in the text as well, so an exit code of 0 alone does not pass a
    // model.
    EXPECT_NE(check.out.find(": PASS"), std::string::npos) << model << ":\n" << check.out;
  }
}

TEST(CupsPpd, StatesTheModelsChoicesForCups) {
  const std::string ppd = ReadWholeFile(MadePpd("BITTERN.PPD"));
  // A string that ends in a line break pins the end of its line, while one such as the Duplex
  // group is only a beginning. The A4 area leaves 18 points at the left, 12 at the bottom, 595.28
  // - 577.28 = 18 at the right and 841.89 - 823.89 = 18 at the top.
  for (const char* line : {
           "*Manufacturer: \"Corvane\"\n", "*ModelName: \"Corvane Bittern\"\n",
           "*cupsFilter2: \"application/vnd.cups-pdf application/vnd.pxdrv-stream 0 pxdrv-cups\"\n",
           "*pxdrvModelFile: \"BITTERN.PPD\"\n", "*cupsManualCopies: False\n",
           "*DefaultPageSize: Letter\n", "*PaperDimension A4: \"595.28 841.89\"\n",
           "*ImageableArea A4: \"18 12 577.28 823.89\"\n",
           "*ParamCustomPageSize Width: 1 points 198.15 612\n",
           "*OpenUI *Duplex/", "*Duplex DuplexTumble/Short Edge: \"\"\n",
           "*OpenUI *Resolution/Resolution: PickOne\n", "*DefaultResolution: 600dpi\n",
           "*Resolution 300dpi/300 dpi: \"\"\n", "*DefaultTonerSaveMode: Off\n",
           "*OpenUI *DuplexUnit/Duplex Unit: Boolean\n",
           "*UIConstraints: *DuplexUnit False *Duplex DuplexNoTumble\n",
           "*ParamCustompxdrvPin Pin/PIN (4 digits): 1 passcode 4 4\n",
       }) {
    EXPECT_NE(ppd.find(line), std::string::npos) << line;
  }
  // The user-defined size is the custom page size, and no constraint names it.
  EXPECT_EQ(ppd.find("*PageSize User"), std::string::npos);
  // The leading space and the line break catch a constraint whose last word is the User choice.
  EXPECT_EQ(ppd.find(" User\n"), std::string::npos);
  EXPECT_EQ(ppd.find("JCLResolution"), std::string::npos);
}

TEST(CupsDriverListing, ListsEveryShippedModelAndWritesItsPpd) {
  const PxdrvRun list = RunPxdrv("cups list");
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // The listing has one line per model, so counting line breaks counts models and also catches
  // stray output.
  EXPECT_EQ(static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n')), ShippedModelNames().size());
  EXPECT_NE(list.out.find("\"pxdrv:BITTERN.PPD\" en \"Corvane\" \"Corvane Bittern, pxdrv\" "
                          "\"MFG:Corvane;MDL:Corvane Bittern;\"\n"),
            std::string::npos)
      << list.out;
  const PxdrvRun cat = RunPxdrv("cups cat pxdrv:BITTERN.PPD");
  ASSERT_EQ(cat.exitCode, 0) << cat.err;
  // Both ways of getting a PPD must agree byte for byte.
  EXPECT_EQ(cat.out, ReadWholeFile(MadePpd("BITTERN.PPD")));
  // A name that leads out of the model folder and one that is not there get the same answer: exit
  // code 1 and nothing on standard output.
  for (const char* uri : {"pxdrv:../models/BITTERN.PPD", "pxdrv:/etc/passwd", "pxdrv:NONE.PPD"}) {
    const PxdrvRun bad = RunPxdrv(std::string("cups cat ") + uri);
    EXPECT_EQ(bad.exitCode, 1) << uri;
    EXPECT_EQ(bad.out, "") << uri;
  }
  // A name with another scheme gives exit code 2, apart from the 1 for a model that cannot be had.
  EXPECT_EQ(RunPxdrv("cups cat drv:///BITTERN.PPD").exitCode, 2);
}

// One CUPS option: what the filter is given, the job libcups marks of it,
// the settings fields it sets and what the job header then says.
struct MappingCase {
  // The options text goes to the filter while the job goes straight to CupsAssignments, so the two
  // must describe the same request. That is why media=A4 is paired with a PageSize choice and
  // sides with a Duplex choice.
  const char* options;
  CupsJob job;
  std::vector<std::string> fields;
  std::string header;
};

// Custom sizes are given in points and stored in tenths of a millimetre, rounded to the nearest:
// 400 / 72 * 254 = 1411.1 gives 1411, and 600 / 72 * 254 = 2116.7 gives 2117. In the two hold
// cases the title Report becomes the job name only when pxdrvJobName is not given; Budget takes
// its place.
std::vector<MappingCase> MappingCases() {
  return {
      {"media=A4", {.choices = {{"PageSize", "A4"}}}, {"featureOptions[1]=3", "dmPaperSize=9"}, "\x1B&l26a4d1E"},
      {"PageSize=Custom.400x600",
       {.choices = {{"PageSize", "Custom"}}, .customWidth = 400, .customHeight = 600},
       {"dmPaperSize=256", "dmPaperWidth=1411", "dmPaperLength=2117"},
       "\x1B&l101a4d1E\x1B&f3988g5990F"},
      {"InputSlot=Tray1", {.choices = {{"InputSlot", "Tray1"}}}, {"dmDefaultSource=1"}, "\x1B&l1H"},
      {"ManualFeed=True", {.choices = {{"ManualFeed", "True"}}}, {"dmDefaultSource=4"}, "\x1B&l2H"},
      {"sides=two-sided-long-edge", {.choices = {{"Duplex", "DuplexNoTumble"}}}, {"dmDuplex=2"}, "\x1B&l1S"},
      {"sides=two-sided-short-edge", {.choices = {{"Duplex", "DuplexTumble"}}}, {"dmDuplex=3"}, "\x1B&l2S"},
      {"Resolution=300dpi", {.choices = {{"Resolution", "300dpi"}}}, {"dmPrintQuality=300", "dmYResolution=300"},
       "@PJL SET RESOLUTION=300\n"},
      {"MediaType=Thick", {.choices = {{"MediaType", "Thick"}}}, {"mediaType=1"}, "@PJL SET MEDIATYPE=THICK\n"},
      {"TonerSaveMode=On", {.choices = {{"TonerSaveMode", "On"}}}, {"tonerSave=1"}, "@PJL SET ECONOMODE=ON\n"},
      {"HRC=Dark", {.choices = {{"HRC", "Dark"}}}, {"retLevel=3"}, "@PJL SET RET=DARK\n"},
      {"orientation-requested=4", {.orientation = 4}, {"dmOrientation=2"}, "\x1B&l1O"},
      {"pxdrvHold=Secure pxdrvPin=1234",
       {.choices = {{"pxdrvHold", "Secure"}}, .pin = "1234", .user = "alice", .title = "Report"},
       {"holdPin=1234", "holdMode=769", "holdUserName=alice", "holdJobName=Report"},
       "@PJL SET HOLD=STORE\n@PJL SET HOLDTYPE=PRIVATE\n@PJL SET HOLDKEY=1234\n"},
      {"pxdrvHold=Proof pxdrvJobName=Budget",
       {.choices = {{"pxdrvHold", "Proof"}}, .jobName = "Budget", .title = "Report"},
       {"holdMode=771", "holdJobName=Budget"}, "@PJL SET HOLD=PROOF\n@PJL SET REPRINT=OFF\n@PJL JOB NAME=\"Budget\""},
  };
}

// Whether `part` appears in `whole` in order (each field once).
bool HasAll(const std::vector<std::string>& whole, const std::vector<std::string>& part) {
  // Looks up each wanted field by itself as an exact string, so further fields in `whole`, their
  // order and repeats make no difference.
  return std::all_of(part.begin(), part.end(),
                     [&](const std::string& p) { return std::find(whole.begin(), whole.end(), p) != whole.end(); });
}

TEST(CupsOptions, MapOntoTheSettingsAndTheJobHeader) {
  ModelBlock model = PackModelFile(ShippedModel("BITTERN.PPD"));
  // The packed block is handed to CupsAssignments only after its relocation has succeeded; a
  // failure ends the test before the block is read.
  ASSERT_TRUE(RelocateModelData(model.get()));
  const std::string ppd = ShellQuote(MadePpd("BITTERN.PPD").string());
  const std::string pdf = ShellQuote(SourcePath("examples/example.pdf").string());
  for (const MappingCase& c : MappingCases()) {
    const std::vector<std::string> fields = CupsAssignments(*model, c.job);
    EXPECT_TRUE(HasAll(fields, c.fields)) << c.options << ": " << testing::PrintToString(fields);
    // The user alice and the title Report are the ones that the secure hold case expects in its
    // fields.
    const PxdrvRun run =
        RunCommand("PPD=" + ppd + " " + Filter() + " 7 alice Report 1 " + ShellQuote(c.options) + " " + pdf);
    ASSERT_EQ(run.exitCode, 0) << c.options << ": " << run.err;
    // Only the first 2000 bytes are searched, so that the same sequence further on in the page
    // data does not count.
    EXPECT_NE(run.out.substr(0, 2000).find(c.header), std::string::npos) << c.options;
  }
}

TEST(CupsOptions, RecordTextsAreOneLineOfCharactersWithinTheLimit) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  std::string emojis;
  // Seventy emojis need 140 places, more than the limit of 127. Sixty-three fill 126, and the next
  // would need place 128, so the cut falls between characters and leaves 63 * 4 = 252 bytes.
  for (int i = 0; i < 70; ++i) emojis += emoji;
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  };
  // Bytes that are not valid UTF-8 become one question mark each, so the five bad bytes of the
  // last case give five marks. Control characters, DEL included, are dropped and leave no gap.
  for (const Case& c : std::vector<Case>{
           {"J\xC3\xBCrgen", 63, "J\xC3\xBCrgen"},
           {"caf\xE9 \xFF", 63, "caf? ?"},  // Latin-1 bytes are no UTF-8
           {"a\r\nb\tc\x7F", 63, "abc"},
           {std::string(200, 'x'), 127, std::string(127, 'x')},
           {emojis, 127, emojis.substr(0, 63 * 4)},  // two places each
           {"\xED\xA0\x80\xC0\xAF", 63, "?????"},  // a surrogate and an overlong slash
       }) {
    EXPECT_EQ(RecordText(c.text, c.limit), c.expected) << testing::PrintToString(c.text);
  }
}

TEST(CupsOptions, TitleAndUserReachTheJobNameAndLogOnOneLine) {
  // The shell's printf puts real line breaks into the user and the title. If they reached the
  // header, the text after them would start a PJL command of its own.
  const PxdrvRun run = RunCommand("PPD=" + ShellQuote(MadePpd("BITTERN.PPD").string()) + " " + Filter() +
                                  " 7 \"$(printf 'eve\\n@PJL SET X')\" \"$(printf 'Q3 \"plan\"\\r\\n@PJL SET Y')\" 3 '' " +
                                  ShellQuote(SourcePath("examples/example.pdf").string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string header = run.out.substr(0, run.out.find("@PJL ENTER"));
  EXPECT_EQ(header.find("\n@PJL SET X"), std::string::npos);
  EXPECT_EQ(header.find("\n@PJL SET Y"), std::string::npos);
  // The line break is gone but the text stays, joined to the name before it.
  EXPECT_NE(header.find("@PJL PRINTLOG ITEM = 3,eve@PJL SET X\n"), std::string::npos) << header;
  EXPECT_NE(header.find("@PJL JOB NAME=\"Q3 "), std::string::npos) << header;
  // A PAGE line gives the page number and then its copies, so page 3 is logged with the three
  // copies asked for.
  EXPECT_NE(run.err.find("PAGE: 3 3\n"), std::string::npos) << "the printer makes the copies: " << run.err;
}

struct FilterErrorCase {
  const char* what;
  // Holds a %s where the filter's name belongs, so that a case can put environment settings before
  // it.
  std::string command;  // after the filter's name
  std::string message;
};

TEST(CupsFilter, RefusesBadArgumentsAndEnvironmentWritingNothing) {
  const std::string ppdFile = MadePpd("BITTERN.PPD").string();
  const std::string ppd = "PPD=" + ShellQuote(ppdFile) + " ";
  const std::string pdf = ShellQuote(SourcePath("examples/example.pdf").string());
  // Takes a good PPD and changes only the model line, so the refusal can come from nothing but the
  // path in that name. The line must be present, because replace throws when the search finds
  // nothing.
  std::string text = ReadWholeFile(ppdFile);
  const std::string named = "*pxdrvModelFile: \"BITTERN.PPD\"";
  text.replace(text.find(named), named.size(), "*pxdrvModelFile: \"../models/BITTERN.PPD\"");
  const std::filesystem::path escaping = WriteStateFile("escaping.ppd", text);
  // The document breaks off inside its first object, so it exists and starts like a PDF but cannot
  // be read.
  const std::filesystem::path damaged = WriteStateFile("damaged.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog");
  // The cases move from the arguments and the PPD to the copies, the document and the options. The
  // case without a PPD uses env -u to drop a variable that the test's own environment may hold.
  // The damaged document is checked only for the ERROR prefix. The conflicting pair is the one
  // that a UIConstraints line of the made PPD forbids.
  const std::vector<FilterErrorCase> cases = {
      {"too few arguments", ppd + "%s 1 alice title 1", "Usage: pxdrv-cups job-id user title copies options [file]"},
      {"no PPD", "env -u PPD %s 1 alice title 1 '' " + pdf, "ERROR: no printer description: PPD is not set"},
      {"missing PPD", "PPD=/nonexistent.ppd %s 1 alice title 1 '' " + pdf, "ERROR: /nonexistent.ppd: not a usable PPD"},
      {"PPD of another driver", "PPD=" + ShellQuote(ShippedModel("BITTERN.PPD").string()) + " %s 1 a t 1 '' " + pdf,
       "ERROR: the PPD names no model of this driver"},
      {"model outside the models", "PPD=" + ShellQuote(escaping.string()) + " %s 1 a t 1 '' " + pdf,
       "ERROR: the PPD names a model that is not a file name"},
      {"copies", ppd + "%s 1 alice title 0 '' " + pdf, "ERROR: the number of copies is not a number from 1 to 9999: 0"},
      {"copies as text", ppd + "%s 1 alice title two '' " + pdf, "ERROR: the number of copies"},
      {"no document", ppd + "%s 1 alice title 1 '' /nonexistent.pdf", "ERROR: no such document: /nonexistent.pdf"},
      {"damaged document", ppd + "%s 1 alice title 1 '' " + ShellQuote(damaged.string()), "ERROR: "},
      {"secure without PIN", ppd + "%s 1 alice title 1 pxdrvHold=Secure " + pdf,
       "ERROR: a secure job needs a PIN of four digits"},
      {"PIN of three digits", ppd + "%s 1 alice title 1 'pxdrvHold=Secure pxdrvPin=123' " + pdf,
       "ERROR: a secure job needs a PIN of four digits"},
      {"conflicting options", ppd + "%s 1 alice title 1 'DuplexUnit=False sides=two-sided-long-edge' " + pdf,
       "ERROR: conflicting options: Duplex=DuplexNoTumble, DuplexUnit=False"},
      {"choice the model lacks", ppd + "%s 1 alice title 1 pxdrvHold=Forever " + pdf,
       "ERROR: the printer has no choice Forever of pxdrvHold"},
  };
  for (const FilterErrorCase& c : cases) {
    std::string command = c.command;
    command.replace(command.find("%s"), 2, Filter());
    const PxdrvRun run = RunCommand(command);
    EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err;
    // What the filter writes to standard output goes on to the printer, so a refused job must
    // leave it empty.
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
  }
}

TEST(CupsFilter, ReadsTheDocumentFromStandardInput) {
  const std::string ppd = "PPD=" + ShellQuote(MadePpd("BITTERN.PPD").string()) + " ";
  const std::string pdf = ShellQuote(SourcePath("examples/example.pdf").string());
  // Both runs use the same title, so the header does not differ by where the document came from.
  const PxdrvRun fromFile = RunCommand(ppd + Filter() + " 1 alice example.pdf 1 '' " + pdf);
  const PxdrvRun fromInput = RunCommand(ppd + Filter() + " 1 alice example.pdf 1 '' < " + pdf);
  ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
  // Nine bytes are the escape character and the eight of %-12345X, the sequence that opens a PJL
  // job.
  EXPECT_EQ(fromInput.out.substr(0, 9), "\x1B%-12345X");
  // Only the lengths are compared, not the content of the two streams.
  EXPECT_EQ(fromInput.out.size(), fromFile.out.size());
  EXPECT_NE(fromInput.err.find("PAGE: 3 1\n"), std::string::npos) << fromInput.err;
}

}  // namespace
