// pxdrv model statements|checksum: what the model file reader sees in a model
// description file.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "commands.h"
#include "host/host_error.h"
#include "modeldesc/statement.h"
#include "output.h"
#include "pxwin/errors.h"
#include "pxwin/kernel.h"

namespace {
// A JSON string of raw bytes. Bytes outside printable ASCII become \u00XX of
// the byte itself, so any file gives valid JSON whatever its encoding.
void AppendJsonString(std::string& out, std::string_view bytes) {
  // Writes the opening quote, the escaped bytes and the closing quote after whatever is already in
  // out, so a caller can build a whole line in one buffer.
  static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
  out += '"';
  for (char c : bytes) {
    // The index into HEX_DIGITS needs an unsigned byte: where char is signed, 0xE9 would be
    // negative and the shift would give a negative index.
    auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      out += "\\u00";
      out += HEX_DIGITS[byte >> 4];
      out += HEX_DIGITS[byte & 0x0F];
    }
  }
  out += '"';
}

// Pads to four digits, so 0x2F gives "0x002F". The six characters and the terminator fit in the
// eight-byte buffer for any 16-bit value.
std::string HexChecksum(std::uint16_t checksum) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(checksum));
  return text;
}

// Opens the model file or throws the reason it cannot be read.
ModelReader* OpenOrThrow(const std::filesystem::path& file, std::uint16_t* checksum) {
  // The reader gets an absolute path in UTF-16. The string must stay in a variable because only
  // its raw pointer is passed on.
  std::u16string name = std::filesystem::absolute(file).u16string();
  ModelReader* reader = OpenModelReader(name.c_str(), checksum);
  if (reader != nullptr) return reader;
  std::string reason;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      reason = "no such file";
      break;
    case ERROR_ACCESS_DENIED:
      reason = "permission denied";
      break;
    // The reader's bad-format code is reported here as a matter of file size, not of syntax.
    case ERROR_BAD_FORMAT:
      reason = "the file is empty or 4 GiB or larger";
      break;
    default:
      reason = "the file cannot be opened or mapped: " + DescribeError(GetLastError());
  }
  throw CommandError("cannot read " + file.string() + ": " + reason);
}

// State shared between PrintStatements and its callback. The line buffer is kept across statements
// so its capacity is reused, and writeFailed tells a failed write from a parse that stopped, since
// the callback returns PARSE_NO_ROOM for both.
struct StatementPrinter {
  std::string line;
  std::size_t count = 0;
  bool writeFailed = false;
};

// Prints each statement as it arrives, so a huge value is never held twice.
ParseStatus PrintStatement(void* context, Statement& statement) {
  auto& printer = *static_cast<StatementPrinter*>(context);
  try {
    std::string& line = printer.line;
    line.assign("{\"main\": ");
    AppendJsonString(line, statement.mainKeyword);
    line += ", \"option\": ";
    AppendJsonString(line, statement.optionKeyword);
    line += ", \"translation\": ";
    AppendJsonString(line, statement.translation);
    line += ", \"value\": ";
    AppendJsonString(line, std::string_view(statement.value, statement.valueLength));
    line += ", \"kind\": " + std::to_string(statement.valueKind) + "}\n";
  } catch (const std::bad_alloc&) {
    return PARSE_NO_ROOM;
  }
  if (std::fwrite(printer.line.data(), 1, printer.line.size(), stdout) != printer.line.size()) {
    printer.writeFailed = true;
    return PARSE_NO_ROOM;
  }
  // Counted only after the full line was accepted by fwrite, so a statement that stopped the parse
  // is not included.
  ++printer.count;
  return PARSE_OK;
}

void PrintStatements(const std::filesystem::path& file) {
  // Checked first so that a file that cannot be read is an error, not a failed parse.
  CloseModelReader(OpenOrThrow(file, nullptr));
  StatementPrinter printer;
  std::uint16_t checksum = 0;
  std::u16string name = std::filesystem::absolute(file).u16string();
  // The context pointer is the printer above, which PrintStatement casts back; the two types must
  // stay the same.
  bool ok = ParseModelStatements(&printer, PrintStatement, &checksum, name.c_str());
  // Must come before ok is looked at: a failed write also stops the parse and would otherwise be
  // reported as a fault in the model file. No status line is tried on the broken output.
  if (printer.writeFailed) throw CommandError("cannot write the statements to standard output", 1);
  // Written for a failed parse too, so a consumer sees "failed" and the number of statements
  // printed before the stop. The exception that sets the exit code follows only afterwards.
  WriteStdout("{\"status\": \"" + std::string(ok ? "ok" : "failed") + "\", \"checksum\": \"" + HexChecksum(checksum) +
                  "\", \"statements\": " + std::to_string(printer.count) + "}\n",
              "the statements");
  if (!ok) {
    throw CommandError(file.string() + ": reading stopped early (a keyword, option keyword or translation "
                       "longer than 40 characters, or out of memory)", 1);
  }
}

void PrintChecksum(const std::filesystem::path& file) {
  ModelReader* reader = OpenOrThrow(file, nullptr);
  // The checksum is taken on a freshly opened reader, before anything is consumed, so view and
  // remaining cover the whole file. The reader may be closed only after this call, which reads
  // through its view.
  std::uint16_t checksum = ModelChecksum(reader->view, reader->remaining);
  CloseModelReader(reader);
  WriteStdout(HexChecksum(checksum) + "\n");
}

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "model", "Read, check and compile model description files");

  // CLI11 stores the parsed argument through a reference, after this lambda has returned. The
  // string is therefore shared, and the copies held by the callbacks keep it alive. Both
  // subcommands can use one string because each requires its own FILE.
  auto file = std::make_shared<std::string>();
  auto* statements = group.add_subcommand(
      "statements", "Print the statements the model file reader delivers, one JSON object a line");
  statements->footer(
      "Each line is {\"main\", \"option\", \"translation\", \"value\", \"kind\"} (kind 0 no value,\n"
      "2 quoted, 3 symbol, 4 string); the last is {\"status\": \"ok\"|\"failed\", \"checksum\",\n"
      "\"statements\"}. Bytes outside printable ASCII appear as \\u00XX. Lines that break the\n"
      "syntax are dropped silently; a name longer than 40 characters stops reading: the\n"
      "status is \"failed\" and the exit code 1. A file that cannot be read gives exit code 2.");
  statements->add_option("FILE", *file, "model description file (.PPD)")->required();
  statements->callback([file] { PrintStatements(*file); });

  auto* checksum = group.add_subcommand("checksum", "Print the 16-bit checksum of a model file as 0xNNNN");
  checksum->footer("The checksum is CRC-16/XMODEM over every byte of the file; settings records keep it\n"
                   "to notice that a model description changed. A file that cannot be read gives exit code 2.");
  checksum->add_option("FILE", *file, "model description file (.PPD)")->required();
  checksum->callback([file] { PrintChecksum(*file); });
});
