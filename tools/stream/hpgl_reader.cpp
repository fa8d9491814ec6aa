// The HP-GL/2 instruction syntax: a two-letter mnemonic, then numbers with
// commas or spaces between them, ended by ';' or the next mnemonic. LB text
// runs to the label terminator, PE data to ';', quoted strings to their quote.
#include "stream/hpgl.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// A block of nothing but garbage still yields a short report.
constexpr std::size_t MAX_DIAGNOSTICS = 64;

// The byte < 0x80 test keeps letters to ASCII, even where the C locale counts higher bytes as
// alphabetic.
bool IsLetter(std::uint8_t byte) { return std::isalpha(byte) != 0 && byte < 0x80; }
bool IsSeparator(std::uint8_t byte) {
  return byte == ' ' || byte == ',' || byte == '\t' || byte == '\r' || byte == '\n';
}
// Judges the first byte alone, so a lone '-' or '.' passes here and is reported later by
// ReadNumber.
bool StartsNumber(std::uint8_t byte) {
  return std::isdigit(byte) != 0 || byte == '+' || byte == '-' || byte == '.';
}

// One forward pass with the cursor at_. Each branch of the loops moves at_ on by at least one
// byte, which is what makes them end on garbage; a new branch must do the same.
class Reader {
 public:
  // The syntax is held by reference, so a terminator set by DT outlasts this reader. The bytes,
  // the diagnostics and the syntax must all outlive it.
  Reader(std::span<const std::uint8_t> bytes, std::size_t baseOffset, StreamDiagnostics& out, HpglSyntax& syntax)
      : bytes_(bytes), base_(baseOffset), out_(out), syntax_(syntax) {}

  std::vector<HpglInstruction> Read() {
    std::vector<HpglInstruction> instructions;
    while (at_ < bytes_.size()) {
      const std::uint8_t byte = bytes_[at_];
      if (IsSeparator(byte) || byte == ';') {
        ++at_;
        continue;
      }
      if (!IsLetter(byte)) {
        SkipGarbage("an HP-GL/2 mnemonic");
        continue;
      }
      // Just one byte is skipped here, so reading recovers quickly: in "P;PU" the P is reported,
      // the ';' passed over and PU read as usual.
      if (at_ + 1 >= bytes_.size() || !IsLetter(bytes_[at_ + 1])) {
        Report(at_, std::string("a lone letter '") + static_cast<char>(byte) +
                        "' where a two-letter HP-GL/2 mnemonic was expected");
        ++at_;
        continue;
      }
      HpglInstruction instruction;
      instruction.offset = base_ + at_;
      // Stored in upper case because ReadBody compares against upper-case names; "pd" and "PD"
      // give the same instruction.
      instruction.mnemonic = {static_cast<char>(std::toupper(byte)),
                              static_cast<char>(std::toupper(bytes_[at_ + 1]))};
      at_ += 2;
      ReadBody(instruction);
      // An instruction whose body was malformed is kept too, with whatever text and numbers were
      // read before the error.
      instructions.push_back(std::move(instruction));
    }
    // Goes straight to out_, since Report is already at its limit and would merely count this line
    // too.
    if (suppressed_ > 0)
      out_.push_back({base_ + bytes_.size(), std::to_string(suppressed_) +
                                                 " further HP-GL/2 errors in this block not listed"});
    return instructions;
  }

 private:
  // Takes a position within the block and adds base_ itself; an offset that already includes base_
  // must have it taken off first.
  void Report(std::size_t at, std::string message) {
    if (reported_ >= MAX_DIAGNOSTICS) {
      ++suppressed_;
      return;
    }
    ++reported_;
    out_.push_back({base_ + at, std::move(message)});
  }

  // Skips a run of bytes that cannot start an instruction, reported once.
  void SkipGarbage(const char* expected) {
    // The skip stops at a letter or ';' but not at separators or digits, so good parameters after
    // a bad byte are lost with it: "PA10,#20,30;" keeps 10 and skips the six bytes "#20,30".
    const std::size_t start = at_;
    while (at_ < bytes_.size() && !IsLetter(bytes_[at_]) && bytes_[at_] != ';') ++at_;
    char found[8];
    std::snprintf(found, sizeof found, "0x%02X", bytes_[start]);
    Report(start, std::string("unexpected byte ") + found + " where " + expected +
                      " was expected (" + std::to_string(at_ - start) + " bytes skipped)");
  }

  void ReadBody(HpglInstruction& instruction) {
    const std::string& m = instruction.mnemonic;
    // The label terminator goes back to its default before any later LB is read.
    if (m == "IN" || m == "DF") syntax_ = {};
    // Text instructions must branch off before ReadNumbers, which would take the first letter of a
    // label for the next mnemonic.
    if (m == "LB") return ReadUntil(instruction, syntax_.labelTerminator, "the label terminator", true);
    if (m == "PE") return ReadUntil(instruction, ';', "';' ending the encoded polyline", false);
    if (m == "DT") return ReadLabelTerminator(instruction);
    if (m == "SM") return ReadSymbol(instruction);
    // The string is optional and numbers may follow it, so this falls through to ReadNumbers,
    // which also consumes the closing ';'.
    if (m == "CO" || m == "BP" || m == "WD") ReadQuoted(instruction);
    ReadNumbers(instruction);
  }

  // Text up to `terminator`; the terminator itself is kept for LB, as the printer prints it.
  void ReadUntil(HpglInstruction& instruction, std::uint8_t terminator, const char* what,
                 bool keepTerminator) {
    const std::size_t start = at_;
    while (at_ < bytes_.size() && bytes_[at_] != terminator) ++at_;
    instruction.text.assign(reinterpret_cast<const char*>(bytes_.data()) + start, at_ - start);
    // The text up to the end is kept. The offset is that of the mnemonic, made relative again
    // because Report adds base_.
    if (at_ >= bytes_.size()) {
      Report(instruction.offset - base_,
             instruction.mnemonic + " runs to the end of the block without " + what);
      return;
    }
    if (keepTerminator) instruction.text.push_back(static_cast<char>(terminator));
    ++at_;
  }

  void ReadLabelTerminator(HpglInstruction& instruction) {
    // A bare "DT;" therefore restores the default terminator.
    syntax_ = {};
    if (at_ < bytes_.size() && bytes_[at_] != ';') {
      // The byte is taken as it stands, so a space or a letter directly after DT becomes the
      // terminator.
      syntax_.labelTerminator = bytes_[at_++];
      instruction.text.push_back(static_cast<char>(syntax_.labelTerminator));
      // Without the comma nothing more is read, and the next byte is left for Read to judge.
      if (at_ < bytes_.size() && bytes_[at_] == ',') {
        ++at_;
        ReadNumbers(instruction);
      }
    }
  }

  void ReadSymbol(HpglInstruction& instruction) {
    // A letter here is the symbol and not the start of a mnemonic; "SM;" leaves the text empty.
    if (at_ < bytes_.size() && bytes_[at_] != ';' && bytes_[at_] > ' ')
      instruction.text.push_back(static_cast<char>(bytes_[at_++]));
  }

  void ReadQuoted(HpglInstruction& instruction) {
    while (at_ < bytes_.size() && IsSeparator(bytes_[at_])) ++at_;
    // No string is not an error: the byte stays unread for ReadNumbers.
    if (at_ >= bytes_.size() || bytes_[at_] != '"') return;
    // Remembers the opening quote, where an unclosed string is reported.
    const std::size_t quote = at_++;
    while (at_ < bytes_.size() && bytes_[at_] != '"')
      instruction.text.push_back(static_cast<char>(bytes_[at_++]));
    if (at_ >= bytes_.size()) {
      Report(quote, instruction.mnemonic + " string runs to the end of the block without '\"'");
      return;
    }
    ++at_;
  }

  void ReadNumbers(HpglInstruction& instruction) {
    while (at_ < bytes_.size()) {
      const std::uint8_t byte = bytes_[at_];
      if (byte == ';') {
        ++at_;
        return;
      }
      if (IsLetter(byte)) return;  // the next mnemonic ends this one
      if (IsSeparator(byte)) {
        ++at_;
        continue;
      }
      if (!StartsNumber(byte)) {
        // The temporary string lives until the call returns, so the pointer stays valid inside
        // SkipGarbage.
        SkipGarbage(("a parameter of " + instruction.mnemonic).c_str());
        continue;
      }
      ReadNumber(instruction);
    }
  }

  void ReadNumber(HpglInstruction& instruction) {
    const std::size_t start = at_;
    bool negative = false;
    // std::from_chars does not accept a leading '+', so the sign is taken off here and put back at
    // the end.
    if (bytes_[at_] == '+' || bytes_[at_] == '-') negative = bytes_[at_++] == '-';
    const std::size_t digits = at_;
    while (at_ < bytes_.size() && (std::isdigit(bytes_[at_]) != 0 || bytes_[at_] == '.')) ++at_;
    std::string_view text(reinterpret_cast<const char*>(bytes_.data()) + digits, at_ - digits);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole run must be one number: "1.2.3" parses as 1.2, leaves ".3" and is reported. An
    // out-of-range value passes this test, as its end still lies past all the digits.
    if (text.empty() || error == std::errc::invalid_argument || end != text.data() + text.size()) {
      Report(start, "malformed number in " + instruction.mnemonic);
      return;
    }
    // std::from_chars leaves value unchanged in this case, so one is chosen here: a 1 with 400
    // zeros gives 1e300, while "0." with 400 zeros and a 1 gives 0.
    if (error == std::errc::result_out_of_range) {
      // Too many digits: huge unless every digit before the point is zero.
      const auto point = text.find('.');
      value = text.substr(0, point).find_first_not_of('0') == std::string_view::npos ? 0 : 1e300;
    }
    instruction.numbers.push_back(negative ? -value : value);
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t base_;
  StreamDiagnostics& out_;
  std::size_t at_ = 0;
  std::size_t reported_ = 0, suppressed_ = 0;
  HpglSyntax& syntax_;
};

}  // namespace

std::vector<HpglInstruction> ReadHpgl(std::span<const std::uint8_t> bytes, std::size_t baseOffset,
                                      StreamDiagnostics& diagnostics) {
  // A fresh syntax for each call: a terminator set by DT in this block does not reach the next
  // one.
  HpglSyntax syntax;
  return ReadHpgl(bytes, baseOffset, diagnostics, syntax);
}

std::vector<HpglInstruction> ReadHpgl(std::span<const std::uint8_t> bytes, std::size_t baseOffset,
                                      StreamDiagnostics& diagnostics, HpglSyntax& syntax) {
  // Changes to syntax stay with the caller, who passes the same object again to carry the label
  // terminator into the next block.
  return Reader(bytes, baseOffset, diagnostics, syntax).Read();
}
