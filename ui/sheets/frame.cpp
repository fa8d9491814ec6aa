// The document and device sheets through the common property sheet library.
#include "sheets/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "printer/device_values.h"
#include "printer/printer_values.h"
#include "pxwin/spooler.h"
#include "services/companions.h"
#include "services/library.h"
#include "services/spooler_info.h"
#include "settings/merge.h"
#include "settings/model_identity.h"
#include "settings/paper.h"
#include "sheets/advanced_page.h"
#include "sheets/pages.h"
#include "sheets/support_page.h"

// The ids of our resources; some of their names are the platform's too.
namespace resources {
#include "resources/resource_ids.h"
}  // namespace resources

namespace {

constexpr BYTE FIRST_MODEL_WITHOUT_SUPPORT_PAGE = 0xB0;
constexpr INT DOCUMENT_TITLE_ROOM = 64;
constexpr INT DEVICE_TITLE_ROOM = 80;
constexpr SHORT USER_DEFINED_PAPER = 256;
constexpr DWORD ADVANCED_MODE = DM_PROMPT | DM_OUT_BUFFER | DM_ADVANCED;
constexpr DWORD PAGE_FLAGS = PSP_USETITLE | PSP_HASHELP;

// The pages of the document sheet, in their order.
struct DocumentPage {
  WORD templateId;
  UINT titleId;
  DLGPROC procedure;
  bool supportPage;  // shown only below FIRST_MODEL_WITHOUT_SUPPORT_PAGE
};

constexpr DocumentPage DOCUMENT_PAGES[] = {
    {resources::IDD_ADVANCED, 592, AdvancedPageProc, false},
    {resources::IDD_SUPPORT, 594, SupportPageProc, true},
};

constexpr WORD DEVICE_PAGE_TEMPLATE = resources::IDD_ACCESSORIES;
constexpr UINT DEVICE_PAGE_TITLE = 593;

// A printer-data switch of the Support page; 1 when it cannot be read.
DWORD PageSwitch(HANDLE printer, LPCWSTR name) {
  DWORD value = 1;
  return GetPrinterDword(printer, name, &value) ? value : 1;
}

// The tab title from the string module, copied to the state's heap.
LPWSTR PageTitle(SheetState* state, UINT id, INT room) {
  auto* title = static_cast<LPWSTR>(HeapAlloc(state->heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(room) * sizeof(WCHAR)));
  if (title != nullptr) LoadStringW(StringModule(), id, title, room);
  return title;
}

PROPSHEETPAGEW PageRecord(SheetState* state, WORD templateId, LPWSTR title, DLGPROC procedure) {
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.dwFlags = PAGE_FLAGS;
  page.hInstance = StringModule();
  page.pszTemplate = MAKEINTRESOURCEW(templateId);
  page.pszTitle = title;
  page.pfnDlgProc = procedure;
  page.lParam = reinterpret_cast<LPARAM>(state);
  return page;
}

void DestroyState(SheetState* state) {
  if (state->ownModelModule) FreeLibrary(state->modelModule);
  state->modelModule = nullptr;
  state->pictureLayout = nullptr;
  DestroySheetState(state);
}

SheetState* StateOf(const PROPSHEETUI_INFO* info) {
  auto* state = reinterpret_cast<SheetState*>(info->UserData);
  return IsSheetState(state) ? state : nullptr;
}

LONG InfoHeader(LPWSTR printerName, LPARAM lParam) {
  auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
  if (header == nullptr) return -1;
  header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
  header->pTitle = printerName;
  header->hInst = LibraryModule();
  header->IconID = IDI_CPSUI_PRINTER;
  return 1;
}

// The public paper dimensions, in tenths of a millimetre: the custom size
// for user-defined paper, else the size of the paper's form.
void CompletePaperDimensions(SheetState* state) {
  SettingsRecord& record = state->settings;
  if (record.dm.dmPaperSize == USER_DEFINED_PAPER) {
    record.dm.dmPaperWidth = static_cast<SHORT>(record.priv.customWidth);
    record.dm.dmPaperLength = static_cast<SHORT>(record.priv.customLength);
    return;
  }
  PaperRecord paper{};
  if (FindPaper(&record, state->model, &paper) == PAPER_NOT_FOUND) return;
  DWORD needed = 0;
  GetFormW(state->printer, record.dm.dmFormName, 1, nullptr, 0, &needed);
  if (needed < sizeof(FORM_INFO_1W)) return;
  std::string buffer(needed, '\0');
  auto* form = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
  if (!GetFormW(state->printer, record.dm.dmFormName, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
    return;
  }
  record.dm.dmPaperWidth = static_cast<SHORT>(form->Size.cx / 100);
  record.dm.dmPaperLength = static_cast<SHORT>(form->Size.cy / 100);
}

// The working record copied to the caller's: whole without an input record,
// else in the smaller of the two layouts. True when anything was copied.
bool CopyOut(const SheetState* state, const DOCUMENTPROPERTYHEADER* header) {
  const DEVMODEW& work = state->settings.dm;
  DEVMODEW* out = header->pdmOut;
  if (header->pdmIn == nullptr) {
    std::memcpy(out, &state->settings, std::size_t{work.dmSize} + work.dmDriverExtra);
    return true;
  }
  const DEVMODEW& in = *header->pdmIn;
  const DEVMODEW& smallerPublic = in.dmSize < work.dmSize ? in : work;
  const DEVMODEW& smallerPrivate = in.dmDriverExtra < work.dmDriverExtra ? in : work;
  out->dmSize = smallerPublic.dmSize;
  out->dmSpecVersion = smallerPublic.dmSpecVersion;
  out->dmDriverExtra = smallerPrivate.dmDriverExtra;
  out->dmDriverVersion = smallerPrivate.dmDriverVersion;
  return CopySettings(&work, sizeof state->settings, out, std::size_t{out->dmSize} + out->dmDriverExtra) > 0;
}

LONG DocumentResult(PROPSHEETUI_INFO* info, LPARAM lParam) {
  SheetState* state = StateOf(info);
  const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  const auto* header = reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(info->lParamInit);
  if (state == nullptr || result == nullptr || header == nullptr) return -1;
  if (result->Result != CPSUI_OK || !(header->fMode & (DM_UPDATE | DM_COPY)) || header->pdmOut == nullptr) return -1;
  CompletePaperDimensions(state);
  SettingsRecord& record = state->settings;
  if (!state->driverProcessor && record.priv.pagesPerSheet > 1 && record.dm.dmScale != 100) record.dm.dmScale = 100;
  DeriveTicket(&record, SETTINGS_FORM_USER_INTERFACE);
  CopyOut(state, header);
  info->Result = static_cast<ULONG_PTR>(result->Result);
  return 1;
}

LONG DocumentInit(PROPSHEETUI_INFO* info, LPARAM lParam) {
  const auto* header = reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(lParam);
  if (header == nullptr) return -1;
  SheetState* state = CreateSheetState(header->hPrinter, header->pdmIn);
  if (!IsSheetState(state)) return -1;
  state->callback = info->pfnComPropSheet;
  state->comSheet = info->hComPropSheet;
  state->canModify = !(header->fMode & DM_NOPERMISSION);
  state->userDefault = (header->fMode & DM_USER_DEFAULT) != 0;
  state->supportDeskSwitch = PageSwitch(header->hPrinter, u"BSC");
  state->webUpdateSwitch = PageSwitch(header->hPrinter, u"WU");
  const bool supportPage = ModelNumber(state->settings.priv) < FIRST_MODEL_WITHOUT_SUPPORT_PAGE;
  LPARAM index = 0;
  for (const DocumentPage& row : DOCUMENT_PAGES) {
    if (row.supportPage && !supportPage) continue;
    PROPSHEETPAGEW page = PageRecord(state, row.templateId, PageTitle(state, row.titleId, DOCUMENT_TITLE_ROOM),
                                     row.procedure);
    INSERTPSUIPAGE_INFO insert{sizeof insert, PSUIPAGEINSERT_PROPSHEETPAGE, INSPSUIPAGE_MODE_INDEX,
                               reinterpret_cast<ULONG_PTR>(&page), 0, 0};
    if (state->callback(state->comSheet, CPSFUNC_INSERT_PSUIPAGEW, index, reinterpret_cast<LPARAM>(&insert)) == 0) {
      DestroyState(state);
      return -1;
    }
    ++index;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(state);
  info->Result = CPSUI_CANCEL;
  LoadModelResources(state);
  state->webUpdateInstalled = IsWebUpdateInstalled(state->modelModule);
  return 1;
}

LONG DeviceInit(PROPSHEETUI_INFO* info, LPARAM lParam) {
  const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(lParam);
  if (header == nullptr) return -1;
  SheetState* state = CreateSheetState(header->hPrinter, nullptr);
  if (!IsSheetState(state)) return -1;
  state->callback = info->pfnComPropSheet;
  state->comSheet = info->hComPropSheet;
  state->canModify = !(header->Flags & DPS_NOPERMISSION);
  PROPSHEETPAGEW page = PageRecord(state, DEVICE_PAGE_TEMPLATE, PageTitle(state, DEVICE_PAGE_TITLE, DEVICE_TITLE_ROOM),
                                   AccessoriesPageProc);
  if (state->callback(state->comSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0) == 0) {
    DestroyState(state);
    return -1;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(state);
  info->Result = CPSUI_CANCEL;
  LoadModelResources(state);
  return 1;
}

LONG Destroy(PROPSHEETUI_INFO* info) {
  SheetState* state = StateOf(info);
  if (state != nullptr) DestroyState(state);
  info->UserData = 0;
  return 1;
}

// The document path without a sheet: the working record for the printer and
// the input, copied out.
LONG DocumentWithoutSheet(DOCUMENTPROPERTYHEADER* header) {
  if (header == nullptr) return -1;
  header->cbOut = SETTINGS_RECORD_BYTES;
  if (header->fMode == 0 || header->pdmOut == nullptr) return static_cast<LONG>(SETTINGS_RECORD_BYTES);
  SheetState* state = CreateSheetState(header->hPrinter, header->pdmIn);
  if (!IsSheetState(state)) return -1;
  if (header->fMode & (DM_UPDATE | DM_COPY)) CopyOut(state, header);
  DestroySheetState(state);
  return 1;
}

// CommonPropertySheetUIW of the common property sheet library, loaded for
// the call; -1 when the library or the function is missing.
LONG ShowSheet(HWND parent, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result) {
  HMODULE library = LoadLibraryW(u"compstui.dll");
  if (library == nullptr) return -1;
  auto show = reinterpret_cast<PFN_CommonPropertySheetUIW>(GetProcAddress(library, "CommonPropertySheetUIW"));
  const LONG answer = show != nullptr ? show(parent, function, lParam, result) : -1;
  FreeLibrary(library);
  return answer;
}

LONG DocumentPath(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input, DWORD mode) {
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, printer, deviceName, input, output, 0, mode};
  if (!(mode & DM_PROMPT)) return DocumentWithoutSheet(&header);
  DWORD result = CPSUI_CANCEL;
  const LONG shown = ShowSheet(parent, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  return shown < 0 ? shown : static_cast<LONG>(result);
}

}  // namespace

void LoadModelResources(SheetState* state) {
  state->modelModule = LibraryModule();
  state->ownModelModule = FALSE;
  state->pictureLayout = nullptr;
  const WCHAR* modelFile = state->model != nullptr ? state->model->header.modelFileName : nullptr;
  const std::u16string path = modelFile != nullptr ? std::u16string(modelFile) : std::u16string();
  // The model's own folder is searched, then this library's (where the
  // driver's files are installed together); a module of that name found by
  // bare name on the search path is not the model's.
  char name[16];
  std::snprintf(name, sizeof name, "PX%02XRES8.DLL", ModelNumber(state->settings.priv));
  const std::u16string moduleName(name, name + std::strlen(name));
  const std::size_t folderEnd = path.find_last_of(u"\\/");
  for (const std::u16string& folder : {folderEnd != std::u16string::npos ? path.substr(0, folderEnd + 1) : std::u16string(),
                                       LibraryFolder()}) {
    if (folder.empty()) continue;
    HMODULE module = LoadLibraryW((folder + moduleName).c_str());
    if (module != nullptr) {
      state->modelModule = module;
      state->ownModelModule = TRUE;
      break;
    }
  }
  HRSRC found = FindResourceW(state->modelModule, MAKEINTRESOURCEW(PICTURE_LAYOUT_ID), RT_RCDATA);
  if (found == nullptr || SizeofResource(state->modelModule, found) < PICTURE_LAYOUT_SIZE) return;
  state->pictureLayout = static_cast<const BYTE*>(LockResource(LoadResource(state->modelModule, found)));
}

LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr) return DocumentWithoutSheet(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam));
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return DocumentInit(info, lParam);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      const auto* header = reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(info->lParamInit);
      return header != nullptr ? InfoHeader(header->pszPrinterName, lParam) : -1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      return DocumentResult(info, lParam);
    case PROPSHEETUI_REASON_DESTROY:
      return Destroy(info);
    default:
      return -1;
  }
}

LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  if (info == nullptr) return -1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return DeviceInit(info, lParam);
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit);
      return header != nullptr ? InfoHeader(header->pszPrinterName, lParam) : -1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      SheetState* state = StateOf(info);
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      if (state == nullptr || result == nullptr) return -1;
      info->Result = static_cast<ULONG_PTR>(result->Result);
      if (result->Result == CPSUI_OK && state->canModify) WriteDeviceValues(state->printer, &state->settings);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      return Destroy(info);
    default:
      return -1;
  }
}

LONG DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode) {
  if (mode == 0 || output == nullptr) return static_cast<LONG>(SETTINGS_RECORD_BYTES);
  const LONG result = DocumentPath(parent, printer, deviceName, output, input, mode);
  if (result == 0) return 2;
  return result < 0 ? result : 1;
}

LONG DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                   DEVMODEW* input) {
  if (output == nullptr) return static_cast<LONG>(SETTINGS_RECORD_BYTES);
  return DocumentPath(parent, printer, deviceName, output, input, ADVANCED_MODE) > 0 ? 1 : 0;
}

BOOL PrinterProperties(HWND parent, HANDLE printer) {
  DEVICEPROPERTYHEADER header{sizeof header, 0, printer, nullptr};
  // Whether the caller may change the printer: a value written and taken
  // away again, so that nothing of the probe stays in the printer's data.
  if (SetPrinterDword(printer, u"Permission", 1)) {
    DeletePrinterDataW(printer, const_cast<LPWSTR>(u"Permission"));
  } else {
    header.Flags |= DPS_NOPERMISSION;
  }
  const auto info = FetchPrinterInfo<PRINTER_INFO_2W>(printer, 2);
  if (info) header.pszPrinterName = info->pPrinterName;
  DWORD result = CPSUI_CANCEL;
  const LONG shown = ShowSheet(parent, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  return shown >= 0 && result != 0;
}
