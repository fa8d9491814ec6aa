// pxdrv inspect: a printer data file as a readable listing, or as JSON.
#include <memory>
#include <string>

#include "commands.h"
#include "output.h"
#include "stream/decoder.h"
#include "stream/listing.h"

namespace {

struct InspectOptions {
  std::string input;
  bool json = false;
};

// The stream is decoded to the end and the listing formatted before anything is judged, so a
// damaged file still shows what could be read of it.
void Inspect(const InspectOptions& options) {
  const std::vector<std::uint8_t> bytes = ReadInputFile(options.input);
  StreamOptions decode;
  decode.keepRows = false;  // the listing needs the summaries only
  const StreamJob job = DecodeStream(std::span(bytes.data(), bytes.size()), decode);
  const std::string listing = options.json ? ListingJson(job) : FormatListing(job);
  // Comes before the check on purpose: with three diagnostics the listing goes to standard output,
  // and the error then thrown gives the count 3 and the text of the first one, for main to print
  // on standard error.
  WriteStdout(listing);
  if (!job.diagnostics.empty()) {
    throw CommandError(std::to_string(job.diagnostics.size()) + " diagnostics: the stream did not decode cleanly (first: " +
                           FormatDiagnostic(job.diagnostics.front()) + ")",
                       1);
  }
}

}  // namespace

// The callback shares ownership of the options, which CLI11 fills through references only when
// main parses the command line.
static RegisterCommands reg([](CLI::App& app) {
  auto options = std::make_shared<InspectOptions>();
  auto* inspect = app.add_subcommand("inspect", "List the commands and pages of a printer data file");
  inspect->add_option("input", options->input, "the printer data file (.prn)")->required();
  inspect->add_flag("--json", options->json, "one JSON document instead of the text listing");
  inspect->footer(
      "Exit code 0 when the stream decoded cleanly, 1 when it held anything the printer could not read\n"
      "(the listing is still printed, with the diagnostics), 2 for bad arguments or an unreadable file.");
  inspect->callback([options] { Inspect(*options); });
});
