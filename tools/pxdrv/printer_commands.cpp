// pxdrv printer add|list|show|remove|data: installed printers in a state directory.
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "base/checked.h"
#include "commands.h"
#include "host/host_error.h"
#include "host/text_convert.h"
#include "host/ui_driver.h"
#include "modeldesc/load.h"
#include "modeldesc/model_block.h"
#include "modeldesc/model_data.h"
#include "output.h"
#include "printer/printer_data.h"
#include "pxwin/kernel.h"
#include "pxwin/registry.h"
#include "pxwin/spooler.h"
#include "settings/defaults.h"
#include "settings/private_settings.h"
#include "settings_values.h"

namespace {

using json = nlohmann::ordered_json;

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Each byte becomes two lower-case digits, high half first, so 0x1F gives "1f". Shifting by 4 and
// masking with 15 keep both indexes within 0 to 15. No bytes give an empty string.
std::string Hex(const BYTE* data, std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += HEX_DIGITS[data[i] >> 4];
    text += HEX_DIGITS[data[i] & 15];
  }
  return text;
}

// Worded to follow a colon or an "or", because both Fail and AddPrinter append it to a sentence of
// their own.
constexpr char NAME_RULE[] =
    "not a valid printer name (it must not be empty or hold \"\\\", \",\" or a control character)";

// Turns a Windows error code into the CommandError that ends the command. Callers fetch the error
// code from the failing call and pass it in, as nothing here asks for it again; `code` is the exit
// code, 1 unless the caller blames the arguments.
[[noreturn]] void Fail(const std::string& what, DWORD error, int code = 1) {
  // A name given to these commands may be malformed, not only unknown.
  const std::string reason =
      error == ERROR_INVALID_PRINTER_NAME ? std::string("no such printer, or ") + NAME_RULE : DescribeError(error);
  throw CommandError(what + ": " + reason, code);
}

// A printer name for a message, in quotes, its control characters as \xNN so
// that a refused name never reaches the terminal as it is.
std::string Quoted(const std::string& name) {
  std::string text = "\"";
  for (char c : name) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would compare as negative,
    // thus below 0x20, and accented letters would be escaped as control characters.
    auto byte = static_cast<BYTE>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // A tab between a and b comes out as a\x09b.
      text += "\\x" + Hex(&byte, 1);
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// Without --state nothing is set and the library's own choice of directory stands. Each command
// callback calls this before its command function, so that the first spooler call already sees the
// chosen directory.
void UseState(const std::optional<std::string>& state) {
  if (state) PxSetStateDirectory(state->c_str());
}

// An open printer handle, closed at the end of the scope.
class Printer {
 public:
  Printer(const std::string& name, DWORD access) {
    // Kept in a named, non-const string because OpenPrinterW takes a pointer to mutable text,
    // which has to stay alive during the call.
    std::u16string wide = WideArgument(name, "printer name");
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(wide.data(), &handle_, &defaults)) {
      // Taken before any message text is built, since later calls may overwrite the thread's last
      // error.
      DWORD error = GetLastError();
      if (error == ERROR_INVALID_PRINTER_NAME) throw CommandError("no printer named " + Quoted(name));
      Fail("printer " + Quoted(name), error);
    }
  }
  // Runs only for a handle that was opened: when the constructor throws, C++ does not call the
  // destructor.
  ~Printer() { ClosePrinter(handle_); }
  // A copy would hold the same handle and close it a second time.
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Runs a Get/Enum call of the spooler's size-query kind into a buffer of the
// size it asks for.
template <class Call>
std::vector<BYTE> Fetch(const std::string& what, Call call) {
  // `needed` is how the call reports the room it wants. The buffer starts empty, so the first
  // round passes a null pointer and size 0 and serves only to learn the size.
  DWORD needed = 0;
  std::vector<BYTE> buffer;
  // A loop rather than two calls, because the data may grow between the size query and the read.
  // If the call first asks for 400 bytes and then for 460, the buffer is resized twice and the
  // third round succeeds.
  while (!call(buffer.empty() ? nullptr : buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    DWORD error = GetLastError();
    // Asking for no more room than the buffer already has would repeat the same call forever, so
    // that counts as a failure, like any error other than a short buffer.
    if (error != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) Fail(what, error);
    buffer.resize(needed);
  }
  // The structures in the buffer point to strings stored further along in the same buffer, so a
  // caller must keep the vector for as long as it uses them. It is empty when the first call
  // succeeds with nothing to return.
  return buffer;
}

// Lets unique_ptr release a model through FreeModelData, the counterpart of LoadModelData, instead
// of with delete.
struct ModelDataDeleter {
  void operator()(ModelData* model) const { FreeModelData(model); }
};
using ModelPointer = std::unique_ptr<ModelData, ModelDataDeleter>;

// Makes the path absolute before loading and turns a null result into a CommandError with exit
// code 1, so callers receive a model they need not test. The message names the file as the user
// gave it.
ModelPointer LoadModel(const std::filesystem::path& file, ModelLoadForm form) {
  const std::u16string path = std::filesystem::absolute(file).u16string();
  ModelPointer model(LoadModelData(path.c_str(), form));
  if (model == nullptr) throw CommandError(file.string() + ": not a usable model description", 1);
  return model;
}

// ---- printer add -----------------------------------------------------------------

void AddPrinter(const std::string& name, const std::filesystem::path& modelFile, const std::optional<std::string>& port,
                const std::optional<std::string>& processor, bool metric) {
  ReadInputFile(modelFile);  // an unreadable file is reported as such, not as a bad model
  std::string driver;
  {
    // The graphics form never writes a compiled model file beside the user's file.
    ModelPointer model = LoadModel(modelFile, MODEL_LOAD_GRAPHICS);
    // Points to text reached through the model, which is freed at the end of this block; the next
    // line therefore copies it into `driver`.
    const char* nick = model->header.nickName;
    // Without a nickname the file name minus its extension serves: X200.PPD gives X200.
    driver = nick != nullptr && *nick != 0 ? nick : modelFile.stem().string();
  }
  // All arguments are converted before PxAddPrinter, so one that WideArgument rejects ends the
  // command while nothing is installed yet and nothing needs undoing.
  const std::u16string printerName = WideArgument(name, "printer name");
  const std::u16string driverName = WideArgument(driver, "driver name");
  const std::u16string modelPath = std::filesystem::absolute(modelFile).u16string();
  // The optionals own the converted text whose pointers go to PxAddPrinter below. One that was not
  // given stays empty and is passed as a null pointer, which is distinct from an empty name.
  std::optional<std::u16string> portName = port ? std::optional(WideArgument(*port, "--port")) : std::nullopt;
  std::optional<std::u16string> processorName =
      processor ? std::optional(WideArgument(*processor, "--processor")) : std::nullopt;
  if (!PxAddPrinter(printerName.c_str(), driverName.c_str(), modelPath.c_str(),
                    portName ? portName->c_str() : nullptr, processorName ? processorName->c_str() : nullptr,
                    nullptr)) {
    // Exit code 2 for what was given (a name in use or malformed, an unknown
    // print processor), 1 when the state cannot be read or written.
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME) throw CommandError("cannot add printer " + Quoted(name) + ": " + NAME_RULE, 2);
    // These errors blame the arguments and yield exit code 2; the rest fall through to 1. The
    // malformed printer name has been dealt with just above, with the naming rule in its message.
    const bool badInput = error == ERROR_PRINTER_ALREADY_EXISTS || error == ERROR_INVALID_NAME ||
                          error == ERROR_INVALID_PARAMETER || error == ERROR_UNKNOWN_PRINTPROCESSOR;
    Fail("cannot add printer " + Quoted(name), error, badInput ? 2 : 1);
  }
  // The default settings record is made as the user-interface library makes
  // it, for the driver's name, from the installed copy of the model, which is
  // also where its compiled model file belongs.
  try {
    // From here on the printer exists, so a failure must remove it again. The handle lives inside
    // the try block, which means unwinding closes it before a catch clause deletes the printer.
    Printer printer(name, PRINTER_ALL_ACCESS);
    std::vector<BYTE> info = Fetch("driver of " + Quoted(name), [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
      return GetPrinterDriverW(printer.Handle(), nullptr, 2, buffer, size, needed);
    });
    // This and the path in pDataFile point into `info`, which has to outlive the load on the next
    // line.
    const auto* driverInfo = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    ModelPointer model(LoadModelData(driverInfo->pDataFile, MODEL_LOAD_USER_INTERFACE));
    if (model == nullptr) throw CommandError("the installed model description cannot be loaded", 1);
    SettingsRecord record;
    if (!MakeDefaultSettings(&record, driverName.c_str(), model.get(), metric, printer.Handle(), nullptr)) {
      throw CommandError("cannot make the default settings", 1);
    }
    // Level 8 is the printer's default settings for all users, where level 9 would be those of the
    // current user. The structure holds nothing but a pointer to the record, so `record` must live
    // until SetPrinterW returns.
    PRINTER_INFO_8W defaults{&record.dm};
    if (!SetPrinterW(printer.Handle(), 8, reinterpret_cast<LPBYTE>(&defaults), 0)) {
      Fail("cannot store the default settings", GetLastError());
    }
    // As the spooler does once a printer exists: the driver prepares it
    // (forms, private data record, print processor, language record).
    std::u16string eventName = printerName;
    const UiDriver ui;
    ui.Export<PFN_DrvPrinterEvent>("DrvPrinterEvent")(eventName.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
  } catch (const HostError& e) {
    // The printer is deleted first, then the host's error is reworded as a CommandError that says
    // which printer could not be added.
    PxDeletePrinter(printerName.c_str());
    throw CommandError(std::string("cannot add printer ") + Quoted(name) + ": " + e.what(), 1);
  } catch (...) {
    // No printer is left half installed.
    PxDeletePrinter(printerName.c_str());
    // Rethrown unchanged, so that a CommandError from the steps above keeps its own message and
    // exit code.
    throw;
  }
}

// ---- printer list / show ----------------------------------------------------------

std::vector<PRINTER_INFO_2W> Printers(std::vector<BYTE>& storage) {
  // Written through the lambda's reference by each EnumPrintersW call, so it ends up with the
  // count that matches the final contents of the buffer.
  DWORD count = 0;
  storage = Fetch("printers", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, &count);
  });
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(storage.data());
  // Copies the structures but not their strings, which still point into `storage`. That is why the
  // buffer belongs to the caller, who must not drop or refill it while using the result.
  return std::vector<PRINTER_INFO_2W>(printers, printers + count);
}

// Collects all lines before writing, so an error while listing leaves no partial output. `storage`
// is declared outside the loop because the printers' strings live in it. With no printers the text
// is empty.
void ListPrinters() {
  std::vector<BYTE> storage;
  std::string text;
  for (const PRINTER_INFO_2W& printer : Printers(storage)) {
    text += Utf8FromWide(printer.pPrinterName) + "\t" + Utf8FromWide(printer.pDriverName) + "\t" + Utf8FromWide(printer.pPortName) + "\t" +
            Utf8FromWide(printer.pPrintProcessor) + "\n";
  }
  WriteStdout(text);
}

// The text of a REG_SZ value: UTF-16LE up to its first NUL.
std::u16string WideText(const std::vector<BYTE>& data) {
  // Halving the size drops an odd last byte, which cannot form a UTF-16 unit. The bytes are copied
  // rather than cast, as a byte buffer promises no alignment for char16_t.
  std::u16string text(data.size() / 2, u'\0');
  std::memcpy(text.data(), data.data(), text.size() * 2);
  // A value stored without a NUL is returned whole: find gives npos, and substr then takes
  // everything.
  return text.substr(0, text.find(u'\0'));
}

// Goes from the last byte to the first, so the bytes 34 12 give 0x1234 whatever the byte order of
// the host. The result holds at most 8 bytes; the callers pass 4 or 8.
std::uint64_t LittleEndian(const BYTE* data, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | data[i];
  return value;
}

// Turns a registry value into a type name and a readable value. Numbers of the wrong size and
// types without a case of their own leave the switch and are shown as hex, so no value is left out
// of the output.
json DecodeValue(DWORD type, const std::vector<BYTE>& data) {
  switch (type) {
    case REG_DWORD:
      // A REG_DWORD of three bytes fails this test and ends at the last return, where it is shown
      // as "type 4" with its six hex digits.
      if (data.size() == 4) return {{"type", "dword"}, {"value", LittleEndian(data.data(), 4)}};
      break;
    case REG_QWORD:
      if (data.size() == 8) return {{"type", "qword"}, {"value", LittleEndian(data.data(), 8)}};
      break;
    case REG_SZ:
    case REG_EXPAND_SZ:
      return {{"type", type == REG_SZ ? "sz" : "expand_sz"}, {"value", Utf8FromWide(WideText(data))}};
    case REG_MULTI_SZ: {
      json items = json::array();
      std::u16string all(data.size() / 2, u'\0');
      std::memcpy(all.data(), data.data(), all.size() * 2);
      // The list ends at an empty string or at the end of the data. For a, NUL, b, NUL, NUL the
      // starts are 0, 2 and 4; the unit at 4 is NUL, so the result is a and b.
      for (std::size_t start = 0; start < all.size() && all[start] != 0;) {
        std::size_t end = all.find(u'\0', start);
        // The last string may lack its NUL. It then runs to the end of the data, and the next
        // start lies past the end, which stops the loop.
        if (end == std::u16string::npos) end = all.size();
        items.push_back(Utf8FromWide(std::u16string_view(all).substr(start, end - start)));
        start = end + 1;
      }
      return {{"type", "multi_sz"}, {"value", items}};
    }
    default:
      break;
  }
  // Only REG_BINARY is called "binary"; the others carry their type number, so a malformed number
  // can be told from real binary data.
  return {{"type", type == REG_BINARY ? std::string("binary") : "type " + std::to_string(type)},
          {"value", Hex(data.data(), data.size())}};
}

struct DataValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Reads all values of the printer into copies that own their data. It first asks for the largest
// name and data sizes, then reads value by value into two shared buffers until the spooler reports
// no more items.
std::vector<DataValue> DataValues(HANDLE printer) {
  DWORD nameSize = 0;
  DWORD dataSize = 0;
  std::vector<DataValue> values;
  // With both buffer sizes 0 the call returns no value but the sizes, in bytes, of the longest
  // name and the largest data.
  DWORD status = EnumPrinterDataW(printer, 0, nullptr, 0, &nameSize, nullptr, nullptr, 0, &dataSize);
  if (status == ERROR_NO_MORE_ITEMS) return values;
  if (status != ERROR_SUCCESS) Fail("printer data", status);
  // The size is in bytes and the vector counts UTF-16 units: 24 bytes give 12 units plus one
  // spare. The extra element also keeps both buffers from being empty.
  std::vector<char16_t> name(nameSize / 2 + 1);
  std::vector<BYTE> data(dataSize + 1);
  for (DWORD index = 0;; ++index) {
    DataValue value;
    DWORD usedName = 0;
    DWORD usedData = 0;
    status = EnumPrinterDataW(printer, index, name.data(), static_cast<DWORD>(name.size() * 2), &usedName,
                              &value.type, data.data(), static_cast<DWORD>(data.size()), &usedData);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_MORE_DATA) {
      // A value grew since the sizes were taken: make room and read it again.
      name.resize(usedName / 2 + 1);
      data.resize(usedData + 1);
      // Cancels the loop's increment so that the same value is read again. At index 0 it wraps
      // around, which is defined for an unsigned DWORD, and the increment brings it back to 0.
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) Fail("printer data", status);
    // Copies up to the first NUL, so leftovers of a longer name read earlier into the same buffer
    // are not picked up.
    value.name = name.data();
    // Only the bytes used by this value are taken, as the buffer is sized for the largest one.
    value.data.assign(data.begin(), data.begin() + usedData);
    values.push_back(std::move(value));
  }
  return values;
}

// Lists the printer's forms with sizes and margins as the spooler keeps them, in thousandths of a
// millimetre: A4 is 210000 wide and 297000 high.
json FormsJson(HANDLE printer) {
  DWORD count = 0;
  std::vector<BYTE> storage = Fetch("forms", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return EnumFormsW(printer, 1, buffer, size, needed, &count);
  });
  json forms = json::array();
  const auto* form = reinterpret_cast<const FORM_INFO_1W*>(storage.data());
  for (DWORD i = 0; i < count; ++i, ++form) {
    // The flags are compared as whole values, and whatever is neither built-in nor printer counts
    // as a user form.
    const char* kind = form->Flags == FORM_BUILTIN ? "builtin" : form->Flags == FORM_PRINTER ? "printer" : "user";
    forms.push_back({{"name", Utf8FromWide(form->pName)},
                     {"kind", kind},
                     {"width", form->Size.cx},
                     {"height", form->Size.cy},
                     {"imageableArea",
                      {{"left", form->ImageableArea.left},
                       {"top", form->ImageableArea.top},
                       {"right", form->ImageableArea.right},
                       {"bottom", form->ImageableArea.bottom}}}});
  }
  return forms;
}

// Gathers printer, driver, forms and printer data into one JSON object and writes it at the end,
// so a failing query prints nothing. Access for use is enough, since nothing is changed.
void ShowPrinter(const std::string& name) {
  Printer printer(name, PRINTER_ACCESS_USE);
  std::vector<BYTE> info = Fetch("printer " + Quoted(name), [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(printer.Handle(), 2, buffer, size, needed);
  });
  std::vector<BYTE> driverInfo = Fetch("driver of " + Quoted(name), [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer.Handle(), nullptr, 3, buffer, size, needed);
  });
  // `p` and `d` point into the two buffers above, and so do their strings, so both buffers have to
  // stay untouched until the JSON has been built.
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  const auto* d = reinterpret_cast<const DRIVER_INFO_3W*>(driverInfo.data());
  json shown = {
      {"name", Utf8FromWide(p->pPrinterName)},
      {"driver",
       {{"name", Utf8FromWide(d->pName)},
        {"version", d->cVersion},
        {"environment", Utf8FromWide(d->pEnvironment)},
        {"driverPath", Utf8FromWide(d->pDriverPath)},
        {"dataFile", Utf8FromWide(d->pDataFile)},
        {"configFile", Utf8FromWide(d->pConfigFile)},
        {"helpFile", d->pHelpFile == nullptr ? json(nullptr) : json(Utf8FromWide(d->pHelpFile))},
        {"defaultDataType", Utf8FromWide(d->pDefaultDataType)}}},
      {"port", Utf8FromWide(p->pPortName)},
      {"printProcessor", Utf8FromWide(p->pPrintProcessor)},
      {"datatype", Utf8FromWide(p->pDatatype)},
      {"shareName", Utf8FromWide(p->pShareName)},
      {"comment", Utf8FromWide(p->pComment)},
      {"location", Utf8FromWide(p->pLocation)},
      {"attributes", p->Attributes},
      {"status", p->Status},
      {"jobs", p->cJobs},
  };
  if (p->pDevMode != nullptr) {
    const auto* bytes = reinterpret_cast<const BYTE*>(p->pDevMode);
    // The record is the public DEVMODE followed by the driver's private part, so its length is the
    // sum of both sizes: 220 public and 500 private bytes would make 720.
    shown["defaultSettings"] = SettingsFieldsJson({bytes, std::size_t{p->pDevMode->dmSize} + p->pDevMode->dmDriverExtra});
  } else {
    shown["defaultSettings"] = nullptr;
  }
  shown["forms"] = FormsJson(printer.Handle());
  json data = json::object();
  // Set to null ahead of the loop for two reasons: the key is present even without such a record,
  // and the ordered JSON keeps it at this place, before "printerData".
  shown["PrinterData"] = nullptr;
  for (const DataValue& value : DataValues(printer.Handle())) {
    data[Utf8FromWide(value.name)] = DecodeValue(value.type, value.data);
    // The raw value is already in `data`; a binary one of this name is also broken down into its
    // fields. One of another type leaves the key null.
    if (value.name == u"PrinterData" && value.type == REG_BINARY) {
      shown["PrinterData"] = RecordFieldsJson(PrinterDataFields(), value.data);
    }
  }
  shown["printerData"] = data;
  WriteStdout(shown.dump(2) + "\n");
}

// ---- printer upgrade ----------------------------------------------------------------

void UpgradePrinter(const std::string& name) {
  // The name is checked here so that a missing printer is told as such.
  { Printer printer(name, PRINTER_ALL_ACCESS); }
  std::u16string wide = WideArgument(name, "printer name");
  // The structure takes a mutable name, hence the local copy in `wide`. The null second member
  // means that no old driver directory is given.
  DRIVER_UPGRADE_INFO_1 info{wide.data(), nullptr};
  try {
    const UiDriver ui;
    if (!ui.Export<PFN_DrvUpgradePrinter>("DrvUpgradePrinter")(1, reinterpret_cast<LPBYTE>(&info))) {
      // Read before the message is put together. A failure with no error code set is reported as
      // damaged data, since the description of "success" would tell the user nothing.
      const DWORD error = GetLastError();
      throw CommandError("cannot upgrade printer " + Quoted(name) + ": " +
                             (error == ERROR_SUCCESS ? std::string("its private data record or tray/form table is damaged")
                                                     : DescribeError(error)),
                         1);
    }
  } catch (const HostError& e) {
    throw CommandError(std::string("cannot upgrade printer ") + Quoted(name) + ": " + e.what(), 1);
  }
}

// Deletes by name without opening the printer first, so an unknown name shows up only as the error
// of PxDeletePrinter and gets the same message as in the Printer class.
void RemovePrinter(const std::string& name) {
  std::u16string wide = WideArgument(name, "printer name");
  if (!PxDeletePrinter(wide.c_str())) {
    DWORD error = GetLastError();
    if (error == ERROR_INVALID_PRINTER_NAME) throw CommandError("no printer named " + Quoted(name));
    Fail("cannot remove printer " + Quoted(name), error);
  }
}

// ---- printer data -------------------------------------------------------------------

struct Assignment {
  std::u16string name;
  // The binary form of --set relies on this default; the dword and sz forms replace it.
  DWORD type = REG_BINARY;
  std::vector<BYTE> data;
};

// NAME=dword:N | binary:HEX | sz:TEXT
Assignment ParseAssignment(const std::string& text) {
  const std::string usage = "--set " + text + ": expected NAME=dword:N, NAME=binary:HEX or NAME=sz:TEXT";
  // Only the first equals sign, and after it the first colon, separate the parts, so text may
  // contain both: Note=sz:a=b:c sets Note to a=b:c. An empty name is refused.
  std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) throw CommandError(usage);
  Assignment assignment;
  assignment.name = WideArgument(text.substr(0, equals), "--set name");
  std::string value = text.substr(equals + 1);
  std::size_t colon = value.find(':');
  if (colon == std::string::npos) throw CommandError(usage);
  std::string kind = value.substr(0, colon);
  std::string body = value.substr(colon + 1);
  if (kind == "dword") {
    // Parsed as 64 bits so that signed and unsigned spellings both fit: -1 and 4294967295 are
    // accepted and give the same four bytes, FF FF FF FF.
    const ParsedNumber<std::int64_t> number = ParseNumber<std::int64_t>(body, NumberBase::DECIMAL_OR_HEX);
    if (!number || !(FitsIn<std::int32_t>(number.value) || FitsIn<std::uint32_t>(number.value))) {
      throw CommandError("--set " + text + ": a dword is a number from -2147483648 to 4294967295 (decimal or 0x hex)");
    }
    auto bits = static_cast<std::uint32_t>(number.value);
    assignment.type = REG_DWORD;
    // Lowest byte first, the order LittleEndian reads back: 258, or 0x102, is stored as 02 01 00
    // 00.
    assignment.data = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8), static_cast<BYTE>(bits >> 16),
                       static_cast<BYTE>(bits >> 24)};
  } else if (kind == "binary") {
    // Checked ahead of the loop, which takes two digits at a time. No digits at all pass and make
    // a value of zero bytes.
    if (body.size() % 2 != 0) throw CommandError("--set " + text + ": hexadecimal bytes come in pairs of digits");
    for (std::size_t i = 0; i < body.size(); i += 2) {
      const ParsedNumber<BYTE> byte = ParseNumber<BYTE>(std::string_view(body).substr(i, 2), NumberBase::HEX);
      if (!byte) throw CommandError("--set " + text + ": not hexadecimal");
      assignment.data.push_back(byte.value);
    }
  } else if (kind == "sz") {
    std::u16string wide = WideArgument(body, "--set text");
    // The terminating NUL is stored as part of the value, as is usual for REG_SZ: "Hi" takes 6
    // bytes, not 4.
    wide += u'\0';
    assignment.type = REG_SZ;
    assignment.data.resize(wide.size() * 2);
    std::memcpy(assignment.data.data(), wide.data(), assignment.data.size());
  } else {
    throw CommandError(usage);
  }
  return assignment;
}

void ChangeData(const std::string& name, const std::vector<std::string>& sets, const std::vector<std::string>& deletes) {
  // Every argument is checked before anything is changed.
  std::vector<Assignment> assignments;
  // Assignments and removals keep the order and number of the arguments, so index i finds the
  // original text in `sets` and `deletes` for the messages below.
  for (const std::string& set : sets) assignments.push_back(ParseAssignment(set));
  std::vector<std::u16string> removals;
  for (const std::string& remove : deletes) removals.push_back(WideArgument(remove, "--delete"));

  // With nothing to change the command only prints, and opens the printer with the lesser access
  // that reading needs.
  if (assignments.empty() && removals.empty()) {
    Printer printer(name, PRINTER_ACCESS_USE);
    json data = json::object();
    for (const DataValue& value : DataValues(printer.Handle())) data[Utf8FromWide(value.name)] = DecodeValue(value.type, value.data);
    WriteStdout(data.dump(2) + "\n");
    return;
  }
  Printer printer(name, PRINTER_ALL_ACCESS);
  for (std::size_t i = 0; i < removals.size(); ++i) {
    DWORD needed = 0;
    // A probe without a buffer: just ERROR_FILE_NOT_FOUND matters, as an existing value is
    // expected to report that it needs more room. Since this precedes the assignments, a value
    // that only --set would create cannot be named in --delete.
    DWORD status = GetPrinterDataW(printer.Handle(), removals[i].data(), nullptr, nullptr, 0, &needed);
    if (status == ERROR_FILE_NOT_FOUND) throw CommandError("--delete " + deletes[i] + ": no such printer data value");
  }
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    Assignment& a = assignments[i];
    DWORD status = SetPrinterDataW(printer.Handle(), a.name.data(), a.type, a.data.data(),
                                   static_cast<DWORD>(a.data.size()));
    // A value the spooler rejects as invalid is the user's input and gives exit code 2; other
    // failures give 1.
    if (status != ERROR_SUCCESS) Fail("--set " + sets[i], status, status == ERROR_INVALID_PARAMETER ? 2 : 1);
  }
  for (std::size_t i = 0; i < removals.size(); ++i) {
    DWORD status = DeletePrinterDataW(printer.Handle(), removals[i].data());
    // A value that is already gone is accepted: it was there at the check above, and naming it
    // twice with --delete makes the second deletion find nothing.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) Fail("--delete " + deletes[i], status);
  }
}

}  // namespace

// A static object, so the registration happens during program start. The lambda only describes the
// commands; the work is done in the callbacks, which run once the command line has been parsed.
static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "printer", "Install, list, show and remove printers and their printer data");

  struct Options {
    std::optional<std::string> state;
    std::string name;
    std::string model;
    std::optional<std::string> port;
    std::optional<std::string> processor;
    bool metric = false;
    std::vector<std::string> sets;
    std::vector<std::string> deletes;
  };
  // Options and callbacks keep using these fields after this lambda has returned. Each callback
  // holds its own shared pointer, which keeps the one set of options alive for all the
  // subcommands.
  auto options = std::make_shared<Options>();
  auto addState = [options](CLI::App* command) {
    command->add_option("--state", options->state,
                        "state directory (default: $PXDRV_STATE, else ~/.local/share/pxdrv)");
  };

  auto* add = group.add_subcommand(
      "add",
      "Install a printer: the model description is copied into the printer driver directory\n"
      "and becomes the data file of the driver named after the model (its NickName); the\n"
      "printer gets the model's default settings record (A4 with --metric). The port\n"
      "defaults to FILE:. Then the driver prepares the printer as the spooler has it do\n"
      "(docs/installation.md): the model's forms, the private data record, the driver's\n"
      "print processor and the language record.");
  add->add_option("NAME", options->name, "printer name")->required();
  add->add_option("--model", options->model, "model description file (.PPD)")->required();
  add->add_option("--port", options->port, "port name");
  add->add_option("--processor", options->processor,
                  "an installed print processor, until the printer event assigns the driver's own");
  add->add_flag("--metric", options->metric, "A4 and metric defaults");
  addState(add);
  add->callback([options] {
    UseState(options->state);
    AddPrinter(options->name, options->model, options->port, options->processor, options->metric);
  });

  auto* list = group.add_subcommand(
      "list", "One line per installed printer: name, driver, port and print processor, tab-separated.");
  addState(list);
  list->callback([options] {
    UseState(options->state);
    ListPrinters();
  });

  auto* show = group.add_subcommand(
      "show",
      "The printer as JSON: driver information, port, print processor, default settings by\n"
      "field name, forms, every printer data value decoded, and the PrinterData record by\n"
      "field name.");
  show->add_option("NAME", options->name, "printer name")->required();
  addState(show);
  show->callback([options] {
    UseState(options->state);
    ShowPrinter(options->name);
  });

  auto* upgrade = group.add_subcommand(
      "upgrade",
      "Run the driver's upgrade of a printer, as the spooler does when the driver is\n"
      "updated: the model's forms are renewed where user forms took their names, the\n"
      "private data record is brought to the current version and an older tray/form\n"
      "table is converted.");
  upgrade->add_option("NAME", options->name, "printer name")->required();
  addState(upgrade);
  upgrade->callback([options] {
    UseState(options->state);
    UpgradePrinter(options->name);
  });

  auto* remove = group.add_subcommand("remove", "Remove a printer with its printer data and jobs.");
  remove->add_option("NAME", options->name, "printer name")->required();
  addState(remove);
  remove->callback([options] {
    UseState(options->state);
    RemovePrinter(options->name);
  });

  auto* data = group.add_subcommand(
      "data",
      "Set (--set NAME=dword:N, NAME=binary:HEX, NAME=sz:TEXT) and delete (--delete NAME)\n"
      "printer data values; the sets are applied first, then the deletions, and nothing is\n"
      "changed when an argument is bad or a value to delete is missing. Without either,\n"
      "print the values as JSON.");
  data->add_option("NAME", options->name, "printer name")->required();
  // Being vectors, --set and --delete can be given repeatedly, and both may appear in one command.
  data->add_option("--set", options->sets, "NAME=dword:N|binary:HEX|sz:TEXT");
  data->add_option("--delete", options->deletes, "NAME");
  addState(data);
  data->callback([options] {
    UseState(options->state);
    ChangeData(options->name, options->sets, options->deletes);
  });
});
