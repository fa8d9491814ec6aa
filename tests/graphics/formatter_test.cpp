// The writer's formatters: PCL text through the library formatter, the
// HP-GL/2 formatter with its length conversions, and number lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector/hpgl_format.h"
#include "writer_fixture.h"

namespace {

// The HP-GL/2 bytes a format produces, without the language switch in front.
std::string Hpgl(WriterDevice& device, const char* format, std::initializer_list<FormatArg> args) {
  // Marking the printer as already in HP-GL/2 keeps the switch sequence out of the result. Pending
  // output adds up over calls, so the callers use a new device for each format.
  device->currentLanguage = LANGUAGE_HPGL;
  EXPECT_TRUE(WriteHpglFormattedArgs(device.get(), format, std::span<const FormatArg>(args.begin(), args.size())));
  return device.Pending();
}

struct LengthCase {
  const char* format;
  LONG length;
  SHORT dpi;
  FLOATL plotScale;
  const char* expected;
};

class LengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(LengthTest, PrintsTheLengthInItsUnit) {
  const LengthCase& c = GetParam();
  WriterDevice device;
  device->settings.dm.dmPrintQuality = c.dpi;
  device->plotScale = c.plotScale;
  EXPECT_EQ(Hpgl(device, c.format, {c.length}), c.expected);
}

// At 600 dpi, %m turns -300 dots into -0.5 inch, which is -12.7 mm. %w is nine times the
// millimetres plus 8.5: 6 dots are 0.254 mm, so 2.286 + 8.5 = 10.786. %n counts plotter units,
// 1016 to the inch, and cuts the fraction: 7 dots at 300 dpi are 23.7, printed as 23.
INSTANTIATE_TEST_SUITE_P(
    Conversions, LengthTest,
    testing::Values(LengthCase{"%m", -300, 600, 1.0f, "-12.7000"},  // minus 12.7 mm
                    LengthCase{"%m", 150, 600, 1.0f, "6.3500"},
                    LengthCase{"%m", 300, 600, 0.5f, "6.3500"},     // millimetres times plotScale
                    LengthCase{"%m", 1, 600, 1.0f, ".0423"},        // no integer part
                    LengthCase{"%m", 0, 600, 1.0f, ".0000"},
                    LengthCase{"%m", 20000, 1200, 1.0f, "423.3333"},  // products beyond 32 bits
                    LengthCase{"%w", 0, 600, 1.0f, "8.5000"},
                    LengthCase{"%w", 6, 600, 1.0f, "10.7860"},
                    LengthCase{"%w", 1000, 600, 1.0f, "389.5000"},  // beyond 32 bits too
                    LengthCase{"%n", 600, 600, 1.0f, "1016"},
                    LengthCase{"%n", -300, 600, 1.0f, "-508"},
                    LengthCase{"%n", 7, 300, 1.0f, "23"},
                    LengthCase{"%4n", 7, 300, 1.0f, "23"}));  // a width is skipped

TEST(HpglFormatterTest, WalksTheFormatWithItsOtherConversions) {
  WriterDevice device;
  EXPECT_EQ(Hpgl(device, "SP%d;LB%s%c;%ld%%", {2, "Text", 3, -7}), "SP2;LBText\x03;-7%");
  WriterDevice none;
  // A null string prints as nothing and the text after it still follows.
  EXPECT_EQ(Hpgl(none, "LB%s;", {static_cast<const char*>(nullptr)}), "LB;");
  WriterDevice unknown;
  // An unknown conversion ends the output at that point, so the rest of the format is lost; the
  // call still returns true.
  EXPECT_EQ(Hpgl(unknown, "PA%q;SP1;", {1}), "PA");
  WriterDevice missing;
  // A conversion without an argument prints nothing, but the walk goes on to the end of the
  // format.
  EXPECT_EQ(Hpgl(missing, "PD%d,%d;", {5}), "PD5,;");
}

TEST(HpglFormatterTest, SwitchesThePrinterToHpglFirst) {
  WriterDevice device;
  ASSERT_TRUE(WriteHpglFormatted(device.get(), "PW%m;", 1000));
  EXPECT_EQ(device.Pending(), "\x1b%0BPW42.3333;");
  // After the command nextLanguage is PCL, so HP-GL/2 has to be asked for again by each later
  // command.
  EXPECT_EQ(device->nextLanguage, LANGUAGE_PCL);
}

TEST(WriteFormattedTest, AnswersTheLengthWritten) {
  WriterDevice device;
  EXPECT_EQ(WriteFormatted(device.get(), "\x1b&l%dX", 3), 5);
  // %f takes an integer in 1/256 steps, not a double: 384 / 256 = 1.5, which is three characters.
  EXPECT_EQ(WriteFormatted(device.get(), "%f", 384), 3);
  EXPECT_EQ(device.Pending(), "\x1b&l3X1.5");
}

TEST(WriteFormattedTest, CutsTheTextAt255Bytes) {
  WriterDevice device;
  const std::string longText(400, 'x');
  // The answer is the length after cutting, not the 400 bytes the full text would need.
  EXPECT_EQ(WriteFormatted(device.get(), "%s", longText.c_str()), 255);
}

TEST(WriteFloatListTest, SeparatesTheNumbersByBlanks) {
  WriterDevice device;
  // These are 1/256 steps as well. 257 / 256 = 1.0039 is rounded to three decimals, and trailing
  // zeros are left out.
  const std::vector<LONG> values = {256, 384, -640, 257};
  ASSERT_TRUE(WriteFloatList(device.get(), values));
  EXPECT_EQ(device.Pending(), "1 1.5 -2.5 1.004");
  WriterDevice empty;
  ASSERT_TRUE(WriteFloatList(empty.get(), {}));
  EXPECT_EQ(empty.Pending(), "");
}

}  // namespace
