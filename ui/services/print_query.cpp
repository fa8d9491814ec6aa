#include "services/print_query.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "base/locale.h"
#include "base/text.h"
#include "modeldesc/queries.h"
#include "printer/printer_data.h"
#include "printer/tray_forms.h"
#include "services/library.h"
#include "services/model_cache.h"
#include "services/spooler_info.h"
#include "settings/defaults.h"
#include "settings/merge.h"
#include "settings/paper.h"

namespace {

constexpr BYTE NO_CHOICE = 255;
constexpr INT MESSAGE_ROOM = 257;  // 256 characters and the NUL
constexpr INT NAME_ROOM = 33;      // form and slot names, 32 characters
constexpr SHORT SOURCE_FORM_SOURCE = 15;
constexpr SHORT SOURCE_MANUAL_ENVELOPE = 6;
constexpr WCHAR USER_PAGE_SIZE[] = u"User";

// ---- message text ---------------------------------------------------------------

class MessageWriter {
 public:
  MessageWriter(HMODULE module, std::span<const MessageArgument> arguments) : module_(module), arguments_(arguments) {}

  void Write(std::u16string_view format, bool resourcesAllowed) {
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format[i] != u'%' || i + 1 == format.size()) {
        text_ += format[i];
        continue;
      }
      const char16_t kind = format[++i];
      switch (kind) {
        case u'!': {
          const DWORD id = NextNumber();
          // A loaded string's own "%!" stands for itself: no string pulls in another.
          if (!resourcesAllowed) {
            text_ += kind;
            break;
          }
          WCHAR loaded[MESSAGE_ROOM] = {};
          LoadStringW(module_, id, loaded, MESSAGE_ROOM);
          Write(loaded, false);
          break;
        }
        case u's': {
          const MessageArgument* argument = Next();
          text_ += argument != nullptr && argument->text != nullptr ? std::u16string_view(argument->text) : u" ";
          break;
        }
        case u'c': text_ += static_cast<char16_t>(NextNumber()); break;
        case u'd': Number("%d", static_cast<LONG>(NextNumber())); break;
        case u'u': Number("%u", NextNumber()); break;
        case u'x': Number("%x", NextNumber()); break;
        case u'X': Number("%X", NextNumber()); break;
        default: text_ += kind; break;
      }
    }
  }

  const std::u16string& Text() const { return text_; }

 private:
  const MessageArgument* Next() { return next_ < arguments_.size() ? &arguments_[next_++] : nullptr; }
  DWORD NextNumber() {
    const MessageArgument* argument = Next();
    return argument == nullptr ? 0 : argument->number;
  }
  template <class T>
  void Number(const char* conversion, T value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, conversion, value);
    for (const char* c = digits; *c != '\0'; ++c) text_ += static_cast<char16_t>(*c);
  }

  HMODULE module_;
  std::span<const MessageArgument> arguments_;
  std::size_t next_ = 0;
  std::u16string text_;
};

// ---- the checks ------------------------------------------------------------------

// A reason the job cannot print: the message and its arguments.
struct Refusal {
  UINT message;
  std::u16string form;
  std::u16string tray;
};

std::u16string WideName(const char* text) {
  WCHAR name[NAME_ROOM] = {};
  WideFromAnsi(name, text, NAME_ROOM);
  return name;
}

// Whether the model has a page size of that form name.
bool ModelTakesForm(const ModelData& model, const WCHAR* form) {
  CHAR name[NAME_ROOM] = {};
  AnsiFromWide(name, form, NAME_ROOM);
  WORD position = 0;
  return name[0] != '\0' && FindPageSizeOption(model, name, position) != nullptr;
}

// The model's slot of a source from 256 on; none for another source.
const OptionRecord* SourceSlot(const ModelData& model, SHORT source) {
  if (source < DMBIN_USER) return nullptr;
  return OptionAt(PredefinedFeature(model, FEATURE_INPUT_SLOT), static_cast<DWORD>(source - DMBIN_USER) & 0xFF);
}

bool SlotNamed(const OptionRecord& slot, std::u16string_view tray) {
  return tray == WideName(slot.name) || (slot.translation != nullptr && tray == WideName(slot.translation));
}

// What the tray/form table says of the form: whether the tray `slot` (none:
// any tray) holds it. No table, or none of its entries for that tray, says
// nothing: the printer's trays are then not known and the job is not refused.
bool TrayTableAccepts(HANDLE printer, const std::u16string& form, const OptionRecord* slot) {
  DWORD size = 0;
  BYTE* table = ReadTrayFormTable(printer, &size);
  if (table == nullptr) return true;
  bool named = false;
  bool trayKnown = false;
  bool trayHolds = false;
  TrayFormCursor cursor = FirstTrayFormEntry(table, size);
  TrayFormEntry entry;
  while (NextTrayFormEntry(&cursor, &entry)) {
    const bool holds = form == entry.formName;
    named = named || holds;
    if (slot != nullptr && SlotNamed(*slot, entry.trayName)) {
      trayKnown = true;
      trayHolds = trayHolds || holds;
    }
  }
  LocalFree(table);
  return trayKnown ? trayHolds : named;
}

std::optional<Refusal> CheckPaper(HANDLE printer, const ModelData& model, SettingsRecord& record) {
  PaperRecord paper{};
  const INT found = FindPaper(&record, &model, &paper);
  const std::u16string form(paper.paperName);
  if (found == PAPER_NOT_FOUND) return Refusal{IDS_QUERY_PAPER_UNKNOWN, {}, {}};
  if (found == PAPER_USER_DEFINED) {
    // A model without a paper list names the user-defined size by its page size keyword.
    if (ModelTakesForm(model, paper.paperName[0] != u'\0' ? paper.paperName : USER_PAGE_SIZE)) return std::nullopt;
    return Refusal{IDS_QUERY_USER_PAPER, {}, {}};
  }
  const SHORT source = (record.dm.dmFields & DM_DEFAULTSOURCE) != 0 ? record.dm.dmDefaultSource : SOURCE_FORM_SOURCE;
  if (source == DMBIN_MANUAL || source == SOURCE_MANUAL_ENVELOPE) {
    if (ModelTakesForm(model, paper.paperName)) return std::nullopt;
    return Refusal{IDS_QUERY_MANUAL_FEED, {}, {}};
  }
  const OptionRecord* slot = SourceSlot(model, source);
  if (TrayTableAccepts(printer, form, slot)) return std::nullopt;
  std::u16string tray;
  if (slot != nullptr) tray = u" (" + WideName(slot->translation != nullptr && slot->translation[0] != '\0' ? slot->translation : slot->name) + u")";
  return Refusal{IDS_QUERY_PAPER_NOT_LOADED, form, tray};
}

bool HasConflict(HANDLE printer, const ModelData& model, SettingsRecord& record, DWORD fields) {
  PrinterData* data = ReadPrinterData(printer, &model, SETTINGS_FORM_USER_INTERFACE);
  if (data == nullptr) return false;
  SyncFeatureChoices(&record, fields, model);
  const std::span<const BYTE> installed(data->installedOptions,
                                        std::min<std::size_t>(data->installedOptionCount, INSTALLED_OPTIONS_ROOM));
  const std::span<const BYTE> choices(record.priv.featureOptions);
  bool conflict = false;
  const WORD count = std::min<WORD>(model.header.documentFeatureCount, static_cast<WORD>(choices.size()));
  for (WORD i = 0; i < count && !conflict; ++i) {
    conflict = FindConflict(model, installed, choices, i, choices[i]) != 0;
  }
  FreePrinterData(data);
  return conflict;
}

// A print quality the job asks for by a number must be one the model offers.
bool ResolutionOffered(const ModelData& model, const DEVMODEW& job) {
  if ((job.dmFields & DM_PRINTQUALITY) == 0 || job.dmPrintQuality <= 0) return true;
  const auto dpi = static_cast<DWORD>(job.dmPrintQuality);
  return ResolutionOption(model, dpi) != nullptr || dpi == DefaultResolution(model);
}

// The job's own paper and source, which the merge would have replaced by
// defaults had the model not known them.
void TakeJobPaper(SettingsRecord& record, const DEVMODEW& job) {
  const DWORD paperFields = DM_PAPERSIZE | DM_DEFAULTSOURCE;
  record.dm.dmFields = (record.dm.dmFields & ~paperFields) | (job.dmFields & paperFields);
  if (job.dmFields & DM_PAPERSIZE) record.dm.dmPaperSize = job.dmPaperSize;
  if (job.dmFields & DM_DEFAULTSOURCE) record.dm.dmDefaultSource = job.dmDefaultSource;
}

std::optional<Refusal> Check(HANDLE printer, const ModelData& model, const DEVMODEW& job) {
  LocalBlock<SettingsRecord> record(static_cast<SettingsRecord*>(LocalAlloc(LPTR, sizeof(SettingsRecord))));
  if (!record) return Refusal{IDS_QUERY_NO_MEMORY, {}, {}};
  if (!MakeDefaultSettings(record.get(), nullptr, &model, IsMetricLocale(), printer, StringModule()) ||
      !MergeSettings(record.get(), &job, SIZE_T{job.dmSize} + job.dmDriverExtra, &model, printer,
                     SETTINGS_FORM_USER_INTERFACE)) {
    return Refusal{IDS_QUERY_SETTINGS, {}, {}};
  }
  // The public fields of a record shorter than ours are not there to take.
  if (job.dmSize >= offsetof(DEVMODEW, dmPrintQuality) + sizeof job.dmPrintQuality) {
    SettingsRecord paper = *record;
    TakeJobPaper(paper, job);
    if (std::optional<Refusal> refusal = CheckPaper(printer, model, paper)) return refusal;
  }
  if (HasConflict(printer, model, *record, job.dmFields)) return Refusal{IDS_QUERY_CONFLICT, {}, {}};
  if (job.dmSize >= offsetof(DEVMODEW, dmPrintQuality) + sizeof job.dmPrintQuality && !ResolutionOffered(model, job)) {
    return Refusal{IDS_QUERY_RESOLUTION, {}, {}};
  }
  return std::nullopt;
}

// ---- feature choices -------------------------------------------------------------

// The position of the option of that name; NO_CHOICE when there is none.
BYTE OptionNamed(const FeatureRecord* feature, const char* name) {
  for (DWORD i = 0; i < OptionCount(feature) && i < NO_CHOICE; ++i) {
    if (std::strcmp(OptionAt(feature, i)->name, name) == 0) return static_cast<BYTE>(i);
  }
  return NO_CHOICE;
}

BYTE QualityOption(const FeatureRecord* feature, SHORT quality) {
  DWORD counted = 0;
  for (DWORD i = 0; i < OptionCount(feature); ++i) {
    const char* name = OptionAt(feature, i)->name;
    const long number = std::strtol(name, nullptr, 10);
    if (number <= 0) continue;
    if (number == quality) return counted < NO_CHOICE ? static_cast<BYTE>(counted) : NO_CHOICE;
    ++counted;
  }
  return NO_CHOICE;
}

}  // namespace

void FormatMessageText(HMODULE module, LPWSTR buffer, DWORD size, DWORD* needed, LPCWSTR format,
                       std::span<const MessageArgument> arguments) {
  MessageWriter writer(module, arguments);
  if (format != nullptr) writer.Write(format, true);
  const std::u16string& text = writer.Text();
  if (needed != nullptr) *needed = static_cast<DWORD>(text.size() + 1);
  if (buffer == nullptr || size == 0) return;
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count * sizeof(WCHAR));
  buffer[count] = u'\0';
}

void SyncFeatureChoices(SettingsRecord* record, DWORD fields, const ModelData& model) {
  BYTE* choices = record->priv.featureOptions;
  const DEVMODEW& dm = record->dm;
  const auto put = [&](WORD featureIndex, auto choose) {
    const FeatureRecord* feature = PredefinedFeature(model, featureIndex);
    if (feature != nullptr && feature->ordinal < std::size(record->priv.featureOptions)) {
      choices[feature->ordinal] = choose(feature);
    }
  };
  if (fields & DM_COLLATE) {
    put(FEATURE_COLLATE, [&](const FeatureRecord* f) { return OptionNamed(f, dm.dmCollate == 1 ? "True" : "False"); });
  }
  if (fields & DM_DUPLEX) {
    put(FEATURE_DUPLEX, [&](const FeatureRecord* f) {
      return OptionNamed(f, DuplexOptionName(static_cast<DWORD>(static_cast<WORD>(dm.dmDuplex))));
    });
  }
  if (fields & DM_PRINTQUALITY) {
    put(FEATURE_RESOLUTION, [&](const FeatureRecord* f) { return QualityOption(f, dm.dmPrintQuality); });
  }
  if (fields & DM_FORMNAME) {
    put(FEATURE_PAGE_SIZE, [&](const FeatureRecord*) {
      CHAR name[NAME_ROOM] = {};
      WCHAR form[NAME_ROOM] = {};
      CopyWideField(form, dm.dmFormName, NAME_ROOM);
      AnsiFromWide(name, form, NAME_ROOM);
      WORD position = 0;
      return FindPageSizeOption(model, name, position) != nullptr && position < NO_CHOICE ? static_cast<BYTE>(position)
                                                                                           : NO_CHOICE;
    });
  }
  if (fields & DM_DEFAULTSOURCE) {
    put(FEATURE_INPUT_SLOT, [&](const FeatureRecord*) {
      return dm.dmDefaultSource < DMBIN_USER ? NO_CHOICE : static_cast<BYTE>(dm.dmDefaultSource & 0xFF);
    });
  }
}

BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* pDQPInfo) {
  if (pDQPInfo == nullptr || pDQPInfo->pDevMode == nullptr) return TRUE;
  const HANDLE printer = pDQPInfo->hPrinter;
  ModelData* model = AcquireModel(printer, true);
  const std::optional<Refusal> refusal =
      model == nullptr ? Refusal{IDS_QUERY_NO_MODEL, {}, {}} : Check(printer, *model, *pDQPInfo->pDevMode);
  ReleaseModel(model);
  if (!refusal) return TRUE;
  const MessageArgument arguments[] = {{refusal->message, nullptr},
                                       {0, refusal->form.c_str()},
                                       {0, refusal->tray.c_str()}};
  DWORD needed = 0;
  FormatMessageText(LibraryModule(), pDQPInfo->pszErrorStr, pDQPInfo->cchErrorStr, &needed, u"%!", arguments);
  pDQPInfo->cchNeeded = needed;
  return FALSE;
}
