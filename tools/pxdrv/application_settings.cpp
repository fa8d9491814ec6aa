#include "application_settings.h"

#include <cstring>
#include <memory>
#include <span>

#include "commands.h"
#include "modeldesc/load.h"
#include "output.h"
#include "settings/defaults.h"
#include "settings/field_table.h"
#include "settings_values.h"

namespace {

// The dmFields bit of each public member that has one, by its place in DEVMODEW.
struct PublicBit {
  DWORD offset;
  DWORD size;
  DWORD bit;
};
#define PUBLIC_BIT(member, bit) {offsetof(DEVMODEW, member), sizeof(DEVMODEW::member), bit}
constexpr PublicBit PUBLIC_BITS[] = {
    PUBLIC_BIT(dmOrientation, DM_ORIENTATION),   PUBLIC_BIT(dmPaperSize, DM_PAPERSIZE),
    PUBLIC_BIT(dmPaperLength, DM_PAPERLENGTH),   PUBLIC_BIT(dmPaperWidth, DM_PAPERWIDTH),
    PUBLIC_BIT(dmScale, DM_SCALE),               PUBLIC_BIT(dmCopies, DM_COPIES),
    PUBLIC_BIT(dmDefaultSource, DM_DEFAULTSOURCE), PUBLIC_BIT(dmPrintQuality, DM_PRINTQUALITY),
    PUBLIC_BIT(dmColor, DM_COLOR),               PUBLIC_BIT(dmDuplex, DM_DUPLEX),
    PUBLIC_BIT(dmYResolution, DM_YRESOLUTION),   PUBLIC_BIT(dmTTOption, DM_TTOPTION),
    PUBLIC_BIT(dmCollate, DM_COLLATE),           PUBLIC_BIT(dmFormName, DM_FORMNAME),
    PUBLIC_BIT(dmLogPixels, DM_LOGPIXELS),       PUBLIC_BIT(dmBitsPerPel, DM_BITSPERPEL),
    PUBLIC_BIT(dmPelsWidth, DM_PELSWIDTH),       PUBLIC_BIT(dmPelsHeight, DM_PELSHEIGHT),
    PUBLIC_BIT(dmNup, DM_NUP),                   PUBLIC_BIT(dmDisplayFrequency, DM_DISPLAYFREQUENCY),
    PUBLIC_BIT(dmICMMethod, DM_ICMMETHOD),       PUBLIC_BIT(dmICMIntent, DM_ICMINTENT),
    PUBLIC_BIT(dmMediaType, DM_MEDIATYPE),       PUBLIC_BIT(dmDitherType, DM_DITHERTYPE),
};
#undef PUBLIC_BIT

// The model's default settings for a printer, as an application that asks the
// driver for defaults gets them.
SettingsRecord ModelDefaults(const OpenedPrinter& printer) {
  const std::u16string modelFile = printer.ModelFile();
  std::unique_ptr<ModelData, decltype(&FreeModelData)> model(LoadModelData(modelFile.c_str(), MODEL_LOAD_GRAPHICS),
                                                             FreeModelData);
  if (model == nullptr) throw CommandError("the printer's model description cannot be loaded", 1);
  SettingsRecord record;
  if (!MakeDefaultSettings(&record, printer.Name().c_str(), model.get(), false)) {
    throw CommandError("cannot make the default settings of the model", 1);
  }
  return record;
}

}  // namespace

SettingsRecord ReadSoundRecord(const std::filesystem::path& file) {
  const std::vector<BYTE> bytes = ReadInputFile(file);
  const std::vector<SettingsProblem> problems = FindSettingsProblems(bytes);
  if (!problems.empty()) {
    throw CommandError(file.string() + " is not a valid settings record: " +
                       DescribeProblem(problems.front(), bytes));
  }
  SettingsRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// Applies one NAME=VALUE and, for a public member, marks it as given, as an
// application does when it sets a member.
void ApplyApplicationSetting(SettingsRecord& record, const std::string& assignment) {
  ApplySetting(std::span<BYTE>(reinterpret_cast<BYTE*>(&record), sizeof record), assignment);
  FieldSlot slot{};
  if (!FindSettingsField(std::string_view(assignment).substr(0, assignment.find('=')), &slot)) return;
  for (const PublicBit& member : PUBLIC_BITS) {
    if (slot.offset >= member.offset && slot.offset < member.offset + member.size) record.dm.dmFields |= member.bit;
  }
}

// The record the application hands the engine: the printer's default settings
// (the model's when it stores none) with the assignments applied.
SettingsRecord ApplicationSettings(const OpenedPrinter& printer, const std::vector<std::string>& assignments) {
  const std::vector<BYTE> stored = printer.DefaultSettings();
  SettingsRecord record;
  if (stored.size() == sizeof record) {
    std::memcpy(&record, stored.data(), sizeof record);
  } else if (stored.empty()) {
    record = ModelDefaults(printer);
  } else {
    throw CommandError("the printer's default settings record is not one of this driver (" +
                           std::to_string(stored.size()) + " bytes)",
                       1);
  }
  for (const std::string& assignment : assignments) ApplyApplicationSetting(record, assignment);
  return record;
}

namespace {

// A saved record is the job's input, like its document: a bad one is bad
// input (exit code 1), not bad usage.
SettingsRecord SavedRecord(const std::filesystem::path& file) {
  try {
    return ReadSoundRecord(file);
  } catch (const CommandError& e) {
    throw CommandError(e.what(), 1);
  }
}

}  // namespace

SettingsRecord JobSettings(const OpenedPrinter& printer, const std::optional<std::filesystem::path>& saved,
                           const std::vector<std::string>& assignments) {
  SettingsRecord record = saved ? SavedRecord(*saved) : ApplicationSettings(printer, {});
  for (const std::string& assignment : assignments) ApplyApplicationSetting(record, assignment);
  return record;
}
