#include "services/model_forms.h"

#include <vector>

#include "base/text.h"
#include "modeldesc/queries.h"
#include "printer/printer_values.h"
#include "pxwin/spooler.h"
#include "services/spooler_info.h"

namespace {

constexpr INT FORM_NAME_ROOM = 33;  // 32 characters and the NUL
constexpr long long MICROMETRES_PER_INCH = 25400;
constexpr long long MODEL_UNITS_PER_INCH = 18432;

LONG Micrometres(Fixed length) {
  return static_cast<LONG>(static_cast<long long>(length) * MICROMETRES_PER_INCH / MODEL_UNITS_PER_INCH);
}

DWORD RegisteredFlag(HANDLE printer) {
  DWORD value = 0;
  return GetPrinterDword(printer, FORMS_REGISTERED_VALUE, &value) ? value : 0;
}

// The spooler's forms; empty when they cannot be listed.
std::vector<std::pair<std::u16string, DWORD>> ListForms(HANDLE printer) {
  std::vector<std::pair<std::u16string, DWORD>> forms;
  DWORD returned = 0;
  LocalBlock<FORM_INFO_1W> block(static_cast<FORM_INFO_1W*>(FetchSpoolerBlock(0, [&](LPBYTE b, DWORD s, LPDWORD n) {
    return EnumFormsW(printer, 1, b, s, n, &returned);
  })));
  for (DWORD i = 0; block && i < returned; ++i) forms.emplace_back(TextOf(block.get()[i].pName), block.get()[i].Flags);
  return forms;
}

}  // namespace

std::u16string ModelFormName(const OptionRecord& option) {
  const char* text = option.translation != nullptr && option.translation[0] != '\0' ? option.translation : option.name;
  WCHAR name[FORM_NAME_ROOM] = {};
  WideFromAnsi(name, text, FORM_NAME_ROOM);
  return name;
}

void RegisterModelForms(HANDLE printer, const ModelData& model) {
  if (RegisteredFlag(printer) > 0) return;
  const FeatureRecord* pageSize = PredefinedFeature(model, FEATURE_PAGE_SIZE);
  if (pageSize == nullptr) return;
  for (DWORD i = 0; i < OptionCount(pageSize); ++i) {
    const auto* option = reinterpret_cast<const PageSizeOptionRecord*>(OptionAt(pageSize, i));
    if (option->paperWidth == 0 || option->paperHeight == 0) continue;
    std::u16string name = ModelFormName(option->common);
    const SIZEL size{Micrometres(option->paperWidth), Micrometres(option->paperHeight)};
    FORM_INFO_1W form{FORM_PRINTER, name.data(), size, {0, 0, size.cx, size.cy}};
    AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form));  // one that exists stays as it is
  }
  SetPrinterDword(printer, FORMS_REGISTERED_VALUE, FORMS_REGISTERED);
}

void RefreshModelForms(HANDLE printer, const ModelData& model) {
  if (RegisteredFlag(printer) == 0) return;
  const std::vector<std::pair<std::u16string, DWORD>> forms = ListForms(printer);
  const FeatureRecord* pageSize = PredefinedFeature(model, FEATURE_PAGE_SIZE);
  bool deleted = false;
  for (DWORD i = 0; i < OptionCount(pageSize); ++i) {
    const std::u16string name = ModelFormName(*OptionAt(pageSize, i));
    for (const auto& [formName, flags] : forms) {
      if (flags != FORM_USER || formName != name) continue;
      std::u16string target = formName;
      deleted = DeleteFormW(printer, target.data()) || deleted;
    }
  }
  if (!deleted) return;
  SetPrinterDword(printer, FORMS_REGISTERED_VALUE, 0);
  RegisterModelForms(printer, model);
}
