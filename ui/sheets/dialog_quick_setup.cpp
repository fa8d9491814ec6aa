// The choice of the items the quick print setup monitor shows, kept in the
// monitor's settings file, and the start of the monitor.
#include <array>
#include <string>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/profile.h"
#include "pxwin/shell.h"
#include "pxwin/spooler.h"
#include "services/companions.h"
#include "services/decimal_text.h"
#include "services/macro_list.h"
#include "services/process_account.h"
#include "sheets/dialog_boxes.h"

namespace {

constexpr char16_t MONITOR_CLASS[] = u"CVQPSMON";
constexpr char16_t MONITOR_PROGRAM[] = u"CVQPSMON.EXE";
constexpr UINT STRING_LANGUAGE_KEY = 4228;
constexpr UINT STRING_MANUAL_DUPLEX = 4225;
constexpr DWORD ITEM_MASK = 0x703;

struct Item {
  INT number;  // as "Set" lists it
  DWORD bit;
  INT box;
};
// In the order "Set" lists them.
constexpr std::array<Item, 5> ITEMS = {{{10, 0x100, 531}, {11, 0x200, 532}, {12, 0x400, 533}, {1, 0x1, 534}, {2, 0x2, 535}}};
constexpr DWORD SOURCE_BIT = 0x1;

struct QuickSetupContext {
  HMODULE resources;
  SheetState* state;
  QuickSetupFile file;
  DWORD items;
  bool reported = false;
};

std::u16string SetOfBits(DWORD bits) {
  std::u16string set;
  for (const Item& item : ITEMS) {
    if (!(bits & item.bit)) continue;
    if (!set.empty()) set += u',';
    set += Decimal(static_cast<DWORD>(item.number));
  }
  return set;
}

std::u16string Hex(DWORD value) {
  constexpr char16_t DIGITS[] = u"0123456789abcdef";
  std::u16string text;
  do {
    text.insert(text.begin(), DIGITS[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return u"0x" + text;
}

// Models whose paper source the monitor cannot set.
bool OffersSource(const PrivateSettings& priv) {
  const BYTE model = static_cast<BYTE>(priv.modelCode & 0xFF);
  return !((model >= 72 && model <= 82) || (model >= 85 && model <= 87) || (model >= 0xC0 && model <= 0xDF));
}

void Place(HWND dialog, INT box, INT atBox) {
  RECT at;
  GetWindowRect(GetDlgItem(dialog, atBox), &at);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&at), 2);
  SetWindowPos(GetDlgItem(dialog, box), nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR QuickSetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* context = reinterpret_cast<QuickSetupContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    context = reinterpret_cast<QuickSetupContext*>(lParam);
    const PrivateSettings& priv = context->state->settings.priv;
    if (!OffersSource(priv)) {
      context->items &= ~SOURCE_BIT;
      Place(dialog, 535, 534);
      ShowWindow(GetDlgItem(dialog, 534), SW_HIDE);
    }
    if (!(priv.sourceFlags & SOURCE_FLAG_MP_TRAY)) {
      SetDlgItemTextW(dialog, 532, LoadText(context->resources, STRING_MANUAL_DUPLEX).c_str());
    }
    for (const Item& item : ITEMS) CheckDlgButton(dialog, item.box, (context->items & item.bit) ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
  }
  if (context == nullptr || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  const INT id = LOWORD(wParam);
  for (const Item& item : ITEMS) {
    if (item.box != id) continue;
    const DWORD toggled = context->items ^ item.bit;
    // The last checked item stays checked.
    if (toggled != 0) context->items = toggled;
    CheckDlgButton(dialog, id, (context->items & item.bit) ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
  }
  if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
  return id == IDOK || id == IDCANCEL;
}

// The module of the per-model strings: the model's resources, else ours.
HMODULE StringsOf(const SheetState* state, HMODULE resources) {
  return state->modelModule != nullptr ? state->modelModule : resources;
}

}  // namespace

std::optional<QuickSetupFile> QuickSetupFileOf(SheetState* state) {
  QuickSetupFile file;
  if (IsCompanionAtLeast(QUICK_PRINT_SETUP_VERSION, u"3.1")) {
    const std::optional<std::u16string> path = QuickPrintSetupFile(false);
    if (!path) return std::nullopt;
    file.path = *path;
    file.registered = true;
  } else {
    file.path = u"cvqpsmon.ini";
  }
  file.printer = PrinterNameOf(state->printer);
  if (file.printer.empty()) return std::nullopt;
  return file;
}

DWORD ReadQuickSetupItems(HWND owner, HMODULE resources, const QuickSetupFile& file, HMODULE stringModule, bool* reported) {
  const LPCWSTR section = file.printer.c_str();
  std::u16string set = ReadIniValue(section, u"Set", u"", file.path);
  if (set.empty()) {
    // The model's own list, from its file in the system folder.
    const std::u16string model = ReadIniValue(section, u"Model", u"", file.path);
    std::array<WCHAR, MAX_PATH> folder{};
    const UINT length = GetSystemDirectoryW(folder.data(), MAX_PATH);
    if (model.empty() || length == 0 || length >= MAX_PATH) return 0;
    const std::u16string modelFile = std::u16string(folder.data(), length) + u"\\" + model;
    set = ReadIniValue(LoadText(stringModule, STRING_LANGUAGE_KEY).c_str(), u"Set", u"", modelFile);
    if (set.empty()) return 0;
    WriteIniValue(owner, resources, section, u"Set", set.c_str(), file.path, reported);
    WriteIniValue(owner, resources, section, u"Bits", Hex(QuickSetupItemsOfSet(set)).c_str(), file.path, reported);
  }
  return QuickSetupItemsOfSet(set) & ITEM_MASK;
}

void StartQuickSetupMonitor(const SheetState* state, const QuickSetupFile& file) {
  const bool running = FindWindowW(MONITOR_CLASS, nullptr) != nullptr;
  const bool enabled = state->settings.priv.quickSetupEnabled != 0;
  if ((!running && !enabled) || RunsAsLocalSystem()) return;
  std::array<WCHAR, MAX_PATH> folder{};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder.data()), sizeof folder, &needed)) return;
  std::vector<std::u16string> arguments = {std::u16string(folder.data()) + u"\\3\\" + MONITOR_PROGRAM,
                                           running && !enabled ? u"0" : u"1"};
  if (file.registered) arguments.push_back(file.path);
  const std::optional<std::u16string> line = CommandLineOf(arguments);
  if (!line) return;
  const std::string bytes = CompanionPathBytes(*line);
  WinExec(bytes.c_str(), SW_SHOWNORMAL);
}

INT_PTR ShowQuickSetupDialog(HWND owner, HMODULE resources, SheetState* state) {
  std::optional<QuickSetupFile> file = QuickSetupFileOf(state);
  if (!file) return -1;
  bool reported = false;
  const DWORD items = ReadQuickSetupItems(owner, resources, *file, StringsOf(state, resources), &reported);
  if (items == 0) return -1;
  QuickSetupContext context{resources, state, *file, items, reported};
  const INT_PTR answer = DialogBoxParamW(resources, MAKEINTRESOURCEW(QUICK_SETUP_DIALOG_ID), owner, QuickSetupProc,
                                         reinterpret_cast<LPARAM>(&context));
  if (answer != IDOK || context.items == items) return answer;
  const LPCWSTR section = file->printer.c_str();
  bool written = WriteIniValue(owner, resources, section, u"Set", SetOfBits(context.items).c_str(), file->path, &context.reported);
  written = WriteIniValue(owner, resources, section, u"Bits", Hex(context.items).c_str(), file->path, &context.reported) && written;
  written = WriteIniValue(owner, resources, section, u"New", u"1", file->path, &context.reported) && written;
  if (written) StartQuickSetupMonitor(state, *file);
  return answer;
}

namespace {

std::u16string Signed(LONG value) { return value < 0 ? u"-" + Decimal(static_cast<DWORD>(-value)) : Decimal(static_cast<DWORD>(value)); }

// The model settings INI's name with its extension replaced by "INI".
std::u16string ModelIniName(const PrivateSettings& priv) {
  std::u16string name(priv.modelDataName);
  const size_t dot = name.find_last_of(u'.');
  return (dot == std::u16string::npos ? name : name.substr(0, dot)) + u".INI";
}

}  // namespace

void PublishQuickSetup(SheetState* state, HWND owner, HMODULE resources) {
  const std::optional<QuickSetupFile> file = QuickSetupFileOf(state);
  if (!file || !IsUserProfilePath(file->path)) return;
  const PrivateSettings& priv = state->settings.priv;
  if (priv.quickSetupEnabled) {
    bool reported = false;
    const LPCWSTR section = file->printer.c_str();
    const auto write = [&](LPCWSTR sectionName, LPCWSTR key, LPCWSTR value) {
      WriteIniValue(owner, resources, sectionName, key, value, file->path, &reported);
    };
    const auto update = [&](LPCWSTR sectionName, LPCWSTR key, const std::u16string& value) {
      if (ReadIniValue(sectionName, key, u"", file->path) != value) write(sectionName, key, value.c_str());
    };
    update(u"CVQPSMON", u"Printer", file->printer);
    update(section, u"Model", ModelIniName(priv));
    update(section, u"Lang", LoadText(StringsOf(state, resources), STRING_LANGUAGE_KEY));
    const std::u16string stored = ReadIniValue(section, u"10C", u"", file->path);
    if (!state->driverProcessor && stored != u"10L1") {
      write(section, u"New", u"1");
      write(section, u"10C", u"10L1");
      write(section, u"Proc", (priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES) ? nullptr : u"1");
    } else if (state->driverProcessor && !stored.empty()) {
      write(section, u"New", u"1");
      write(section, u"10C", nullptr);
      write(section, u"Proc", nullptr);
    }
    const std::optional<LONG> bits = StoredNumber(ReadIniValue(section, u"Bits", u"", file->path));
    const DWORD items = bits && *bits >= 0 ? static_cast<DWORD>(*bits)
                                           : QuickSetupItemsOfSet(ReadIniValue(section, u"Set", u"", file->path));
    const LONG storedSource = std::max<LONG>(0, StoredNumber(ReadIniValue(section, u"1", u"", file->path)).value_or(0));
    const std::array<std::pair<DWORD, std::pair<LPCWSTR, LONG>>, 5> values = {{
        {0x100, {u"10", static_cast<SHORT>(priv.pagesPerSheet)}},
        {0x400, {u"12", priv.tonerSave}},
        {0x2, {u"2", priv.mediaType}},
        {0x200, {u"11", priv.duplexFlags & 0x1FF}},
        {0x1, {u"1", (storedSource & ~0x1FFF) | (priv.firstPageSource & 0x1FFF)}},
    }};
    for (const auto& [bit, value] : values) {
      if (items & bit) update(section, value.first, Signed(value.second));
    }
  }
  StartQuickSetupMonitor(state, *file);
}

DWORD QuickSetupItemsOfSet(std::u16string_view set) {
  DWORD bits = 0;
  for (size_t start = 0; start <= set.size();) {
    const size_t end = std::min(set.find(u',', start), set.size());
    std::u16string_view entry = set.substr(start, end - start);
    while (!entry.empty() && entry.front() == u' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == u' ') entry.remove_suffix(1);
    const LONG number = DecimalNumber(entry, 4);
    for (const Item& item : ITEMS) {
      if (item.number == number) bits |= item.bit;
    }
    start = end + 1;
  }
  return bits;
}
