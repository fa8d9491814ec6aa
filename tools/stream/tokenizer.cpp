/*
 * Cuts a print job into tokens with one cursor, `at_`, and a mode that names the language being
 * read. Outside an escape sequence, Next looks for the universal exit first and then calls the
 * reader of the current mode. A reader returns true with a filled token, or false after it has
 * changed the mode or skipped bytes, and Next then tries again. A combined escape sequence spans
 * several calls: ReadEscape stores its prefix in `parameter_`, `group_` and `sequenceStart_`, and
 * `inSequence_` sends the later calls straight to ReadPart. Token data are views of the caller's
 * bytes, so the stream must outlive the tokens.
 */
#include "stream/tokenizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace {

constexpr std::uint8_t ESCAPE = 0x1B;
// Nine bytes, the escape and eight characters. The hex escape ends at '%', which is not a hex
// digit.
constexpr std::string_view UEL = "\x1b%-12345X";
// What follows a PCL XL stream's binding byte ('(', ')' or '\'').
constexpr std::string_view PCL_XL_HEADER = " HP-PCL XL;";
// Values far beyond any printer's range are garbage; capping them keeps the arithmetic sound.
constexpr std::int64_t LARGEST_VALUE = 1'000'000'000'000;
// A PJL line longer than this is not a PJL line.
constexpr std::size_t PJL_LINE_LIMIT = 1 << 16;

// Commands whose value counts the data bytes that follow them.
constexpr std::array<std::string_view, 11> DATA_COMMANDS = {"*bW", "*cW", "*gW", "*mW", "*vW", "(sW",
                                                            ")sW", "(fW", "&pX", "*oW", "&nW"};

// Compares whole keys as PclCommand::Key builds them, with the letter in upper case, so a
// lower-case 'w' inside a combined sequence matches "*bW" as well.
bool IsDataCommand(const std::string& key) {
  return std::find(DATA_COMMANDS.begin(), DATA_COMMANDS.end(), key) != DATA_COMMANDS.end();
}

bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

// "0x1B" and the like, for diagnostics.
std::string HexByte(std::uint8_t byte) {
  constexpr const char* digits = "0123456789ABCDEF";
  // The high half comes first and a leading zero is kept: 10 gives "0x0A".
  return std::string("0x") + digits[byte >> 4] + digits[byte & 15];
}

// Argument bytes of the host-based commands that have a fixed size.
int HostArgumentBytes(char letter) {
  switch (letter) {
    case 'L':
    case 'E':
    case 'O':
    case 'M':
    case 'S':
    case 'T':
    case 'R':
      return 1;
    case 'J':
      return 2;
    case 'X':
    case 'F':
      return 0;
    default:
      // -1 means no fixed size. NextHostBased works out 'G' and 'U' from their own length bytes
      // before it looks at this result, and reports the other letters as unknown.
      return -1;
  }
}

}  // namespace

std::string PclCommand::Key() const {
  std::string key;
  // Absent characters are left out instead of adding a NUL, so Esc E gives "E" and Esc%0A gives
  // "%A". The value is not part of the key.
  if (parameter != 0) key += parameter;
  if (group != 0) key += group;
  key += letter;
  return key;
}

bool PjlEnterLanguage(const std::string& line, std::string& language) {
  // Blanks, tabs and carriage returns are dropped and letters raised before the comparison, so
  // "@PJL Enter Language = pcl" becomes "@PJLENTERLANGUAGE=PCL" and yields "PCL".
  std::string squeezed;
  for (char c : line) {
    if (c != ' ' && c != '\t' && c != '\r') squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  constexpr std::string_view prefix = "@PJLENTERLANGUAGE=";
  // A line shorter than the prefix just compares unequal. `language` keeps its old content when
  // the result is false.
  if (squeezed.compare(0, prefix.size(), prefix) != 0) return false;
  language = squeezed.substr(prefix.size());
  return true;
}

StreamTokenizer::StreamTokenizer(std::span<const std::uint8_t> stream, StreamMode start)
    : stream_(stream), mode_(start) {
  // A job may open with the PCL XL header and no PJL before it, so the default start mode is
  // checked against the first bytes.
  if (mode_ == StreamMode::PCL && AtPclXlHeader()) mode_ = StreamMode::PCL_XL;
}

bool StreamTokenizer::AtPclXlHeader() const {
  // `at_` never passes the end of the stream, so this subtraction cannot wrap. The length test
  // must come before the binding byte is read.
  const std::size_t left = stream_.size() - at_;
  if (left < 1 + PCL_XL_HEADER.size()) return false;
  const std::uint8_t binding = stream_[at_];
  return (binding == '(' || binding == ')' || binding == '\'') &&
         std::equal(PCL_XL_HEADER.begin(), PCL_XL_HEADER.end(), stream_.begin() + static_cast<std::ptrdiff_t>(at_ + 1));
}

bool StreamTokenizer::AtUel(std::size_t at) const {
  // The size test runs first and keeps std::equal inside the stream. `at` must not be beyond the
  // end, or the unsigned difference would wrap.
  return stream_.size() - at >= UEL.size() &&
         std::equal(UEL.begin(), UEL.end(), stream_.begin() + static_cast<std::ptrdiff_t>(at));
}

void StreamTokenizer::TakeUel(StreamToken& token) {
  token.kind = TokenKind::UEL;
  token.offset = at_;
  token.size = UEL.size();
  at_ += UEL.size();
  // What follows an exit is tried as PJL first. NextPjl falls back to PCL or PCL XL when no "@PJL"
  // is there.
  mode_ = StreamMode::PJL;
  inSequence_ = false;
}

// Reports the bytes from `from` and skips to the next escape (or, in the
// host-based personality, the next "@"), where reading can start again.
void StreamTokenizer::Resync(StreamDiagnostics& diagnostics, std::size_t from, const std::string& message) {
  diagnostics.push_back({from, message});
  inSequence_ = false;
  // Moves at least one byte past `from`. Without this, an escape or '@' standing at `from` would
  // end the scan at once and the same bytes would be read again forever.
  at_ = std::max(at_, from + 1);
  while (at_ < stream_.size() && stream_[at_] != ESCAPE && !(mode_ == StreamMode::HOST_BASED && stream_[at_] == '@')) {
    ++at_;
  }
}

bool StreamTokenizer::Next(StreamToken& token, StreamDiagnostics& diagnostics) {
  // The token is cleared on entry, so no text, data or command of the previous token survives into
  // this one.
  token = StreamToken{};
  while (at_ < stream_.size()) {
    // Inside a combined sequence the next bytes belong to ReadPart, so the exit is not looked for
    // there.
    if (!inSequence_ && AtUel(at_)) {
      TakeUel(token);
      return true;
    }
    bool produced = false;
    switch (mode_) {
      case StreamMode::PJL:
        produced = NextPjl(token, diagnostics);
        break;
      case StreamMode::PCL:
        produced = NextPcl(token, diagnostics);
        break;
      case StreamMode::HPGL:
        produced = NextHpgl(token);
        break;
      case StreamMode::HOST_BASED:
        produced = NextHostBased(token, diagnostics);
        break;
      case StreamMode::PCL_XL:
        produced = NextPclXl(token, diagnostics);
        break;
    }
    // False from a reader is not the end of the stream. It means a changed mode or skipped bytes,
    // and the loop goes on with the new state.
    if (produced) return true;
  }
  return false;
}

// PJL lines until a byte that begins none: the printer then reads its
// default language, PCL.
bool StreamTokenizer::NextPjl(StreamToken& token, StreamDiagnostics& diagnostics) {
  while (at_ < stream_.size() && (stream_[at_] == '\r' || stream_[at_] == '\n' || stream_[at_] == ' ')) ++at_;
  if (at_ >= stream_.size()) return false;
  constexpr std::string_view prefix = "@PJL";
  const std::size_t left = stream_.size() - at_;
  // The stream's byte is raised before the comparison, so "@pjl" is accepted too.
  const bool isPjl = left >= prefix.size() && std::equal(prefix.begin(), prefix.end(), stream_.begin() + static_cast<std::ptrdiff_t>(at_),
                                                         [](char a, std::uint8_t b) { return a == std::toupper(b); });
  if (!isPjl) {
    // No token is made here. Next loops and the reader of the new mode starts at the same byte.
    mode_ = AtPclXlHeader() ? StreamMode::PCL_XL : StreamMode::PCL;
    return false;
  }
  const std::size_t start = at_;
  std::size_t end = start;
  while (end < stream_.size() && stream_[end] != '\n' && end - start < PJL_LINE_LIMIT) ++end;
  // The scan stops at the limit, so 65535 bytes before the line feed is the longest line accepted.
  if (end - start >= PJL_LINE_LIMIT) {
    Resync(diagnostics, start, "PJL line longer than " + std::to_string(PJL_LINE_LIMIT) + " bytes; expected a line feed");
    mode_ = StreamMode::PCL;
    return false;
  }
  token.kind = TokenKind::PJL_LINE;
  token.offset = start;
  token.text.assign(stream_.begin() + static_cast<std::ptrdiff_t>(start), stream_.begin() + static_cast<std::ptrdiff_t>(end));
  if (!token.text.empty() && token.text.back() == '\r') token.text.pop_back();
  // The line feed is consumed and counted in `size`, though `text` lacks it. A last line that has
  // no line feed ends with the stream.
  at_ = end < stream_.size() ? end + 1 : end;
  token.size = at_ - start;
  std::string language;
  if (PjlEnterLanguage(token.text, language)) {
    // The switch takes effect after this token, which is still returned as a PJL line. An unknown
    // language is read as PCL and also reported.
    mode_ = language == "HBP" ? StreamMode::HOST_BASED : language == "PCLXL" ? StreamMode::PCL_XL : StreamMode::PCL;
    if (language != "HBP" && language != "PCL" && language != "PCLXL") {
      diagnostics.push_back({start, "unknown language " + language + "; expected PCL, PCLXL or HBP, reading PCL"});
    }
  }
  return true;
}

bool StreamTokenizer::NextPcl(StreamToken& token, StreamDiagnostics& diagnostics) {
  // A combined sequence goes on at a value, not at an escape, so this test must precede the other
  // two.
  if (inSequence_) return ReadPart(token, diagnostics);
  if (stream_[at_] == ESCAPE) return ReadEscape(token, diagnostics);
  const std::size_t start = at_;
  while (at_ < stream_.size() && stream_[at_] != ESCAPE) ++at_;
  token.kind = TokenKind::TEXT;
  token.offset = start;
  token.size = at_ - start;
  token.data = stream_.subspan(start, token.size);
  return true;
}

// HP-GL/2 runs until Esc%#A, Esc E or the universal exit; the exit itself is
// read as PCL. An Esc%#B there is read as PCL too, and enters HP-GL/2 again.
bool StreamTokenizer::NextHpgl(StreamToken& token) {
  const std::size_t start = at_;
  while (at_ < stream_.size()) {
    if (stream_[at_] == ESCAPE) {
      // `at` looks ahead while `at_` stays on the escape, so a matching exit is left unread for
      // the PCL reader. An escape that matches nothing is kept as part of the run.
      std::size_t at = at_ + 1;
      if (at < stream_.size() && stream_[at] == 'E') break;
      if (at < stream_.size() && stream_[at] == '%') {
        ++at;
        if (at < stream_.size() && (stream_[at] == '-' || stream_[at] == '+')) ++at;
        while (at < stream_.size() && IsDigit(stream_[at])) ++at;
        // 'X' lets the universal exit match: "%-12345X" is a sign, digits and 'X'.
        if (at < stream_.size() && (stream_[at] == 'A' || stream_[at] == 'B' || stream_[at] == 'X')) break;
      }
    }
    ++at_;
  }
  mode_ = StreamMode::PCL;
  // An exit right at the start gives an empty run. No token is returned, and Next reads the exit
  // in PCL mode.
  if (at_ == start) return false;
  token.kind = TokenKind::HPGL;
  token.offset = start;
  token.size = at_ - start;
  token.data = stream_.subspan(start, token.size);
  return true;
}

// The whole PCL XL job up to the universal exit that ends it, reported once.
bool StreamTokenizer::NextPclXl(StreamToken& token, StreamDiagnostics& diagnostics) {
  const std::size_t start = at_;
  // Tests for the exit at the start and then at each later escape. Other escapes inside the binary
  // data are passed over.
  while (at_ < stream_.size() && !AtUel(at_)) {
    ++at_;
    while (at_ < stream_.size() && stream_[at_] != ESCAPE) ++at_;
  }
  diagnostics.push_back({start, "PCL XL job of " + std::to_string(at_ - start) +
                                    " bytes is not read (only PJL, PCL 5, HP-GL/2 and the host-based language are); "
                                    "its pages are not listed"});
  token.kind = TokenKind::PCL_XL;
  token.offset = start;
  token.size = at_ - start;
  token.data = stream_.subspan(start, token.size);
  return true;
}

bool StreamTokenizer::NextHostBased(StreamToken& token, StreamDiagnostics& diagnostics) {
  const std::size_t start = at_;
  if (stream_[at_] != '@') {
    Resync(diagnostics, start,
           "byte " + HexByte(stream_[start]) + " in the host-based personality; expected a command beginning with '@'");
    return false;
  }
  if (stream_.size() - at_ < 2) {
    Resync(diagnostics, start, "stream ends after '@'; expected a host-based command letter");
    return false;
  }
  const char letter = static_cast<char>(stream_[at_ + 1]);
  std::size_t arguments = 0;
  const int fixed = HostArgumentBytes(letter);
  if (letter == 'G') {
    // '@', 'G' and three length bytes make five. With these present, the subtraction in the length
    // check below cannot wrap.
    if (stream_.size() - at_ < 5) {
      Resync(diagnostics, start, "@G record ends inside its 3-byte length");
      return false;
    }
    // The length is big-endian: bytes 00 01 2C give 300, and `arguments` becomes 303 because the
    // length bytes are part of the data.
    const std::size_t length = static_cast<std::size_t>(stream_[at_ + 2]) << 16 | static_cast<std::size_t>(stream_[at_ + 3]) << 8 |
                               stream_[at_ + 4];
    if (length > stream_.size() - at_ - 5) {
      Resync(diagnostics, start, "@G record of " + std::to_string(length) + " bytes runs past the end of the stream");
      return false;
    }
    arguments = 3 + length;
  } else if (letter == 'U') {
    // A flag byte and three counted strings: length + 1, the text, a NUL.
    std::size_t at = at_ + 3;
    for (int i = 0; i < 3; ++i) {
      // The count covers the text and its NUL, so zero is invalid. The count byte's position plus
      // the count must still lie inside the stream.
      if (at >= stream_.size() || stream_[at] == 0 || stream_[at] >= stream_.size() - at) {
        Resync(diagnostics, start, "@U ends inside its counted strings");
        return false;
      }
      // One for the count byte itself: "AB" is stored as 3, 'A', 'B', 0 and moves `at` by 4.
      at += 1u + stream_[at];
    }
    // Leaves out '@' and the letter but keeps the flag byte. Three empty strings take two bytes
    // each, which gives 7.
    arguments = at - at_ - 2;
  } else if (fixed >= 0) {
    arguments = static_cast<std::size_t>(fixed);
  } else {
    Resync(diagnostics, start, std::string("unknown host-based command @") +
                                   (std::isprint(static_cast<unsigned char>(letter)) ? std::string(1, letter) : "?"));
    return false;
  }
  // At least two bytes are known to remain, so the difference cannot wrap. A command that ends
  // exactly with the stream passes.
  if (arguments > stream_.size() - at_ - 2) {
    Resync(diagnostics, start, std::string("@") + letter + " ends early; expected " + std::to_string(arguments) + " argument bytes");
    return false;
  }
  token.kind = TokenKind::HOST_BASED;
  token.letter = letter;
  token.offset = start;
  token.data = stream_.subspan(at_ + 2, arguments);
  at_ += 2 + arguments;
  token.size = at_ - start;
  return true;
}

bool StreamTokenizer::ReadEscape(StreamToken& token, StreamDiagnostics& diagnostics) {
  const std::size_t start = at_;
  if (stream_.size() - at_ < 2) {
    Resync(diagnostics, start, "escape at the end of the stream; expected a command");
    return false;
  }
  const std::uint8_t first = stream_[at_ + 1];
  // '0' to '~' directly after the escape is a complete two-character command. It has no value, and
  // `last` keeps its default of true.
  if (first >= 0x30 && first <= 0x7E) {
    at_ += 2;
    token.kind = TokenKind::PCL;
    token.offset = start;
    token.size = 2;
    token.command.letter = static_cast<char>(first);
    token.command.offset = start;
    return true;
  }
  if (first < 0x21 || first > 0x2F) {
    Resync(diagnostics, start, "escape followed by a control byte; expected a parameterised or two-character command");
    return false;
  }
  at_ += 2;
  parameter_ = static_cast<char>(first);
  group_ = 0;
  // The group is optional: Esc*p10X has 'p', while Esc%0A goes straight to its value and leaves
  // `group_` at 0.
  if (at_ < stream_.size() && stream_[at_] >= 0x60 && stream_[at_] <= 0x7E) group_ = static_cast<char>(stream_[at_++]);
  // Kept for the whole sequence, so that each part can report where its escape stood.
  sequenceStart_ = start;
  inSequence_ = true;
  return ReadPart(token, diagnostics);
}

// One value and its parameter letter, with the data it counts.
bool StreamTokenizer::ReadPart(StreamToken& token, StreamDiagnostics& diagnostics) {
  const std::size_t start = at_;
  PclCommand command;
  command.parameter = parameter_;
  command.group = group_;
  command.offset = sequenceStart_;
  bool negative = false;
  if (at_ < stream_.size() && (stream_[at_] == '+' || stream_[at_] == '-')) {
    negative = stream_[at_] == '-';
    command.signedValue = true;
    command.hasValue = true;
    ++at_;
  }
  std::int64_t value = 0;
  bool tooLarge = false;
  while (at_ < stream_.size() && IsDigit(stream_[at_])) {
    // Digits stop being added once the cap is passed. The value can then reach about ten times the
    // cap, which 64 bits hold easily, while the loop still consumes the remaining digits.
    if (value <= LARGEST_VALUE) value = value * 10 + (stream_[at_] - '0');
    tooLarge = tooLarge || value > LARGEST_VALUE;
    ++at_;
    command.hasValue = true;
  }
  double fraction = 0, scale = 0.1;
  if (at_ < stream_.size() && stream_[at_] == '.') {
    ++at_;
    while (at_ < stream_.size() && IsDigit(stream_[at_])) {
      // Digits beyond about the twelfth decimal place are consumed but no longer added.
      if (scale > 1e-12) fraction += (stream_[at_] - '0') * scale;
      scale /= 10;
      ++at_;
    }
    command.hasValue = true;
  }
  if (tooLarge) {
    Resync(diagnostics, start, "number too large in an escape sequence");
    return false;
  }
  command.value = negative ? -value : value;
  // `value` drops the fraction and `number` keeps it: "-3.25" gives -3 and -3.25.
  command.number = (negative ? -1.0 : 1.0) * (static_cast<double>(value) + fraction);
  if (at_ >= stream_.size()) {
    Resync(diagnostics, sequenceStart_, "escape sequence ends without its letter");
    return false;
  }
  const std::uint8_t letter = stream_[at_];
  // A lower-case letter means another part follows. Taking off 0x20 gives the upper-case form, so
  // 'x' becomes 'X', and `inSequence_` stays set for the next call.
  if (letter >= 0x60 && letter <= 0x7E) {
    command.letter = static_cast<char>(letter - 0x20);
    command.last = false;
  } else if (letter >= 0x40 && letter <= 0x5E) {
    command.letter = static_cast<char>(letter);
    inSequence_ = false;
  } else {
    Resync(diagnostics, at_, "bad character in an escape sequence; expected a parameter letter");
    return false;
  }
  ++at_;
  // The data start directly after the letter and must be consumed here, or they would be read as
  // commands. A missing value counts as zero bytes.
  if (IsDataCommand(command.Key())) {
    if (command.value < 0) {
      Resync(diagnostics, sequenceStart_, "negative data length " + std::to_string(command.value));
      return false;
    }
    const auto size = static_cast<std::size_t>(command.value);
    if (size > stream_.size() - at_) {
      diagnostics.push_back({sequenceStart_, command.Key() + " announces " + std::to_string(size) + " data bytes, the stream holds " +
                                                 std::to_string(stream_.size() - at_)});
      // The remaining bytes cannot be told apart from the missing data, so reading ends here and
      // Next returns false.
      at_ = stream_.size();
      inSequence_ = false;
      return false;
    }
    token.data = stream_.subspan(at_, size);
    command.dataSize = size;
    at_ += size;
  }
  // The key holds no value, so Esc%0B and Esc%1B both switch to HP-GL/2.
  if (command.Key() == "%B") mode_ = StreamMode::HPGL;
  token.kind = TokenKind::PCL;
  // The first part also covers the escape prefix; later parts begin at their own value. For
  // Esc*p10x20Y at offset 0, the first part has offset 0 and size 6, the second offset 6 and size
  // 3.
  token.offset = start == sequenceStart_ + 2 + (group_ != 0 ? 1 : 0) ? sequenceStart_ : start;
  token.size = at_ - token.offset;
  token.command = command;
  return true;
}
