// pxdrv printer add|list|show|remove|data, run as a user would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pxdrv_run.h"
#include "support/state.h"

namespace {

// A state directory of the test's own, so printers of other tests never show.
class PrinterCommandsTest : public testing::Test {
 protected:
  // The running test's name goes into the path, so each test of this fixture starts with a
  // directory of its own and can check the whole output of "list".
  void SetUp() override {
    state_ = TemporaryStateEnvironment::Directory() /
             ("printers-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(state_);
  }
  // Puts --state after the caller's arguments. They reach a shell, so a name with spaces or
  // backslashes must already be quoted in them.
  PxdrvRun Run(const std::string& arguments) {
    return RunPxdrv("printer " + arguments + " --state " + ShellQuote(state_.string()));
  }
  // The ASSERT returns from Add alone, not from the calling test, so after a failed add the test
  // runs on and fails again at its later checks.
  void Add(const std::string& name) {
    PxdrvRun run = Run("add " + ShellQuote(name) + " --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) +
                       " --port USB001");
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  // A failed show is recorded first with its stderr. If stdout then holds no JSON, parse throws
  // and ends the test.
  nlohmann::json Show(const std::string& name) {
    PxdrvRun run = Run("show " + ShellQuote(name));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return nlohmann::json::parse(run.out);
  }
  std::filesystem::path state_;
};

}  // namespace

TEST_F(PrinterCommandsTest, AddListShowRemove) {
  Add("Office Laser");
  // The driver's printer event assigned its print processor.
  EXPECT_EQ(Run("list").out, "Office Laser\tCorvane Bittern\tUSB001\tCVMFP PRINT\n");
  // Asked for in lower case on purpose: the lookup ignores case, while the answer below carries
  // the name as it was added.
  nlohmann::json shown = Show("office laser");
  EXPECT_EQ(shown["name"], "Office Laser");
  EXPECT_EQ(shown["driver"]["name"], "Corvane Bittern");
  EXPECT_EQ(shown["driver"]["dataFile"], "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\BITTERN.PPD");
  // The state directory stands in for the Windows drive: "C:\Windows\..." above is the file
  // "C/Windows/..." below state_.
  EXPECT_TRUE(std::filesystem::exists(state_ / "C/Windows/System32/spool/drivers/x64/3/BITTERN.PPD"));
  EXPECT_EQ(shown["port"], "USB001");
  EXPECT_EQ(shown["printProcessor"], "CVMFP PRINT");
  // The array counts from 0, so index 8 is the ninth form, in line with the Windows paper number 9
  // for A4.
  EXPECT_EQ(shown["forms"][8]["name"], "A4");
  const bool modelForm = std::any_of(shown["forms"].begin(), shown["forms"].end(),
                                     [](const nlohmann::json& form) { return form["kind"] == "printer"; });
  EXPECT_TRUE(modelForm) << "the model's page sizes became printer forms";
  EXPECT_EQ(shown["defaultSettings"]["dmDriverVersion"], 345);
  // dmSize and dmDriverExtra add up to the full settings record: 220 + 2628 = 2848 bytes.
  EXPECT_EQ(shown["defaultSettings"]["dmSize"], 220);
  EXPECT_EQ(shown["defaultSettings"]["dmDriverExtra"], 2628);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(shown["printerData"]["Forms?"], (nlohmann::json{{"type", "dword"}, {"value", 2}}));
  EXPECT_EQ(shown["printerData"]["PrinterDataSize"]["value"], 108);
  // Two keys differ only in case: "printerData" lists the stored values by name with their types,
  // "PrinterData" holds the fields decoded from the binary record.
  EXPECT_EQ(shown["PrinterData"]["pdVersion"], 345);
  EXPECT_EQ(shown["PrinterData"]["pdSize"], 108);
  EXPECT_EQ(shown["PrinterData"]["languageIndex"], 0);  // English

  EXPECT_EQ(Run("remove 'Office Laser'").exitCode, 0);
  // With no printers left, list still succeeds and prints nothing; an empty list is not an error.
  PxdrvRun empty = Run("list");
  EXPECT_EQ(empty.exitCode, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
  PxdrvRun gone = Run("show 'Office Laser'");
  EXPECT_EQ(gone.exitCode, 2);
  EXPECT_EQ(gone.err, "pxdrv: no printer named \"Office Laser\"\n");
}

TEST_F(PrinterCommandsTest, DataValuesAreSetDecodedAndDeleted) {
  Add("P");
  // 345 and 108 in the first two words, free memory 0x100000 at offset 8.
  std::string record = "59016c00000000000000100000000000" + std::string(184, '0');
  // The record is 32 + 184 = 216 hex digits, so 108 bytes, the same size that its second word
  // states. One call sets all four values.
  PxdrvRun run = Run("data P --set FreeMem=dword:0x2000 --set Permission=dword:1 --set CstPaper=sz:Legal "
                     "--set PrinterData=binary:" + record);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json shown = Show("P");
  // The value went in as hexadecimal 0x2000 and comes back as the JSON number 8192.
  EXPECT_EQ(shown["printerData"]["FreeMem"], (nlohmann::json{{"type", "dword"}, {"value", 8192}}));
  EXPECT_EQ(shown["printerData"]["CstPaper"], (nlohmann::json{{"type", "sz"}, {"value", "Legal"}}));
  EXPECT_EQ(shown["printerData"]["PrinterData"]["type"], "binary");
  EXPECT_EQ(shown["PrinterData"]["pdVersion"], 345);
  EXPECT_EQ(shown["PrinterData"]["pdSize"], 108);
  EXPECT_EQ(shown["PrinterData"]["freeMemory"], 0x100000);
  EXPECT_EQ(shown["PrinterData"]["installedOptions"], nlohmann::json(std::vector<int>(64, 0)));

  // "cstpaper" deletes the value set as "CstPaper", so value names ignore case like printer names.
  ASSERT_EQ(Run("data P --delete Permission --delete cstpaper").exitCode, 0);
  // Without --set or --delete, data prints the values themselves as the top-level object, not
  // below "printerData" as show does.
  nlohmann::json data = nlohmann::json::parse(Run("data P").out);
  EXPECT_FALSE(data.contains("Permission"));
  EXPECT_FALSE(data.contains("CstPaper"));
  EXPECT_TRUE(data.contains("FreeMem"));
}

TEST_F(PrinterCommandsTest, BadInputChangesNothing) {
  Add("P");
  // Kept as raw text, so the comparison after the loop notices a change in any value, its type or
  // its formatting.
  const std::string data = Run("data P").out;
  // The cases sit just past a limit or break one rule: 4294967296 is 2^32, one more than a dword
  // holds, "abc" is half a byte short, and "zz" is not hexadecimal. "Ok=dword:1 --delete Missing"
  // pairs a good change with a bad one, so it shows that a call is applied whole or not at all.
  struct Case {
    std::string arguments;
    int exitCode;
  } const cases[] = {
      {"data P --set X=dword:4294967296", 2},
      {"data P --set X=dword:12abc", 2},
      {"data P --set X=binary:abc", 2},
      {"data P --set X=binary:zz", 2},
      {"data P --set X=text:hello", 2},
      {"data P --set =dword:1", 2},
      {"data P --set Ok=dword:1 --delete Missing", 2},
      {"data Nobody --set X=dword:1", 2},
      {"add P --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()), 2},
      {"add 'A\\B' --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()), 2},
      {"add Q --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()) + " --processor 'No Such Processor'", 2},
      {"add Q --model /nonexistent.PPD", 2},
      {"remove Nobody", 2},
  };
  for (const Case& c : cases) {
    PxdrvRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.err;
    // rfind with position 0 can match only at the start, so this is a "begins with" test.
    EXPECT_EQ(run.err.rfind("pxdrv: ", 0), 0u) << c.arguments;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.arguments << ": one line";
  }
  EXPECT_EQ(Run("data P").out, data);
  // P is still the one printer: the failed adds of Q left no entry, and neither the second add of
  // P nor the remove touched it.
  EXPECT_EQ(Run("list").out, "P\tCorvane Bittern\tUSB001\tCVMFP PRINT\n");
}

TEST_F(PrinterCommandsTest, NamesWithControlCharactersAreRefusedAndNeverEchoed) {
  struct Case {
    // The raw bytes handed to the command, with a real control character in them.
    std::string name;
    // The name as the message must print it: in quotes, with the control byte spelled as a
    // backslash, x and two hex digits. Failure texts below use this form too, which keeps raw
    // control bytes out of the test log.
    std::string shown;
  } const cases[] = {
      {"a\rb", "\"a\\x0db\""},
      {"a\nb", "\"a\\x0ab\""},
      {"\x1b[2J", "\"\\x1b[2J\""},
      {"del\x7f", "\"del\\x7f\""},
  };
  for (const Case& c : cases) {
    PxdrvRun run = Run("add " + ShellQuote(c.name) + " --model " + ShellQuote(SourcePath("models/BITTERN.PPD").string()));
    EXPECT_EQ(run.exitCode, 2) << c.shown;
    // Compares all of stderr, so a raw control byte anywhere in it would fail the test.
    EXPECT_EQ(run.err, "pxdrv: cannot add printer " + c.shown +
                           ": not a valid printer name (it must not be empty or hold \"\\\", \",\" or a control "
                           "character)\n");
  }
  EXPECT_EQ(Run("list").out, "");
}
