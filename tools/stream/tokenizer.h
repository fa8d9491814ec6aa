// Splits a whole print job into what the printer reads one piece at a time:
// the universal exit and PJL lines, PCL escape sequences with their data, text
// bytes, HP-GL/2 runs and the host-based personality's "@" commands. It
// follows the language switches itself (PJL ENTER LANGUAGE, Esc%#B/Esc%#A),
// recognises PCL XL jobs and passes them over unread,
// and, after bytes it cannot read, reports them and resumes at the next
// command or the next job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "stream/diagnostic.h"

// One escape sequence, or one part of a combined one: Esc*p10x20Y gives the
// parts ('*', 'p', 'X', 10) and ('*', 'p', 'Y', 20).
struct PclCommand {
  char parameter = 0;  // the character after Esc ('*', '&', '%' ...); 0 for a two-character escape
  char group = 0;      // the group character ('p', 'b' ...); 0 for none
  char letter = 0;     // the terminating letter, upper case
  bool hasValue = false;
  bool signedValue = false;  // written with '+' or '-': a relative value
  std::int64_t value = 0;    // the integer part
  double number = 0;         // the value with its fraction
  std::size_t offset = 0;    // where the sequence starts in the stream
  std::size_t dataSize = 0;  // bytes of data following the command
  bool last = true;          // the final part of its escape sequence
  // "*pX" and the like: parameter, group and letter.
  std::string Key() const;
};

enum class TokenKind {
  UEL,         // Esc%-12345X: the end of a job, the start of the next
  PJL_LINE,    // one "@PJL" line, `text` without its line end
  PCL,         // one part of an escape sequence, `data` its data bytes
  TEXT,        // bytes outside escape sequences (control codes included)
  HPGL,        // the bytes of an HP-GL/2 run, up to its exit
  HOST_BASED,  // a host-based command: `letter` and its argument bytes in `data`
  PCL_XL,      // a PCL XL job up to the next universal exit, in `data`, not read
};

struct StreamToken {
  TokenKind kind = TokenKind::TEXT;
  std::size_t offset = 0;  // first byte in the stream
  std::size_t size = 0;    // bytes the token takes, data included
  PclCommand command;      // Pcl
  char letter = 0;         // HostBased
  std::string text;        // PjlLine
  std::span<const std::uint8_t> data;  // Pcl data, Text, Hpgl, HostBased arguments
};

enum class StreamMode { PJL, PCL, HPGL, HOST_BASED, PCL_XL };

class StreamTokenizer {
 public:
  explicit StreamTokenizer(std::span<const std::uint8_t> stream, StreamMode start = StreamMode::PCL);
  // The next token; false at the end of the stream. Diagnostics of skipped
  // bytes are added to `diagnostics`.
  bool Next(StreamToken& token, StreamDiagnostics& diagnostics);
  StreamMode Mode() const { return mode_; }

 private:
  bool NextPjl(StreamToken& token, StreamDiagnostics& diagnostics);
  bool NextPcl(StreamToken& token, StreamDiagnostics& diagnostics);
  bool NextHpgl(StreamToken& token);
  bool NextHostBased(StreamToken& token, StreamDiagnostics& diagnostics);
  bool NextPclXl(StreamToken& token, StreamDiagnostics& diagnostics);
  bool AtPclXlHeader() const;
  bool ReadEscape(StreamToken& token, StreamDiagnostics& diagnostics);
  bool ReadPart(StreamToken& token, StreamDiagnostics& diagnostics);
  bool AtUel(std::size_t at) const;
  void TakeUel(StreamToken& token);
  void Resync(StreamDiagnostics& diagnostics, std::size_t from, const std::string& message);

  std::span<const std::uint8_t> stream_;
  std::size_t at_ = 0;
  StreamMode mode_;
  // Inside a combined escape sequence: its parameter and group, and where it began.
  bool inSequence_ = false;
  char parameter_ = 0;
  char group_ = 0;
  std::size_t sequenceStart_ = 0;
};

// True when a PJL line is an ENTER LANGUAGE command; `language` gets its value, upper case.
bool PjlEnterLanguage(const std::string& line, std::string& language);
