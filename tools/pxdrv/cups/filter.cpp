// pxdrv-cups: the CUPS filter of our printers. CUPS runs it as
//   pxdrv-cups job user title copies options [file]
// with the printer's PPD in $PPD and the document (PDF, after CUPS's own PDF
// filter) in `file` or on standard input. The PPD's marked choices become
// the settings record's fields, the document goes through the same print
// path as `pxdrv print`, and the printer stream goes to standard output, whole
// or not at all. Messages to CUPS (PAGE:, INFO:, ERROR:, ATTR:) go to
// standard error; the exit code is 0 for a printed job and 1 for any failure.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "application_settings.h"
#include "commands.h"
#include "cups_options.h"
#include "cups_ppd.h"
#include "host/printers.h"
#include "host/temporary_state.h"
#include "model_blocks.h"
#include "modeldesc/relocate.h"
#include "paths.h"
#include "print_job.h"

namespace {

constexpr std::size_t TITLE_LIMIT = 127;
constexpr std::size_t COPY_BLOCK = 1 << 16;

// A text for a CUPS message line: one line, printable.
std::string MessageText(const std::string& text) { return RecordText(text, 1024); }

// A scratch folder of the job under $TMPDIR, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pxdrv-cups-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw CommandError("cannot make a scratch folder in " + pattern + ": " + std::strerror(errno), 1);
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Copies `in` to `out` whole; false when a read or write fails.
bool CopyStream(std::FILE* in, std::FILE* out) {
  std::vector<char> block(COPY_BLOCK);
  for (;;) {
    const std::size_t n = std::fread(block.data(), 1, block.size(), in);
    if (n > 0 && std::fwrite(block.data(), 1, n, out) != n) return false;
    if (n < block.size()) return std::ferror(in) == 0;
  }
}

// The document on standard input, kept in the scratch folder: the PDF reader needs a file.
std::string SpoolStandardInput(const ScratchFolder& scratch) {
  const std::filesystem::path file = scratch.Path() / "document";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (out == nullptr || !CopyStream(stdin, out.get()) || std::fflush(out.get()) != 0) {
    throw CommandError("cannot keep the document from standard input in " + file.string(), 1);
  }
  return file.string();
}

long CopiesArgument(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long copies = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || copies < 1 || copies > 9999) {
    throw CommandError(std::string("the number of copies is not a number from 1 to 9999: ") + MessageText(text), 1);
  }
  return copies;
}

struct PpdDeleter {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using Ppd = std::unique_ptr<ppd_file_t, PpdDeleter>;

Ppd OpenPpd() {
  const char* path = std::getenv("PPD");
  if (path == nullptr || *path == '\0') throw CommandError("no printer description: PPD is not set", 1);
  Ppd ppd(ppdOpenFile(path));
  if (ppd == nullptr) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    throw CommandError(MessageText(path) + ": not a usable PPD: " + ppdErrorString(status) + " on line " +
                           std::to_string(line), 1);
  }
  return ppd;
}

// The model description the PPD was made from: a file name among the shipped
// models, never a path of the PPD's choosing.
std::filesystem::path ModelOf(ppd_file_t* ppd) {
  ppd_attr_t* attr = ppdFindAttr(ppd, CUPS_MODEL_KEYWORD, nullptr);
  if (attr == nullptr || attr->value == nullptr) {
    throw CommandError(std::string("the PPD names no model of this driver (*") + CUPS_MODEL_KEYWORD + ")", 1);
  }
  const std::string name = attr->value;
  if (name.empty() || name.find('/') != std::string::npos || name.front() == '.') {
    throw CommandError("the PPD names a model that is not a file name: " + MessageText(name), 1);
  }
  const std::filesystem::path model = ModelsDirectory() / name;
  std::error_code error;
  if (!std::filesystem::is_regular_file(model, error)) {
    throw CommandError("the model " + MessageText(name) + " is not installed in " + ModelsDirectory().string(), 1);
  }
  return model;
}

// The value the job gives a custom-only choice of ours: the parameter as
// libcups marked it (-o NAME=Custom.VALUE), else the option as written
// (-o NAME=VALUE); empty for the choice `none`.
std::string CustomValue(ppd_file_t* ppd, const CupsJob& job, int count, cups_option_t* options, const char* keyword,
                        const char* none) {
  const auto chosen = job.choices.find(keyword);
  if (chosen != job.choices.end() && chosen->second == "Custom") {
    ppd_coption_t* option = ppdFindCustomOption(ppd, keyword);
    ppd_cparam_t* param = option != nullptr ? ppdFirstCustomParam(option) : nullptr;
    const char* value = param == nullptr                       ? nullptr
                        : param->type == PPD_CUSTOM_PASSCODE   ? param->current.custom_passcode
                        : param->type == PPD_CUSTOM_PASSWORD   ? param->current.custom_password
                        : param->type == PPD_CUSTOM_STRING     ? param->current.custom_string
                                                               : nullptr;
    if (value != nullptr) return value;
  }
  const char* written = cupsGetOption(keyword, count, options);
  return written != nullptr && std::strcmp(written, none) != 0 ? written : "";
}

// The job's choices: the PPD's defaults with the job's options marked on them.
CupsJob ReadJob(ppd_file_t* ppd, char** argv) {
  CupsJob job;
  job.user = argv[2];
  job.title = RecordText(argv[3], TITLE_LIMIT);
  job.copies = CopiesArgument(argv[4]);
  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(argv[5], 0, &options);
  ppdMarkDefaults(ppd);
  cupsMarkOptions(ppd, count, options);
  // libcups passes over a choice the PPD lacks; a mistyped hold must not print the job openly.
  const char* hold = cupsGetOption(CUPS_HOLD_KEYWORD, count, options);
  ppd_option_t* holdOption = ppdFindOption(ppd, CUPS_HOLD_KEYWORD);
  if (hold != nullptr && (holdOption == nullptr || ppdFindChoice(holdOption, hold) == nullptr)) {
    const std::string written = MessageText(hold);
    cupsFreeOptions(count, options);
    throw CommandError("the printer has no choice " + written + " of " + CUPS_HOLD_KEYWORD, 1);
  }
  // A job its printer's installed options exclude (duplex without the duplex
  // unit, the lower tray when it is not installed) is refused, as the print query refuses it.
  std::string conflicts;
  const bool conflicting = ppdConflicts(ppd) > 0;
  for (ppd_option_t* option = ppdFirstOption(ppd); option != nullptr; option = ppdNextOption(ppd)) {
    if (ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option->keyword)) job.choices[option->keyword] = choice->choice;
    if (conflicting && option->conflicted) {
      conflicts += (conflicts.empty() ? "" : ", ") + std::string(option->keyword) + "=" + job.choices[option->keyword];
    }
  }
  if (conflicting) {
    cupsFreeOptions(count, options);
    throw CommandError("conflicting options: " + conflicts, 1);
  }
  if (const char* collate = cupsGetOption("collate", count, options); collate != nullptr && job.choices.count("Collate")) {
    job.choices["Collate"] = std::strcmp(collate, "true") == 0 ? "True" : "False";
  }
  if (const char* orientation = cupsGetOption("orientation-requested", count, options)) {
    job.orientation = std::atoi(orientation);
  } else if (cupsGetOption("landscape", count, options) != nullptr) {
    job.orientation = 4;
  }
  if (const auto size = job.choices.find("PageSize"); size != job.choices.end() && size->second == "Custom") {
    if (ppd_size_t* size = ppdPageSize(ppd, nullptr)) {
      job.customWidth = size->width;
      job.customHeight = size->length;
    }
  }
  job.pin = CustomValue(ppd, job, count, options, CUPS_PIN_KEYWORD, "None");
  job.jobName = RecordText(CustomValue(ppd, job, count, options, CUPS_JOB_NAME_KEYWORD, "Title"), TITLE_LIMIT);
  cupsFreeOptions(count, options);
  return job;
}

ModelBlock LoadModel(const std::filesystem::path& file) {
  ModelBlock model = PackModelFile(file);
  if (!RelocateModelData(model.get())) throw CommandError(file.string() + ": the packed model is unusable", 1);
  return model;
}

int RunFilter(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fputs("Usage: pxdrv-cups job-id user title copies options [file]\n", stderr);
    return 1;
  }
  Ppd ppd = OpenPpd();
  const std::filesystem::path modelFile = ModelOf(ppd.get());
  const CupsJob job = ReadJob(ppd.get(), argv);
  const std::vector<std::string> assignments = CupsAssignments(*LoadModel(modelFile), job);

  ScratchFolder scratch;
  PrintRequest request;
  request.input = argc == 7 ? argv[6] : SpoolStandardInput(scratch);
  std::error_code error;
  if (!std::filesystem::is_regular_file(request.input, error)) {
    throw CommandError("no such document: " + MessageText(request.input), 1);
  }
  request.output = scratch.Path() / "job.prn";
  request.title = job.jobName.empty() ? job.title : job.jobName;
  request.warning = [](const std::string& warning) { std::fprintf(stderr, "WARNING: %s\n", MessageText(warning).c_str()); };
  request.frontsDone = [](std::size_t fronts) {
    std::fprintf(stderr, "INFO: Manual duplex: when the first %zu sheets are printed, turn the stack over and put it back\n",
                 fronts);
  };
  std::fprintf(stderr, "INFO: Printing %s for %s\n", MessageText(*request.title).c_str(), MessageText(job.user).c_str());

  // A printer of its own in a state of its own, as `pxdrv print --model` prints.
  TemporaryState state;
  TemporaryPrinter temporary(modelFile.u16string());
  OpenedPrinter printer(temporary.Name());
  SettingsRecord settings = JobSettings(printer, std::nullopt, assignments);
  request.sheetStarts = [](std::size_t sheet, std::size_t sheets) {
    std::fprintf(stderr, "ATTR: job-media-progress=%zu\n", (sheet - 1) * 100 / sheets);
    std::fprintf(stderr, "INFO: Sheet %zu of %zu\n", sheet, sheets);
  };
  const PrintResult result = PrintJob(printer, settings, request);

  // Only a whole job reaches the printer.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(request.output.c_str(), "rb"), std::fclose);
  if (stream == nullptr || !CopyStream(stream.get(), stdout) || std::fflush(stdout) != 0) {
    throw CommandError("cannot send the printer data to standard output", 1);
  }
  for (std::size_t sheet = 1; sheet <= result.sheets; ++sheet) std::fprintf(stderr, "PAGE: %zu %zu\n", sheet, result.printerCopies);
  std::fputs("ATTR: job-media-progress=100\n", stderr);
  std::fprintf(stderr, "INFO: %zu sheet%s printed\n", result.sheets, result.sheets == 1 ? "" : "s");
  return 0;
}

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PXDRV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PXDRV_ADDRESS_SANITIZER)
// libcups 2.4 keeps a few strings of the PPD cache that marking the job's
// options builds past ppdClose; they are its own, not the filter's.
extern "C" const char* __lsan_default_suppressions() { return "leak:_ppdCacheCreateWithPPD\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

int main(int argc, char** argv) {
  try {
    return RunFilter(argc, argv);
  } catch (const std::exception& e) {
    // Bad usage, a bad document, a driver or write failure: all one ERROR: line.
    std::fprintf(stderr, "ERROR: %s\n", MessageText(e.what()).c_str());
  }
  return 1;
}
