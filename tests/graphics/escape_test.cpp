// DrvEscape and DrvDrawEscape on real devices: each escape's answer, what it
// writes into the caller's output and the bytes it sends to the printer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/entry_points.h"
#include "core/escape_input.h"
#include "job_fixture.h"
#include "pxgrdrv/device_query.h"

namespace {

// Runs escapes on an enabled device and compares the returned value, the caller's output buffer
// and the bytes the printer receives. Job prints a one-page document with an action run on its
// open page. Inserts prints that document without and with the action and looks for the expected
// bytes as a single insertion. Several tests first write into the driver's record or its model
// data, for instance the current language or the PostScript level, to put the driver in the state
// under test.
class EscapeTest : public JobTest {
 protected:
  void SetUp() override { Open("models/BITTERN.PPD"); }

  // The bytes of a one-page job in which `during` runs on the open page.
  template <class During>
  std::string Job(During during) {
    // The TestJob exists before StartDoc and is finished after EndDoc, so the returned bytes take
    // in the job's header and trailer as well as the page.
    TestJob job(printer_->Handle());
    EXPECT_TRUE(StartDoc(u"report"));
    EXPECT_TRUE(StartPage());
    during();
    EXPECT_TRUE(EndDoc());
    return job.Finish();
  }

  // Whether the job with `during` sends what the same job without it sends,
  // with `inserted` put in at one place.
  template <class During>
  testing::AssertionResult Inserts(During during, const std::string& inserted) {
    // The plain job is printed first, so that nothing this `during` changes in the record can show
    // up in it.
    const std::string plain = Job([] {});
    const std::string with = Job(during);
    // The lengths must differ by exactly the insertion. An empty `inserted` therefore demands two
    // identical jobs.
    if (with.size() == plain.size() + inserted.size()) {
      // Counts the leading bytes both jobs share. This can run past the true place when the
      // insertion starts like the text it precedes: with \x1BX put before \x1BE the jobs share one
      // byte, though the insertion is at 0.
      std::size_t head = 0;
      while (head < plain.size() && plain[head] == with[head]) ++head;
      // Tries places from the end of the shared bytes backwards, no further than the insertion's
      // length. Starting one higher and decrementing in the test lets the body see place 0 without
      // the unsigned index wrapping first.
      for (std::size_t at = head + 1; at-- > 0 && at + inserted.size() >= head;) {
        // The bytes before `at` are known to be equal, so the insertion and the rest of the plain
        // job are all that is left to compare.
        if (with.compare(at, inserted.size(), inserted) == 0 &&
            with.compare(at + inserted.size(), std::string::npos, plain, at, std::string::npos) == 0) {
          return testing::AssertionSuccess();
        }
      }
    }
    return testing::AssertionFailure() << "the job sends\n" << testing::PrintToString(with) << "\nnot\n"
                                       << testing::PrintToString(plain) << "\nwith " << testing::PrintToString(inserted);
  }

  // The count is passed apart from the data so that a test can claim more bytes than the input
  // holds.
  static std::vector<BYTE> PassThroughInput(const std::string& data, WORD count) {
    std::vector<BYTE> input(sizeof count + data.size());
    std::memcpy(input.data(), &count, sizeof count);
    std::memcpy(input.data() + sizeof count, data.data(), data.size());
    return input;
  }

  // An EPS escape's input: size, level, corners (whole dots), then the data.
  static std::vector<BYTE> EpsInput(const std::string& data, DWORD level, POINTL topLeft, POINTL topRight,
                                    POINTL bottomLeft) {
    // The size field counts the 32 header bytes as well as the data. Corners are stored in
    // sixteenths of a dot, so 200 dots become 3200.
    const DWORD header[8] = {static_cast<DWORD>(32 + data.size()),
                             level,
                             static_cast<DWORD>(topLeft.x * 16),
                             static_cast<DWORD>(topLeft.y * 16),
                             static_cast<DWORD>(topRight.x * 16),
                             static_cast<DWORD>(topRight.y * 16),
                             static_cast<DWORD>(bottomLeft.x * 16),
                             static_cast<DWORD>(bottomLeft.y * 16)};
    std::vector<BYTE> input(sizeof header + data.size());
    std::memcpy(input.data(), header, sizeof header);
    std::memcpy(input.data() + sizeof header, data.data(), data.size());
    return input;
  }

  // The clip and rectangle arguments are null, so the placement has to come from the corners
  // inside the input.
  ULONG DrawEps(const std::vector<BYTE>& input) {
    return DrvDrawEscape(&surface_, ENCAPSULATED_POSTSCRIPT, nullptr, nullptr, static_cast<ULONG>(input.size()),
                         const_cast<BYTE*>(input.data()));
  }
};

// Compares zeros by their bits, since == would also accept a negative zero.
ULONG Bits(FLOATL value) {
  ULONG bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

TEST_F(EscapeTest, EscapesAnswerWriteTheirOutputAndNoMoreAndSendTheirBytes) {
  const std::string rule = "\x1B*p100x200Y\x1B*c300a40b0P";
  struct Case {
    const char* what;
    ULONG escape;
    std::vector<BYTE> input;
    ULONG outputSize;
    ULONG answer;
    DWORD error;               // the last error, when the answer is a failure
    std::vector<BYTE> output;  // what lands in the output, the rest stays untouched
    std::string sent;          // the bytes the printer receives for it
  };
  // Takes the first `size` bytes of n, which on a little-endian machine are its low ones. The size
  // must not exceed the 4 bytes of a ULONG.
  auto number = [](ULONG n, size_t size) {
    std::vector<BYTE> bytes(size);
    std::memcpy(bytes.data(), &n, size);
    return bytes;
  };
  const std::vector<BYTE> none;
  // Failures come in two forms: ESCAPE_FAILED for an input or output that does not fit the escape,
  // and 0 for an escape that is not supported. The copy count is clamped, not refused: 0 becomes 1
  // and 5000 becomes 999. Too little room for the answer still counts as success for the copy
  // count and the technology, but nothing is written.
  const std::vector<Case> cases = {
      {"support of pass-through", QUERYESCSUPPORT, number(PASSTHROUGH, 4), 0, 1, 0, none, ""},
      {"support asked in 16 bits", QUERYESCSUPPORT, number(GETPRINTABLEAREA, 2), 0, 1, 0, none, ""},
      {"support of the copy count: the most copies", QUERYESCSUPPORT, number(SETCOPYCOUNT, 4), 0, 999, 0, none, ""},
      {"support of EPS is the drawing escape's", QUERYESCSUPPORT, number(ENCAPSULATED_POSTSCRIPT, 4), 0, 0, 0, none, ""},
      {"support of the private escapes", QUERYESCSUPPORT, number(ESCAPE_HOLD_PAGES, 4), 0, 0, 0, none, ""},
      {"a support question of one byte", QUERYESCSUPPORT, number(PASSTHROUGH, 1), 0, ESCAPE_FAILED,
       ERROR_INVALID_PARAMETER, none, ""},
      {"no copies is one", SETCOPYCOUNT, number(0, 4), 4, 1, 0, number(1, 4), ""},
      {"copies within the most", SETCOPYCOUNT, number(5, 4), 4, 1, 0, number(5, 4), ""},
      {"copies above the most", SETCOPYCOUNT, number(5000, 4), 4, 1, 0, number(999, 4), ""},
      {"copies without room for the answer", SETCOPYCOUNT, number(5, 4), 3, 1, 0, none, ""},
      {"copies without input", SETCOPYCOUNT, none, 4, ESCAPE_FAILED, ERROR_INVALID_PARAMETER, none, ""},
      {"copies in a short input", SETCOPYCOUNT, number(5, 2), 4, ESCAPE_FAILED, ERROR_INVALID_PARAMETER, none, ""},
      // Sent as they are; the printer's language is unknown afterwards, so
      // the trailer's PCL names itself.
      {"pass-through", PASSTHROUGH, PassThroughInput(rule, static_cast<WORD>(rule.size())), 0,
       static_cast<ULONG>(rule.size()), 0, none, rule + "\x1B%0A"},
      {"pass-through of nothing", PASSTHROUGH, PassThroughInput("", 0), 0, 0, 0, none, ""},
      {"pass-through counting past its input", PASSTHROUGH, PassThroughInput(rule, static_cast<WORD>(rule.size() + 1)),
       0, ESCAPE_FAILED, ERROR_INVALID_PARAMETER, none, ""},
      {"pass-through without its count", PASSTHROUGH, number(0, 1), 0, ESCAPE_FAILED, ERROR_INVALID_PARAMETER, none, ""},
      {"technology", GETTECHNOLOGY, none, 4, 1, 0, {'P', 'C', 'L', 0}, ""},
      {"technology without room", GETTECHNOLOGY, none, 3, 1, 0, none, ""},
      {"printable area without room", GETPRINTABLEAREA, none, 15, ESCAPE_FAILED, ERROR_INSUFFICIENT_BUFFER, none, ""},
      {"the private escapes", ESCAPE_PRIVATE_FD, none, 0, 1, 0, none, ""},
      {"an unknown escape", 4096, none, 0, 0, ERROR_NOT_SUPPORTED, none, ""},
  };
  for (const Case& c : cases) {
    // Longer than the largest output size in the table, 15, so a write past the stated size
    // changes one of the 0xAB bytes.
    std::vector<BYTE> output(24, 0xAB);
    ULONG answer = 0;
    DWORD error = 0;
    EXPECT_TRUE(Inserts(
        [&] {
          std::vector<BYTE> input = c.input;
          // The last error is cleared and read right around the escape, inside the open page,
          // because the calls that start and end the document could change it.
          SetLastError(0);
          answer = DrvEscape(&surface_, c.escape, static_cast<ULONG>(input.size()),
                             input.empty() ? nullptr : input.data(), c.outputSize,
                             c.outputSize == 0 ? nullptr : output.data());
          error = GetLastError();
        },
        c.sent))
        << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
    // Rows that answer 0 with error 0, such as the empty pass-through, also check that the last
    // error is left alone.
    if (c.answer == ESCAPE_FAILED || c.answer == 0) {
      EXPECT_EQ(error, c.error) << c.what;
    }
    std::vector<BYTE> expected = c.output;
    expected.resize(output.size(), 0xAB);
    EXPECT_EQ(output, expected) << c.what;
  }
}

TEST_F(EscapeTest, TheCopyCountIsLimitedByWhatThePrinterMakes) {
  struct Case {
    const char* what;
    WORD caps;
    bool monitor;
    ULONG most;
  };
  // The limit is 999 with PJL or a print monitor, 99 with PJL at 300 dpi only, and 1 with neither.
  // Of the 50 copies asked for below, only the last case cuts any.
  for (const Case& c : {Case{"PJL", CAPS_PJL, false, 999}, Case{"PJL at 300 dpi only", CAPS_PJL | CAPS_300DPI_ONLY, false, 99},
                        Case{"a print monitor", 0, true, 999}, Case{"neither", 0, false, 1}}) {
    Priv().printerCaps = c.caps;
    // A first character other than null is enough to make a monitor program count as present.
    Priv().ticket.monitorProgram[0] = c.monitor ? u'M' : u'\0';
    ULONG asked = SETCOPYCOUNT;
    EXPECT_EQ(DrvEscape(&surface_, QUERYESCSUPPORT, sizeof asked, &asked, 0, nullptr), c.most) << c.what;
    LONG copies = 50;
    LONG made = 0;
    EXPECT_EQ(DrvEscape(&surface_, SETCOPYCOUNT, sizeof copies, &copies, sizeof made, &made), 1u) << c.what;
    EXPECT_EQ(made, std::min<LONG>(50, static_cast<LONG>(c.most))) << c.what;
    EXPECT_EQ(Record().copies, made) << c.what;
  }
}

TEST_F(EscapeTest, ThePrintableAreaHasItsMarginsOnceThePageHasStarted) {
  // Filled with -1, so that a margin of 0 must have been written by the escape.
  FLOATL area[4] = {-1, -1, -1, -1};
  ASSERT_EQ(DrvEscape(&surface_, GETPRINTABLEAREA, 0, nullptr, sizeof area, area), 1u);
  const GDIINFO& info = device_->GdiInfo();
  EXPECT_EQ(area[0], static_cast<FLOATL>(info.ulHorzRes));
  EXPECT_EQ(area[1], static_cast<FLOATL>(info.ulVertRes));
  EXPECT_EQ(Bits(area[2]), 0u);
  EXPECT_EQ(Bits(area[3]), 0u);
  // A failed ASSERT leaves only the lambda, so Job still ends the page and the document.
  Job([&] { ASSERT_EQ(DrvEscape(&surface_, GETPRINTABLEAREA, 0, nullptr, sizeof area, area), 1u); });
  EXPECT_EQ(area[2], static_cast<FLOATL>(info.ptlPhysOffset.x));
  EXPECT_EQ(area[3], static_cast<FLOATL>(info.ptlPhysOffset.y));
}

TEST_F(EscapeTest, PassThroughLeavesHpglForPclFirstAndFailsAfterAFailedWrite) {
  const std::string data = "\x1B*c10a10b0P";
  std::vector<BYTE> input = PassThroughInput(data, static_cast<WORD>(data.size()));
  EXPECT_TRUE(Inserts(
      [&] {
        // With HPGL current, the escape must send \x1B%0A to enter PCL before the data. The second
        // \x1B%0A expected below is the trailer's, as in the pass-through row of the table above.
        Record().currentLanguage = LANGUAGE_HPGL;
        EXPECT_EQ(DrvEscape(&surface_, PASSTHROUGH, static_cast<ULONG>(input.size()), input.data(), 0, nullptr),
                  data.size());
        // The driver's next raster names its position again.
        EXPECT_EQ(Record().curX, POSITION_UNKNOWN);
      },
      "\x1B%0A" + data + "\x1B%0A"));

  TestJob job(printer_->Handle());
  ASSERT_TRUE(StartDoc(u"report"));
  ASSERT_TRUE(StartPage());
  // Set only after StartPage, so that the document and page open normally. The flag then fails
  // both the escape and EndDoc.
  Record().stateFlags |= STATE_WRITE_FAILED;
  SetLastError(0);
  EXPECT_EQ(DrvEscape(&surface_, PASSTHROUGH, static_cast<ULONG>(input.size()), input.data(), 0, nullptr),
            ESCAPE_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  EXPECT_FALSE(EndDoc());
}

TEST_F(EscapeTest, HoldingPagesLastsUntilTheNextDocument) {
  {
    // The block ends the first TestJob before the second one starts on the same printer.
    TestJob job(printer_->Handle());
    ASSERT_TRUE(StartDoc(u"report"));
    // Sent between StartDoc and StartPage: the page start still succeeds, but the page is not
    // counted.
    EXPECT_EQ(DrvEscape(&surface_, ESCAPE_HOLD_PAGES, 0, nullptr, 0, nullptr), 1u);
    EXPECT_TRUE(StartPage());
    EXPECT_EQ(Record().pageCount, 0u);
    EXPECT_TRUE(EndDoc());
    job.Finish();
  }
  // Nothing releases the hold explicitly, so the count of 1 shows that it ended with the first
  // document or the start of this one.
  TestJob job(printer_->Handle());
  EXPECT_TRUE(StartDoc(u"report"));
  EXPECT_TRUE(StartPage());
  EXPECT_EQ(Record().pageCount, 1u);
  EXPECT_TRUE(EndDoc());
}

// The box is 100 by 100, so corners 200 dots apart give a scale of 2.
const std::string EPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n0 0 moveto 100 100 lineto stroke\n";

TEST_F(EscapeTest, PostScriptGoesOnlyToModelsWithAPostScriptLevel) {
  const std::vector<BYTE> input = EpsInput(EPS, 1, {0, 0}, {200, 0}, {0, 200});
  SetLastError(0);
  EXPECT_EQ(DrawEps(input), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  ULONG asked = ENCAPSULATED_POSTSCRIPT;
  EXPECT_EQ(DrvDrawEscape(&surface_, QUERYESCSUPPORT, nullptr, nullptr, sizeof asked, &asked), 0u);

  // Level 2 makes the support question answer 1, but data that asks for level 3 is still refused:
  // the level asked for may not exceed the model's.
  Record().modelData->header.languageLevel = 2;
  EXPECT_EQ(DrvDrawEscape(&surface_, QUERYESCSUPPORT, nullptr, nullptr, sizeof asked, &asked), 1u);
  SetLastError(0);
  EXPECT_EQ(DrawEps(EpsInput(EPS, 3, {0, 0}, {200, 0}, {0, 200})), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST_F(EscapeTest, PostScriptIsPlacedByItsBoundingBoxInPcl) {
  Record().modelData->header.languageLevel = 2;
  struct Case {
    const char* what;
    std::string data;
    POINTL topLeft, topRight, bottomLeft;
    std::string concat;
  };
  // The matrix takes the box's corners to the three given points. In the third case the box is 100
  // wide and 200 high and is drawn 100 by 100 dots, so x scales by 1 and y by -100 / 200 = -0.5,
  // negative because device y runs down. The box's lower left, (-10, 20), must land on (0, 100),
  // which gives the offsets 0 + 10 = 10 and 100 + 0.5 * 20 = 110. That case also needs the (atend)
  // line skipped and a tab accepted before the numbers.
  for (const Case& c : {
           Case{"a square at the origin", EPS, {0, 0}, {200, 0}, {0, 200}, "[2 0 0 -2 0 200] concat\n"},
           Case{"moved and scaled by a half", EPS, {300, 400}, {350, 400}, {300, 450}, "[0.5 0 0 -0.5 300 450] concat\n"},
           Case{"a box that starts elsewhere",
                "%%BoundingBox: (atend)\n%%BoundingBox:\t-10 20  90 220\n", {0, 0}, {100, 0}, {0, 100},
                "[1 0 0 -0.5 10 110] concat\n"},
           Case{"turned a quarter", EPS, {0, 0}, {0, 100}, {-100, 0}, "[0 1 1 0 -100 0] concat\n"},
       }) {
    const std::vector<BYTE> input = EpsInput(c.data, 1, c.topLeft, c.topRight, c.bottomLeft);
    ULONG answer = 0;
    EXPECT_TRUE(Inserts(
        [&] {
          // The switch out of HPGL comes first, then the concat line, which must precede the data
          // because it affects only what is drawn after it.
          Record().currentLanguage = LANGUAGE_HPGL;
          answer = DrawEps(input);
        },
        "\x1B%0A" + c.concat + c.data + "\x1B%0A"))
        << c.what;
    EXPECT_EQ(answer, 1u) << c.what;
  }
}

TEST_F(EscapeTest, PostScriptWithoutAUsableBoundingBoxIsRefused) {
  Record().modelData->header.languageLevel = 2;
  // In turn: no box at all, three numbers, a word in place of a number, a number of six digits,
  // and boxes without width or height, for which no scale could be computed.
  for (const std::string& data : {std::string("%!PS\n"), std::string("%%BoundingBox: 0 0 100"),
                                 std::string("%%BoundingBox: 0 0 100 x"), std::string("%%BoundingBox: 0 0 123456 10"),
                                 std::string("%%BoundingBox: 5 0 5 100"), std::string("%%BoundingBox: 0 7 100 7")}) {
    const std::vector<BYTE> input = EpsInput(data, 1, {0, 0}, {200, 0}, {0, 200});
    // A refusal must come before anything is sent, so the job has to equal the plain one byte for
    // byte.
    EXPECT_TRUE(Inserts(
        [&] {
          SetLastError(0);
          EXPECT_EQ(DrawEps(input), 0u) << data;
          EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << data;
        },
        ""));
  }
  // An input shorter than its header.
  const std::vector<BYTE> cut(31, 0);
  SetLastError(0);
  // 31 bytes is one short of the header, so the input is refused on its length alone.
  EXPECT_EQ(DrawEps(cut), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
