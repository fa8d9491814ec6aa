/*
 * Answers a capability query in three steps: it takes the printer's model, builds a settings
 * record from the defaults with the caller's DEVMODE merged in, and lets Answer pick the result by
 * index. Scalar answers are read from the record or the model. List answers walk a feature's
 * options and pass each entry to PutEntry, which writes nothing without a buffer, so counting and
 * filling share one path and agree on the count. The model and the record are held for one call
 * and released at its end.
 */
#include "services/capabilities.h"

#include <cstdlib>
#include <cstring>

#include "base/locale.h"
#include "modeldesc/queries.h"
#include "printer/device_values.h"
#include "printer/printer_values.h"
#include "pxwin/spooler.h"
#include "services/library.h"
#include "services/model_cache.h"
#include "services/string_tables.h"
#include "settings/defaults.h"
#include "settings/merge.h"
#include "settings/model_identity.h"

namespace {

constexpr DWORD MIN_EXTENT = (1160u << 16) | 699u;   // tenths of a millimetre: length, width
// 406.4 mm long and 215.9 mm wide, that is 16 by 8.5 inches.
constexpr DWORD MAX_EXTENT = (4064u << 16) | 2159u;
constexpr DWORD TRUETYPE_DOWNLOAD_AND_SUBSTITUTE = 6;  // DCTT_DOWNLOAD | DCTT_SUBDEV
constexpr DWORD BIN_ADJUST = 257;
constexpr DWORD PRINT_RATE_PAGES_PER_MINUTE = 1;
constexpr WORD USER_PAPER_INVOCATION = 256;
constexpr DWORD LOWER_TRAY_SLOT = 2;
constexpr LONG MICROMETRES_PER_INCH = 25400;
constexpr LONG MODEL_UNITS_PER_INCH = 18432;

// What every index works from: the model and a settings record made for the query.
struct Query {
  HANDLE printer;
  const ModelData& model;
  const SettingsRecord& record;
  BYTE* output;  // none: count only
};

// Writes entry `i` of `width` bytes when there is a buffer.
void PutEntry(const Query& query, DWORD i, const void* entry, std::size_t width) {
  // Entries are packed without gaps, so each call for one list must pass the same width. The
  // buffer's size is not known here.
  if (query.output != nullptr) std::memcpy(query.output + i * width, entry, width);
}

// Text after the number is ignored, and text that does not start with a number gives 0, as null
// does.
LONG LeadingNumber(const char* text) { return text == nullptr ? 0 : std::atol(text); }

bool HasForms(HANDLE printer) {
  DWORD needed = 0;
  DWORD returned = 0;
  // The first call has no buffer and asks for the size needed. It can succeed only when there is
  // nothing to list.
  if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned)) return returned > 0;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
  void* forms = LocalAlloc(LPTR, needed);
  if (forms == nullptr) return false;
  // The second call can fail when forms were added after the size was asked for; that counts as
  // having no forms.
  const bool listed = EnumFormsW(printer, 1, static_cast<LPBYTE>(forms), needed, &needed, &returned) && returned > 0;
  LocalFree(forms);
  return listed;
}

// The feature the paper lists describe: Paper when the model has it, else PageSize.
const FeatureRecord* PaperListFeature(const ModelData& model) {
  const FeatureRecord* paper = PredefinedFeature(model, FEATURE_PAPER);
  return paper != nullptr ? paper : PredefinedFeature(model, FEATURE_PAGE_SIZE);
}

// Tenths of a millimetre of a length in model units.
LONG TenthsOfMillimetre(Fixed length) {
  // The product needs 64 bits: 8.5 inches is 156672 units, and times 25400 that is 3979468800,
  // beyond a 32-bit LONG. The divisions then give 215900 micrometres and 2159 tenths.
  return static_cast<LONG>(static_cast<long long>(length) * MICROMETRES_PER_INCH / MODEL_UNITS_PER_INCH / 100);
}

// The PageSize option that gives the size of list option `i`: the one at the
// same position, else (a list longer than PageSize) the one of the same name.
const PageSizeOptionRecord* SizeOption(const ModelData& model, const OptionRecord& listOption, DWORD i) {
  const FeatureRecord* pageSize = PredefinedFeature(model, FEATURE_PAGE_SIZE);
  const OptionRecord* option = OptionAt(pageSize, i);
  if (option == nullptr && pageSize != nullptr) option = FindFeature(pageSize->options, listOption.name);
  // The cast relies on `option` coming from the PageSize feature, whose options are the larger
  // records. An option of another feature must not be passed through here.
  return reinterpret_cast<const PageSizeOptionRecord*>(option);
}

DWORD PaperList(const Query& query, WORD index) {
  if (!HasForms(query.printer)) return CAPABILITY_UNANSWERED;
  const FeatureRecord* list = PaperListFeature(query.model);
  const bool paperFeature = list != nullptr && list == PredefinedFeature(query.model, FEATURE_PAPER);
  const DWORD count = OptionCount(list);
  // Without a buffer the count is enough, so the names and sizes are not looked up.
  if (query.output == nullptr) return count;
  // Codes, sizes and names all follow this one order. Applications match the three lists by
  // position, so an option skipped in one must be skipped in all.
  for (DWORD i = 0; i < count; ++i) {
    const OptionRecord& option = *OptionAt(list, i);
    if (index == DC_PAPERS) {
      // An option of the Paper feature carries its code as the number in its invocation. A
      // PageSize option has no such code, so it is found by name.
      const WORD code = paperFeature ? static_cast<WORD>(LeadingNumber(option.invocation)) : PaperCodeOfName(option.name);
      PutEntry(query, i, &code, sizeof code);
    } else if (index == DC_PAPERSIZE) {
      // Starts as zero by zero, which is what an option without a matching page size reports.
      POINTL size{};
      // The user-defined paper has no fixed size in the model, so it takes the custom size from
      // the settings record.
      if (LeadingNumber(option.invocation) == USER_PAPER_INVOCATION) {
        size = {query.record.priv.customWidth, query.record.priv.customLength};
      } else if (const PageSizeOptionRecord* sized = SizeOption(query.model, option, i)) {
        size = {TenthsOfMillimetre(sized->paperWidth), TenthsOfMillimetre(sized->paperHeight)};
      }
      PutEntry(query, i, &size, sizeof size);
    } else {
      WCHAR name[CCHPAPERNAME];
      LoadStringEntry(StringModule(), PaperKeywordString(option.name), name, CCHPAPERNAME);
      PutEntry(query, i, name, sizeof name);
    }
  }
  return count;
}

// Models that report every input slot, installed or not.
bool IsAllSlotModel(BYTE number) {
  return number == 3 || number == 4 || number == 9 || number == 13 || number == 14 || (number >= 72 && number <= 82) ||
         (number >= 85 && number <= 87) || (number >= 192 && number <= 223);
}

DWORD BinList(const Query& query, WORD index) {
  WORD accessories = query.record.priv.accessoriesLow;
  // The value stored with the printer replaces the record's accessories. The record's own are the
  // fallback when nothing is stored.
  if (DWORD stored = 0; GetPrinterDword(query.printer, ACCESSORIES_VALUE, &stored)) {
    accessories = static_cast<WORD>(stored);
  }
  const bool everySlot = IsAllSlotModel(ModelNumber(query.record.priv)) || (accessories & ACCESSORY_LOWER_TRAY);
  const FeatureRecord* slots = PredefinedFeature(query.model, FEATURE_INPUT_SLOT);
  DWORD count = 0;
  for (DWORD position = 0; position < OptionCount(slots); ++position) {
    // `position` counts the model's slots and `count` the entries reported. With four slots and no
    // lower tray, positions 0, 1 and 3 become entries 0, 1 and 2. Bin codes and bin names skip
    // alike, so they stay paired.
    if (position == LOWER_TRAY_SLOT && !everySlot) continue;
    const OptionRecord& option = *OptionAt(slots, position);
    if (index == DC_BINS) {
      const auto code = static_cast<WORD>(InputSlotBin(option.name));
      PutEntry(query, count, &code, sizeof code);
    } else if (query.output != nullptr) {
      WCHAR name[CCHBINNAME];
      LoadStringEntry(StringModule(), OptionKeywordString(option.name), name, CCHBINNAME);
      PutEntry(query, count, name, sizeof name);
    }
    ++count;
  }
  return count;
}

DWORD Resolutions(const Query& query) {
  const FeatureRecord* resolutions = PredefinedFeature(query.model, FEATURE_RESOLUTION);
  DWORD count = 0;
  for (DWORD i = 0; i < OptionCount(resolutions); ++i) {
    const LONG dpi = LeadingNumber(OptionAt(resolutions, i)->name);
    // An option whose name does not begin with a positive number is left out.
    if (dpi <= 0) continue;
    const LONG pair[2] = {dpi, dpi};
    // `count` rises even without a buffer. A name starting with 600 gives the pair 600, 600, for
    // both directions.
    PutEntry(query, count++, pair, sizeof pair);
  }
  // The list is never empty: a model without usable resolution options reports its default one.
  if (count == 0) {
    const auto dpi = static_cast<LONG>(DefaultResolution(query.model));
    const LONG pair[2] = {dpi, dpi};
    PutEntry(query, count++, pair, sizeof pair);
  }
  return count;
}

DWORD PrintRate(const Query& query) {
  const DWORD rates = query.model.header.printRates;
  if (rates == 0) {
    const BYTE number = ModelNumber(query.record.priv);
    return number >= 96 && number <= 99 ? 16 : 18;
  }
  // The low word is the rate for metric locales and the high word the rate for the others:
  // 0x00120010 gives 16 or 18.
  return IsMetricLocale() ? (rates & 0xFFFF) : (rates >> 16);
}

DWORD Copies(const Query& query) {
  const WORD caps = query.record.priv.printerCaps;
  // A printer with PJL gets its limit from the resolution flag. Without PJL, copies depend on the
  // driver's print processor, and 0 is returned when that is not in use.
  if (caps & CAPS_PJL) return (caps & CAPS_300DPI_ONLY) ? 99 : 999;
  return UsesDriverProcessor(query.printer) ? 999 : 0;
}

DWORD Answer(const Query& query, WORD index) {
  const DEVMODEW& dm = query.record.dm;
  switch (index) {
    case DC_FIELDS: return dm.dmFields;
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
    // Ready media are answered with the complete list of paper names, not with what is loaded.
    case DC_MEDIAREADY: return PaperList(query, index == DC_MEDIAREADY ? DC_PAPERNAMES : index);
    case DC_MINEXTENT: return MIN_EXTENT;
    case DC_MAXEXTENT: return MAX_EXTENT;
    case DC_BINS:
    case DC_BINNAMES: return BinList(query, index);
    // The conditional applies to the whole "or", so either the model or the duplex unit flag is
    // enough for 1.
    case DC_DUPLEX: return HasDuplex(query.model) || (query.record.priv.printerCaps & CAPS_DUPLEX_UNIT) ? 1 : 0;
    case DC_SIZE: return dm.dmSize;
    case DC_EXTRA: return dm.dmDriverExtra;
    case DC_VERSION: return dm.dmSpecVersion;
    case DC_DRIVER: return dm.dmDriverVersion;
    case DC_ENUMRESOLUTIONS: return Resolutions(query);
    case DC_FILEDEPENDENCIES: {
      const WCHAR none = 0;
      PutEntry(query, 0, &none, sizeof none);
      return 0;
    }
    case DC_TRUETYPE: return (dm.dmFields & DM_TTOPTION) ? TRUETYPE_DOWNLOAD_AND_SUBSTITUTE : 0;
    // The angle by which landscape is turned from portrait, chosen by a flag in the private
    // settings.
    case DC_ORIENTATION: return (query.record.priv.privFlags & PRIV_FLAG_LANDSCAPE_MINUS90) ? 270 : 90;
    case DC_COPIES: return Copies(query);
    case DC_BINADJUST: return BIN_ADJUST;
    case DC_COLLATE: return UsesDriverProcessor(query.printer) ? 1 : 0;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: return PrintRate(query);
    case DC_PRINTRATEUNIT: return PRINT_RATE_PAGES_PER_MINUTE;
    case DC_STAPLE: return ModelNumber(query.record.priv) == 2 ? 1 : 0;
    case DC_COLORDEVICE: return (dm.dmFields & DM_COLOR) ? 1 : 0;
    default: return CAPABILITY_UNANSWERED;
  }
}

}  // namespace

DWORD DrvDeviceCapabilities(HANDLE hPrinter, LPWSTR pDeviceName, WORD iDevCap, void* pvOutput, DEVMODEW* pDevMode) {
  ModelData* model = AcquireModel(hPrinter, true);
  if (model == nullptr) return CAPABILITY_UNANSWERED;
  DWORD answer = CAPABILITY_UNANSWERED;
  auto* record = static_cast<SettingsRecord*>(LocalAlloc(LPTR, sizeof(SettingsRecord)));
  const SIZE_T incomingSize = pDevMode == nullptr ? 0 : SIZE_T{pDevMode->dmSize} + pDevMode->dmDriverExtra;
  // The order matters: the defaults fill the record first, then the caller's DEVMODE is merged
  // over them. When the allocation or either step fails, the rest is skipped and the query stays
  // unanswered.
  if (record != nullptr &&
      MakeDefaultSettings(record, pDeviceName, model, IsMetricLocale(), hPrinter, StringModule()) &&
      MergeSettings(record, pDevMode, incomingSize, model, hPrinter, SETTINGS_FORM_USER_INTERFACE)) {
    // The Query holds references to the model and the record, so both may be released only after
    // Answer has returned.
    answer = Answer({hPrinter, *model, *record, static_cast<BYTE*>(pvOutput)}, iDevCap);
  }
  // Reached on failure too; LocalFree accepts null.
  LocalFree(record);
  ReleaseModel(model);
  return answer;
}
