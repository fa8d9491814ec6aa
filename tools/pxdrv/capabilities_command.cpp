// pxdrv capabilities: every DeviceCapabilities index as the user-interface
// library answers it for a printer, as one JSON object.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "arguments.h"
#include "commands.h"
#include "host/host_error.h"
#include "host/printers.h"
#include "host/temporary_state.h"
#include "host/text_convert.h"
#include "host/ui_driver.h"
#include "output.h"
#include "pxwin/kernel.h"
#include "pxwin/winddiui.h"

namespace {

using json = nlohmann::ordered_json;

// Exactly one of printer and model must be set; Capabilities checks this, not the option parser.
// The state field is read only when printer is set.
struct CapabilitiesOptions {
  std::optional<std::string> printer;
  std::optional<std::string> model;
  std::optional<std::string> settings;
  std::optional<std::string> state;
};

// How an index's entries are laid out.
enum EntryKind {
  SCALAR,
  CODES16,      // WORD each
  CODES32,      // DWORD each
  PAIRS,        // two LONGs each: a size or a resolution
  NAMES_24,     // CCHBINNAME characters each
  NAMES_32,     // 32 characters each
  NAMES_64,     // CCHPAPERNAME characters each
};

// The name becomes the JSON key, and the kind decides both how much buffer the driver gets and how
// its entries are decoded.
struct Capability {
  WORD index;
  const char* name;
  EntryKind kind;
};

// Rows are asked and printed in this order, since ordered_json keeps insertion order. A kind
// narrower than what the driver writes for an index would make the buffer in CapabilityJson too
// small.
constexpr Capability CAPABILITIES[] = {
    {DC_FIELDS, "DC_FIELDS", SCALAR},
    {DC_PAPERS, "DC_PAPERS", CODES16},
    {DC_PAPERSIZE, "DC_PAPERSIZE", PAIRS},
    {DC_MINEXTENT, "DC_MINEXTENT", SCALAR},
    {DC_MAXEXTENT, "DC_MAXEXTENT", SCALAR},
    {DC_BINS, "DC_BINS", CODES16},
    {DC_DUPLEX, "DC_DUPLEX", SCALAR},
    {DC_SIZE, "DC_SIZE", SCALAR},
    {DC_EXTRA, "DC_EXTRA", SCALAR},
    {DC_VERSION, "DC_VERSION", SCALAR},
    {DC_DRIVER, "DC_DRIVER", SCALAR},
    {DC_BINNAMES, "DC_BINNAMES", NAMES_24},
    {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS", PAIRS},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES", NAMES_64},
    {DC_TRUETYPE, "DC_TRUETYPE", SCALAR},
    {DC_PAPERNAMES, "DC_PAPERNAMES", NAMES_64},
    {DC_ORIENTATION, "DC_ORIENTATION", SCALAR},
    {DC_COPIES, "DC_COPIES", SCALAR},
    {DC_BINADJUST, "DC_BINADJUST", SCALAR},
    {DC_EMF_COMPLIANT, "DC_EMF_COMPLIANT", SCALAR},
    {DC_DATATYPE_PRODUCED, "DC_DATATYPE_PRODUCED", NAMES_32},
    {DC_COLLATE, "DC_COLLATE", SCALAR},
    {DC_MANUFACTURER, "DC_MANUFACTURER", NAMES_64},
    {DC_MODEL, "DC_MODEL", NAMES_64},
    {DC_PERSONALITY, "DC_PERSONALITY", NAMES_32},
    {DC_PRINTRATE, "DC_PRINTRATE", SCALAR},
    {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT", SCALAR},
    {DC_PRINTERMEM, "DC_PRINTERMEM", SCALAR},
    {DC_MEDIAREADY, "DC_MEDIAREADY", NAMES_64},
    {DC_STAPLE, "DC_STAPLE", SCALAR},
    {DC_PRINTRATEPPM, "DC_PRINTRATEPPM", SCALAR},
    {DC_COLORDEVICE, "DC_COLORDEVICE", SCALAR},
    {DC_NUP, "DC_NUP", CODES32},
    {DC_MEDIATYPENAMES, "DC_MEDIATYPENAMES", NAMES_64},
    {DC_MEDIATYPES, "DC_MEDIATYPES", CODES32},
};

// The -1 that DeviceCapabilities returns on failure, seen as a DWORD.
constexpr DWORD UNANSWERED = 0xFFFFFFFF;

// Size of one list entry in bytes, for example 24 * 2 = 48 for NAMES_24. SCALAR gives 0 because it
// has no buffer; CapabilityJson returns before asking for it.
std::size_t EntryBytes(EntryKind kind) {
  switch (kind) {
    case CODES16: return sizeof(WORD);
    case CODES32: return sizeof(DWORD);
    case PAIRS: return 2 * sizeof(LONG);
    case NAMES_24: return CCHBINNAME * sizeof(WCHAR);
    case NAMES_32: return 32 * sizeof(WCHAR);
    case NAMES_64: return CCHPAPERNAME * sizeof(WCHAR);
    case SCALAR: break;
  }
  return 0;
}

// Copies the value out, because the byte buffer promises no alignment for Value. The caller must
// make sure that offset + sizeof(Value) lies within bytes.
template <class Value>
Value ValueAt(const std::vector<BYTE>& bytes, std::size_t offset) {
  Value value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

json Entry(const std::vector<BYTE>& bytes, std::size_t offset, EntryKind kind) {
  switch (kind) {
    case CODES16: return ValueAt<WORD>(bytes, offset);
    case CODES32: return ValueAt<DWORD>(bytes, offset);
    case PAIRS: return json::array({ValueAt<LONG>(bytes, offset), ValueAt<LONG>(bytes, offset + sizeof(LONG))});
    // Only the three name kinds arrive here, as CapabilityJson handles SCALAR itself.
    default: {
      const auto* name = reinterpret_cast<const WCHAR*>(bytes.data() + offset);
      // The full entry width goes along as the character count, since a name that fills its entry
      // has no terminating null.
      return Utf8FromWide(name, EntryBytes(kind) / sizeof(WCHAR));
    }
  }
}

// Asks the driver twice for a list: first without a buffer for the count, then with one for the
// entries. A scalar is complete after the first call.
json CapabilityJson(const UiDriver& driver, const OpenedPrinter& printer, const Capability& capability,
                    DEVMODEW* settings) {
  std::u16string device = printer.Name();
  const DWORD answer =
      driver.DeviceCapabilities()(printer.Handle(), device.data(), capability.index, nullptr, settings);
  // Must come before the scalar case, or a failed index would print as 4294967295 instead of -1.
  if (answer == UNANSWERED) return -1;
  if (capability.kind == SCALAR) return answer;
  // For example, three DC_PAPERS codes get 3 * 2 = 6 bytes, while zero DC_PAPERNAMES still get one
  // entry of 64 * 2 = 128 bytes.
  const std::size_t width = EntryBytes(capability.kind);
  // The driver is told no buffer length: it gets room for what it counted
  // (and for the one empty name that an empty list of names still writes).
  std::vector<BYTE> entries(std::max<std::size_t>(answer, 1) * width);
  const DWORD written =
      driver.DeviceCapabilities()(printer.Handle(), device.data(), capability.index, entries.data(), settings);
  if (written == UNANSWERED) return -1;
  json list = json::array();
  // The second call may report another count than the first. Stopping at the smaller one keeps
  // reads inside the buffer and skips entries the driver did not report; a first count of 0 gives
  // an empty array.
  for (DWORD i = 0; i < written && i < answer; ++i) list.push_back(Entry(entries, i * width, capability.kind));
  return list;
}

// The settings record of --settings, whole as its sizes say.
std::vector<BYTE> InputSettings(const std::string& file) {
  std::vector<BYTE> bytes = ReadInputFile(file);
  // dmSize and dmDriverExtra lie before dmFields in DEVMODEW, so this length makes both readable
  // for the next check.
  if (bytes.size() < offsetof(DEVMODEW, dmFields)) throw CommandError(file + ": too short for a settings record", 1);
  const auto* record = reinterpret_cast<const DEVMODEW*>(bytes.data());
  // With dmSize 220 and dmDriverExtra 100 the file needs at least 320 bytes; a longer one passes.
  if (bytes.size() < std::size_t{record->dmSize} + record->dmDriverExtra) {
    throw CommandError(file + ": shorter than its dmSize and dmDriverExtra say", 1);
  }
  return bytes;
}

// The driver gets a pointer into the caller's vector, or null when no settings were given, so the
// vector must stay unchanged in size during the queries.
void PrintCapabilities(const OpenedPrinter& printer, std::vector<BYTE>& settings) {
  auto* record = settings.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(settings.data());
  json answers = json::object();
  try {
    UiDriver driver;
    for (const Capability& capability : CAPABILITIES) {
      answers[capability.name] = CapabilityJson(driver, printer, capability, record);
    }
  } catch (const HostError& e) {
    // Host failures leave here as a CommandError with code 1, so the handler in Capabilities maps
    // only those raised outside this function.
    throw CommandError(e.what(), 1);
  }
  // Written once every index has been asked, so a failure midway prints no partial JSON.
  WriteStdout(answers.dump(2) + "\n");
}

void Capabilities(const CapabilitiesOptions& options) {
  // Equal flags mean that both or neither were given.
  if (options.printer.has_value() == options.model.has_value()) {
    throw CommandError("give either --printer NAME or --model FILE");
  }
  std::vector<BYTE> settings = options.settings ? InputSettings(*options.settings) : std::vector<BYTE>();
  try {
    if (options.printer) {
      // Keep this ahead of opening the printer, so that the chosen directory is already set when
      // the name is looked up.
      if (options.state) PxSetStateDirectory(options.state->c_str());
      OpenedPrinter printer(WideArgument(*options.printer, "printer name"));
      PrintCapabilities(printer, settings);
      return;
    }
    const std::filesystem::path model = std::filesystem::absolute(*options.model);
    if (!std::filesystem::is_regular_file(model)) throw CommandError(*options.model + ": no such file", 1);
    // Destruction runs in reverse order: the opened printer goes first, then the temporary
    // printer, then the state that was set up before them.
    TemporaryState state;
    TemporaryPrinter temporary(model.u16string());
    OpenedPrinter printer(temporary.Name());
    PrintCapabilities(printer, settings);
  } catch (const HostError& e) {
    throw CommandError(e.what(), e.error == ERROR_INVALID_PRINTER_NAME ? 2 : 1);
  }
}

}  // namespace

// The options are shared because this function returns before parsing: CLI11 fills them later, and
// the callback's copy of the pointer keeps them alive until it runs.
static RegisterCommands reg([](CLI::App& app) {
  auto options = std::make_shared<CapabilitiesOptions>();
  auto* command = app.add_subcommand("capabilities", "What DeviceCapabilities answers for a printer, as JSON");
  command->add_option("--printer", options->printer, "an installed printer");
  command->add_option("--model", options->model, "a model description file (.PPD), on a temporary printer");
  command->add_option("--settings", options->settings, "the application's settings record (a file)");
  command->add_option("--state", options->state, "state directory (with --printer)");
  command->footer(
      "Prints one object with a key for every index 1 to 35 under its DC_ name: a list capability as an\n"
      "array (codes as numbers, names as strings, sizes and resolutions as [x, y]), a scalar as its\n"
      "number, an index the driver does not answer as -1.");
  command->callback([options] { Capabilities(*options); });
});
