// Header values: each handler's accepted and rejected syntax, first-wins and
// repetition rules, and the initial values.
#include <gtest/gtest.h>

#include "model_fixture.h"

namespace {

// Each case is a name, the text of a model file and a check on the header parsed from it. Where a
// keyword is repeated, the order of the lines is part of the case, because it shows which one
// counts. Both print rates share one number, Letter in the upper 16 bits and A4 in the lower: 22
// and 20 give 22 * 65536 + 20 = 1441812. A rate of 70000 does not fit its half and is held at
// 65535, so that it cannot spill over.
const ModelCase HEADER_CASES[] = {
    {"InitialValues", "*% nothing but a comment\n",
     [](const ParseContext& c) {
       const ModelHeader& h = c.header;
       EXPECT_EQ(h.languageLevel, 1u);
       EXPECT_EQ(h.suggestedWaitTimeout, 240u);
       // Angle and frequency start in the same 256ths that parsed values use: 45 * 256 = 11520,
       // and 60 * 256 = 15360 below.
       EXPECT_EQ(h.screenAngle, 11520u);
       EXPECT_EQ(h.screenFreq, 15360u);
       EXPECT_EQ(h.defaultFontSetting, 1u);
       // This flag is on from the start, so a model file has to switch it off explicitly.
       EXPECT_EQ(h.modelFlags, MODEL_FLAG_QUICK_PRINT_SETUP);
       EXPECT_EQ(h.nickName, nullptr);
       EXPECT_EQ(h.features, nullptr);
       // The checksum is set even when the text holds nothing but a comment.
       EXPECT_NE(h.modelChecksum, 0);
     }},
    {"FirstNickNameWinsAndMalformedOnesDoNotCount",
     "*NickName Foo: \"option keyword\"\n*NickName: ^Symbol\n*NickName: \"bad <4>\"\n"
     "*NickName: \"Model <41>B\"\n*NickName: \"Second\"\n",
     [](const ParseContext& c) { EXPECT_EQ(Text(c.header.nickName), "Model AB"); }},
    {"NickNameAsString", "*NickName: Plain words\n",
     [](const ParseContext& c) { EXPECT_EQ(Text(c.header.nickName), "Plain words"); }},
    {"Integers",
     "*LanguageLevel: \"2\"\n*SuggestedJobTimeout: 30\n*SuggestedWaitTimeout: \"-5\"\n"
     "*FreeVM: \"4194304\"\n*PrinterCaps: \"1234\"\n",
     [](const ParseContext& c) {
       EXPECT_EQ(c.header.languageLevel, 2u);
       // This value stands without quotes and the others with them; integers are accepted in both
       // forms.
       EXPECT_EQ(c.header.suggestedJobTimeout, 30u);
       // The initial value is 240, so the 0 shows that the line was stored and not skipped.
       EXPECT_EQ(c.header.suggestedWaitTimeout, 0u);  // negative reads as 0
       EXPECT_EQ(c.header.freeVM, 4194304u);
       EXPECT_EQ(c.header.printerCaps, 1234u);
     }},
    {"IntegerThatIsNotANumberLeavesFieldAndRowOpen",
     "*LanguageLevel: \"two\"\n*LanguageLevel: \"3\"\n*LanguageLevel: \"4\"\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.languageLevel, 3u); }},
    {"Numbers",
     "*ScreenAngle: \"37.5\"\n*ScreenFreq: \"85\"\n*MaxMediaWidth: \"612\"\n"
     "*MaxMediaHeight: 1008.0\n*FileVersion: \"1.5\"\n",
     [](const ParseContext& c) {
       // Fractions survive because numbers are stored times 256: 37.5 * 256 = 9600.
       EXPECT_EQ(c.header.screenAngle, 9600u);
       EXPECT_EQ(c.header.screenFreq, 21760u);
       EXPECT_EQ(c.header.maxMediaWidth, 156672u);
       EXPECT_EQ(c.header.maxMediaHeight, 258048u);
       // 1.5 * 256 = 384, on the same scale that makes version 1.0 read as 256.
       EXPECT_EQ(c.header.fileVersion, 384u);
     }},
    {"Truths",
     "*ColorDevice: True\n*PrintPSError: False\n*MacroSetting: True extra\n"
     "*DefaultFontSetting: False\n*CompMode1028: True\n*ShowBiasVolt: Truest\n*AddUMPD: True\n",
     [](const ParseContext& c) {
       EXPECT_EQ(c.header.colorDevice, 1u);
       EXPECT_EQ(c.header.printPSError, 0u);
       // Only the first word of the value decides, so "True extra" is still true.
       EXPECT_EQ(c.header.macroSetting, 1u);
       // This setting starts as 1, so the 0 proves that False is really stored.
       EXPECT_EQ(c.header.defaultFontSetting, 0u);
       EXPECT_EQ(c.header.compMode1028, 1u);
       // The word must match as a whole; "Truest" merely begins like True.
       EXPECT_EQ(c.header.showBiasVolt, 0u);
       EXPECT_EQ(c.header.addUMPD, 1u);
     }},
    {"TruthNeedsAStringValue", "*ColorDevice: \"True\"\n*ColorDevice: True\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.colorDevice, 1u); }},
    {"Words",
     "*TTRasterizer: Type42\n*LandscapeOrientation: Minus90\n*LanguageEncoding: WindowsANSI\n"
     "*LanguageVersion: Japanese\n",
     [](const ParseContext& c) {
       // Known words are stored as small numbers, with 0 left to mean that no known word was seen.
       EXPECT_EQ(c.header.ttRasterizer, 2);
       EXPECT_EQ(c.header.landscapeOrientation, 2);
       EXPECT_EQ(c.header.languageEncoding, 4);  // LanguageVersion only fills an empty encoding
     }},
    {"LanguageVersionFillsEncoding", "*LanguageVersion: Japanese\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.languageEncoding, 2); }},
    {"UnknownWordIsNotStored", "*TTRasterizer: Klingon\n*LandscapeOrientation: Sideways\n",
     [](const ParseContext& c) {
       // An unknown word leaves the field at 0 and does not stop the parsing.
       EXPECT_EQ(c.header.ttRasterizer, 0);
       EXPECT_EQ(c.header.landscapeOrientation, 0);
     }},
    {"ProtocolsAndExtensionsCollectBits",
     "*Protocols: PJL Foo TBCP\n*Protocols: SIC\n*Extensions: DPS CMYK Bogus\n",
     [](const ParseContext& c) {
       // Unlike the nick name, a repeated Protocols line adds to the earlier one: the bits of both
       // lines are joined, giving 13, and Foo contributes none.
       EXPECT_EQ(c.header.protocolBits, 1 | 4 | 8);
       EXPECT_EQ(c.header.extensionBits, 1 | 2);
       EXPECT_EQ(c.header.colorDevice, 1u);  // CMYK
     }},
    {"Texts",
     "*Password: \"0\"\n*ExitServer: \"exit\"\n*JCLBegin: \"<1B>%-12345X@PJL JOB<0A>\"\n"
     "*JCLToPSInterpreter: \"@PJL ENTER LANGUAGE = PCL<0A>\"\n*JCLEnd: \"<1B>%-12345X\"\n"
     "*DefaultLanguage: German\n",
     [](const ParseContext& c) {
       EXPECT_EQ(Text(c.header.password), "0");
       EXPECT_EQ(Text(c.header.exitServer), "exit");
       // Two hex digits in angle brackets stand for one byte, so <1B> becomes the escape character
       // and <0A> a line feed.
       EXPECT_EQ(Text(c.header.jclBegin), "\x1B%-12345X@PJL JOB\n");
       EXPECT_EQ(Text(c.header.jclToPSInterpreter), "@PJL ENTER LANGUAGE = PCL\n");
       EXPECT_EQ(Text(c.header.jclEnd), "\x1B%-12345X");
       // This value is accepted without quotes, whereas Password in the next case is not.
       EXPECT_EQ(Text(c.header.defaultLanguage), "German");
     }},
    {"QuotedOnlyTextRejectsString", "*Password: 1234\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.password, nullptr); }},
    {"SleepModeNeedsOptionAndKeepsFirst",
     "*SleepMode: \"1,2\"\n*SleepMode List: \"0,5,10,15\"\n*SleepMode Other: \"9\"\n",
     [](const ParseContext& c) { EXPECT_EQ(Text(c.header.sleepModeList), "0,5,10,15"); }},
    {"ModelFlags",
     "*DefaultQuickPrintSetup: False\n*DefaultMQMonitor: True\n*DefaultStatusMonitor: True\n"
     "*GrayText: True\n*DefaultUseReprint: False\n*DefaultUsePrinterFonts: True\n*NoBanding: True\n",
     [](const ParseContext& c) {
       // Compared as a whole, so a stray bit would fail. The quick print setup flag, on at the
       // start, is missing because its line says False, and the False for reprint adds no bit.
       EXPECT_EQ(c.header.modelFlags, MODEL_FLAG_MQ_MONITOR | MODEL_FLAG_STATUS_MONITOR |
                                          MODEL_FLAG_GRAY_TEXT | MODEL_FLAG_USE_PRINTER_FONTS |
                                          MODEL_FLAG_NO_BANDING);
     }},
    {"PrintRates", "*PrintRateA4: \"20\"\n*PrintRateLetter: 22\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.printRates, (22u << 16) | 20u); }},
    {"PrintRateBeyondSixteenBitsSaturates", "*PrintRateLetter: 70000\n*PrintRateA4: 3\n",
     [](const ParseContext& c) { EXPECT_EQ(c.header.printRates, (0xFFFFu << 16) | 3u); }},
    {"HWMargins", "*HWMargins: 12 12.5 18 24 99\n",
     [](const ParseContext& c) {
       // A fifth number does not spoil the line; the 99 is ignored and the first four are kept.
       EXPECT_EQ(c.header.hwMarginsPresent, 1u);
       EXPECT_EQ(c.header.hwMargins[0], 3072u);
       // 12.5 * 256 = 3200, so half points are not lost.
       EXPECT_EQ(c.header.hwMargins[1], 3200u);
       EXPECT_EQ(c.header.hwMargins[2], 4608u);
       EXPECT_EQ(c.header.hwMargins[3], 6144u);
     }},
    {"HWMarginsWithThreeNumbersRejected", "*HWMargins: 12 12 12\n*HWMargins: 1 x 1 1\n",
     [](const ParseContext& c) {
       EXPECT_EQ(c.header.hwMarginsPresent, 0u);
       // Both lines begin with a valid number, yet nothing of it is stored: the margins are taken
       // only when all four numbers can be read.
       EXPECT_EQ(c.header.hwMargins[0], 0u);
     }},
    {"CustomPageSize",
     "*CustomPageSize False: \"no\"\n*CustomPageSize True: \"custom\"\n"
     "*CustomPageSize True: \"later\"\n",
     [](const ParseContext& c) {
       EXPECT_EQ(c.header.customPageSupported, 1u);
       // The False line does not supply the text, and the second True line does not replace the
       // first.
       EXPECT_EQ(Text(c.header.customPageInvocation), "custom");
     }},
    {"ParamCustomPageSize",
     "*ParamCustomPageSize Width: 0 points 0 612\n*ParamCustomPageSize Height: 2 points 0 1008\n"
     "*ParamCustomPageSize Width: 1 points 72 612\n*ParamCustomPageSize WidthOffset: 3 inches 0 1\n"
     "*ParamCustomPageSize HeightOffset: 4 real 5\n*ParamCustomPageSize Orientation: -5 int 0 3\n"
     "*ParamCustomPageSize Depth: 1 int 0 3\n*ParamCustomPageSize Orientation: 5 int 0 3\n",
     [](const ParseContext& c) {
       // The entries have fixed places, whatever the order of the lines: width, height, width
       // offset, height offset, orientation.
       const CustomParam* p = c.header.customParams;
       // The earlier Width line has order 0 and leaves nothing behind; order, minimum and maximum
       // all come from the later one.
       EXPECT_EQ(p[0].order, 1u);
       EXPECT_EQ(p[0].type, 2);
       // Limits are in 256ths of a point, so 72 is stored as 18432.
       EXPECT_EQ(p[0].minimum, 72u * 256);
       EXPECT_EQ(p[0].maximum, 612u * 256);
       EXPECT_EQ(p[1].order, 2u);
       EXPECT_EQ(p[1].maximum, 1008u * 256);
       // An order of 0 marks an entry that no accepted line has filled.
       EXPECT_EQ(p[2].order, 0u);  // unknown type: ignored
       EXPECT_EQ(p[3].order, 0u);  // maximum missing: rejected
       EXPECT_EQ(p[4].order, 5u);  // a negative order failed first
       EXPECT_EQ(p[4].type, 0);
     }},
    {"QueryAndUnknownKeywordsAreIgnored",
     "*?LanguageLevel: \"9\"\n*Frobnicate: \"x\"\n*Include: \"other.ppd\"\n*End\n",
     [](const ParseContext& c) {
       // The question mark makes it a query, a different keyword, so the "9" never reaches the
       // field and the initial level stays.
       EXPECT_EQ(c.header.languageLevel, 1u);
       EXPECT_EQ(c.header.features, nullptr);
     }},
};

// The names given in the table become the test names, so they must differ within it.
INSTANTIATE_TEST_SUITE_P(Header, ModelCaseTest, testing::ValuesIn(HEADER_CASES), ModelCaseName);

}  // namespace
