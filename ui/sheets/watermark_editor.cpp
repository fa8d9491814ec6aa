/*
 * Runs the modal dialog that edits one watermark, shows it on a page picture and writes it to the
 * store. EditWatermark keeps an Editor on its stack and hands it to EditorProc, which stores its
 * address in the dialog, where both window procedures find it. The handlers change the caller's
 * WatermarkEditing directly and then call Fill or Redraw, so the controls follow the record. Save
 * writes the record, makes it current and fills the ticket; Cancel puts back the copy taken at the
 * start. AreaProc replaces the preview control's window procedure to turn mouse drags into
 * offsets.
 */
#include "sheets/watermark_editor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "pxwin/commdlg.h"
#include "pxwin/controls.h"
#include "pxwin/dialogs.h"
#include "pxwin/gdi.h"
#include "pxwin/htmlhelp.h"
#include "pxwin/kernel.h"
#include "pxwin/module.h"
#include "services/decimal_text.h"
#include "sheets/control_helpers.h"
#include "sheets/custom_controls.h"

// The ids of our resources; some of their names are the platform's too.
namespace resources {
#include "resources/resource_ids.h"
}  // namespace resources

namespace {

using namespace resources;

constexpr UINT IDS_NOT_SAVED = 3000;
constexpr UINT IDS_REGULAR = 3008;  // to 3011, Bold Italic
constexpr UINT IDS_ENTER_TITLE = 3012;
constexpr UINT IDS_SAVE_CAPTION = 3014;
constexpr UINT IDS_PICTURE_CAPTION = 3016;
constexpr UINT IDS_PICTURE_FAILED = 3017;
constexpr UINT IDS_NOT_SHARED = 3018;
constexpr UINT IDS_NOT_SAVED_AT_ALL = 3019;
constexpr DWORD HELP_ID = 9232;
constexpr std::size_t FILE_ROOM = 1024;  // characters of a chosen path
constexpr LONG BOLD = 700;
constexpr LONG REGULAR = 400;
// An offset of -30 is spin position 70. ShowPosition adds this and OnSpin takes it off, so both
// have to change together.
constexpr LONG OFFSET_SPIN_ZERO = 100;  // the x and y spins' position of 0

// State of one run of the dialog. EditWatermark fills the first four members by position, so their
// order matters.
struct Editor {
  // Belongs to the caller; edits go straight into it, which is why Cancel needs the copies below.
  WatermarkEditing* editing;
  Watermark saved;  // for Cancel
  std::optional<WatermarkPicture> savedPicture;
  LONG savedIndex;
  RECT watermarkRect{};  // in the page picture, as last drawn
  bool dragging = false;
  POINT dragStart{};
  // Offsets at the start of a drag; each move is reckoned from them, so a move that was out of
  // range leaves no error behind.
  LONG dragX = 0, dragY = 0;
  // The preview control's own procedure, which gets the messages AreaProc does not handle itself.
  WNDPROC areaProc = nullptr;
};

// Null until WM_INITDIALOG has stored the address; both window procedures test for that.
Editor* EditorOf(HWND dialog) { return reinterpret_cast<Editor*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::u16string LoadText(HINSTANCE module, UINT id) {
  WCHAR text[512] = {};
  const INT length = LoadStringW(module, id, text, static_cast<INT>(std::size(text)));
  return std::u16string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::u16string ItemText(HWND dialog, INT id) {
  WCHAR text[1024] = {};
  const UINT length = GetDlgItemTextW(dialog, id, text, static_cast<INT>(std::size(text)));
  return std::u16string(text, length);
}

// Skips blanks, takes a sign and reads up to six digits, which cannot overflow a LONG. What
// follows is ignored, so "45 °" from the angle edit reads as 45, and "1234567" as 123456. Without
// a digit there is no value.
std::optional<LONG> Number(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (negative || (i < text.size() && text[i] == u'+')) ++i;
  LONG value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 6; ++i, ++digits) value = value * 10 + (text[i] - u'0');
  if (digits == 0) return std::nullopt;
  return negative ? -value : value;
}

std::u16string Signed(LONG value) {
  return value < 0 ? u"-" + Decimal(static_cast<DWORD>(-value)) : Decimal(static_cast<DWORD>(value));
}

void SetSpin(HWND dialog, INT spin, LONG position) {
  SendDlgItemMessageW(dialog, spin, SPM_SETPOS, static_cast<WPARAM>(position), 0);
}

void ShowAngle(HWND dialog, LONG tenths) {
  // The angle is kept in tenths of a degree but shown in whole degrees: 450 gives 45.
  SetDlgItemTextW(dialog, IDC_WS_ANGLE, (Signed(tenths / 10) + u" \u00b0").c_str());
  SetSpin(dialog, IDC_WS_ANGLE_SPIN, tenths / 10);
}

void ShowPosition(HWND dialog, const Watermark& w) {
  SetDlgItemTextW(dialog, IDC_WS_X, Signed(w.x).c_str());
  SetDlgItemTextW(dialog, IDC_WS_Y, Signed(w.y).c_str());
  SetSpin(dialog, IDC_WS_X_SPIN, w.x + OFFSET_SPIN_ZERO);
  SetSpin(dialog, IDC_WS_Y_SPIN, w.y + OFFSET_SPIN_ZERO);
  for (INT id : {IDC_WS_X, IDC_WS_X_SPIN, IDC_WS_Y, IDC_WS_Y_SPIN}) EnableWindow(GetDlgItem(dialog, id), !w.autoCenter);
}

void Redraw(HWND dialog) { InvalidateRect(GetDlgItem(dialog, IDC_WS_PAGE), nullptr, TRUE); }

// The style buttons from the watermark: a picture has a file.
void ShowStyle(HWND dialog, const Watermark& w) {
  CheckRadioButton(dialog, IDC_WS_TEXT_STYLE, IDC_WS_BITMAP_STYLE, w.IsPicture() ? IDC_WS_BITMAP_STYLE : IDC_WS_TEXT_STYLE);
}

// Every control but the style buttons from the watermark being edited.
void Fill(HWND dialog, Editor& e) {
  const Watermark& w = e.editing->watermark;
  SetDlgItemTextW(dialog, IDC_WS_TEXT, w.text.c_str());
  HWND faces = GetDlgItem(dialog, IDC_WS_FONT);
  LRESULT face = SendMessageW(faces, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(w.face.c_str()));
  if (face == CB_ERR) face = 0;
  SendMessageW(faces, CB_SETCURSEL, static_cast<WPARAM>(face), 0);
  SetDlgItemTextW(dialog, IDC_WS_SIZE, Signed(w.size).c_str());
  SetSpin(dialog, IDC_WS_SIZE_SPIN, w.size);
  SetDlgItemTextW(dialog, IDC_WS_DARKNESS, Signed(w.darkness).c_str());
  SetSpin(dialog, IDC_WS_DARKNESS_SPIN, w.darkness);
  SetDlgItemTextW(dialog, IDC_WS_SCALE, Signed(w.scale).c_str());
  SetSpin(dialog, IDC_WS_SCALE_SPIN, w.scale);
  ShowAngle(dialog, w.angle);
  SendDlgItemMessageW(dialog, IDC_WS_FONT_STYLE, CB_SETCURSEL, w.style & 3, 0);
  SetDlgItemTextW(dialog, IDC_WS_FILE, w.file.c_str());
  CheckDlgButton(dialog, IDC_WS_AUTO_CENTER, w.autoCenter ? BST_CHECKED : BST_UNCHECKED);
  ShowPosition(dialog, w);
  Redraw(dialog);
}

bool IsPictureStyle(HWND dialog) { return IsDlgButtonChecked(dialog, IDC_WS_BITMAP_STYLE) == BST_CHECKED; }

void PictureFailed(HWND dialog, HINSTANCE module) {
  MessageBoxW(dialog, LoadText(module, IDS_PICTURE_FAILED).c_str(), LoadText(module, IDS_PICTURE_CAPTION).c_str(),
              MB_OK | MB_ICONERROR);
}

// The text as it fits the settings: cut at a character and shown again when
// it is longer.
void TakeText(HWND dialog, Editor& e) {
  bool cut = false;
  const std::u16string typed = ItemText(dialog, IDC_WS_TEXT);
  // The limit counts bytes of the system's code page, not characters, so the text is converted
  // there and back and the record holds what the settings can carry.
  const std::string ansi = AnsiWatermarkText(typed, WATERMARK_TEXT_BYTES, &cut);
  // Converting back gives at most one UTF-16 unit per byte, so this room is enough; a failed
  // conversion leaves an empty text.
  std::u16string kept(ansi.size() + 1, u'\0');
  const INT length = ansi.empty() ? 0
                                  : MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<INT>(ansi.size()), kept.data(),
                                                        static_cast<INT>(kept.size()));
  kept.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  e.editing->watermark.text = kept;
  if (cut) {
    SetDlgItemTextW(dialog, IDC_WS_TEXT, kept.c_str());
    SendDlgItemMessageW(dialog, IDC_WS_TEXT, EM_SETSEL, kept.size(), static_cast<LPARAM>(kept.size()));
  }
}

// A numeric edit's value clamped to its range and stored; an edit that
// holds no number shows the value it had.
void TakeNumber(HWND dialog, Editor& e, INT id) {
  Watermark& w = e.editing->watermark;
  const std::optional<LONG> typed = Number(ItemText(dialog, id));
  switch (id) {
    case IDC_WS_SIZE:
      if (typed) w.size = std::clamp(*typed, WATERMARK_SIZE_MIN, WATERMARK_SIZE_MAX);
      break;
    case IDC_WS_DARKNESS:
      if (typed) w.darkness = std::clamp(*typed, LONG{0}, WATERMARK_DARKNESS_MAX);
      break;
    case IDC_WS_SCALE:
      if (typed) w.scale = std::clamp(*typed, WATERMARK_SCALE_MIN, WATERMARK_SCALE_MAX);
      break;
    case IDC_WS_X:
      if (typed) w.x = std::clamp(*typed, -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX);
      break;
    case IDC_WS_Y:
      if (typed) w.y = std::clamp(*typed, -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX);
      break;
    case IDC_WS_ANGLE:
      // The clamp allows for a full turn either way and the remainder brings it to 0 to 359: -90
      // gives 270, stored as 2700, and 360 gives 0.
      if (typed) w.angle = ((std::clamp(*typed, LONG{-360}, LONG{360}) % 360 + 360) % 360) * 10;
      break;
    // EditorProc sends the focus loss of any edit but the text's here; those without a number end
    // here.
    default:
      return;
  }
  // Runs even when nothing was read, which puts the stored value back in place of the bad input.
  Fill(dialog, e);
}

void OnSpin(HWND dialog, Editor& e, HWND spin, LONG position) {
  Watermark& w = e.editing->watermark;
  switch (GetDlgCtrlID(spin)) {
    case IDC_WS_SIZE_SPIN:
      w.size = std::clamp(position, WATERMARK_SIZE_MIN, WATERMARK_SIZE_MAX);
      break;
    case IDC_WS_DARKNESS_SPIN:
      w.darkness = std::clamp(position, LONG{0}, WATERMARK_DARKNESS_MAX);
      break;
    case IDC_WS_SCALE_SPIN:
      w.scale = std::clamp(position, WATERMARK_SCALE_MIN, WATERMARK_SCALE_MAX);
      break;
    case IDC_WS_X_SPIN:
      w.x = std::clamp(position - OFFSET_SPIN_ZERO, -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX);
      break;
    case IDC_WS_Y_SPIN:
      w.y = std::clamp(position - OFFSET_SPIN_ZERO, -WATERMARK_OFFSET_MAX, WATERMARK_OFFSET_MAX);
      break;
    case IDC_WS_ANGLE_SPIN:
      // A step below 0 wraps around: position -1 gives 359, stored as 3590.
      w.angle = (position % 360 + 360) % 360 * 10;
      break;
    default:
      return;
  }
  Fill(dialog, e);
}

INT AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM faces) {
  SendMessageW(reinterpret_cast<HWND>(faces), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(font->lfFaceName));
  // A zero would end the enumeration after this face.
  return 1;
}

// The face the system draws `face` with.
std::u16string SelectedFace(HWND dialog, const std::u16string& face) {
  LOGFONTW logical{};
  logical.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 units; the zeroed structure supplies the terminator.
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), logical.lfFaceName);
  HDC dc = GetDC(dialog);
  HFONT font = CreateFontIndirectW(&logical);
  HGDIOBJ old = SelectObject(dc, font);
  WCHAR chosen[LF_FACESIZE] = {};
  const INT length = GetTextFaceW(dc, LF_FACESIZE, chosen);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(dialog, dc);
  return length > 0 ? std::u16string(chosen) : std::u16string();
}

// A face the font list lacks gives way to the one the system draws instead.
void SubstituteFace(HWND dialog, Watermark& w) {
  HWND faces = GetDlgItem(dialog, IDC_WS_FONT);
  const auto listed = [&](const std::u16string& face) {
    return SendMessageW(faces, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face.c_str())) != CB_ERR;
  };
  if (listed(w.face)) return;
  const std::u16string chosen = SelectedFace(dialog, w.face);
  // The substitute counts only if the list has it; otherwise the watermark keeps its face. The
  // list has to be filled before this runs.
  if (!chosen.empty() && listed(chosen)) w.face = chosen;
}

// Every font family of the system.
void FillFaces(HWND dialog) {
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  HDC dc = GetDC(dialog);
  EnumFontFamiliesExW(dc, &all, AddFace, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_WS_FONT)), 0);
  ReleaseDC(dialog, dc);
}

void ChooseTitle(HWND dialog, Editor& e) {
  const LRESULT row = SendDlgItemMessageW(dialog, IDC_WS_TITLE, CB_GETCURSEL, 0, 0);
  // A row is used as an index into the store's names, which works only while the list holds them
  // in the order Initialise added them.
  const std::vector<std::u16string> names = e.editing->store->Names();
  if (row < 0 || static_cast<std::size_t>(row) >= names.size()) return;
  const std::optional<Watermark> read = e.editing->store->Read(names[static_cast<std::size_t>(row)]);
  if (!read) return;
  e.editing->store->SetCurrent(e.editing->printer, static_cast<LONG>(row));
  e.editing->title = names[static_cast<std::size_t>(row)];
  // e.saved keeps the watermark the dialog opened with, so Cancel sees another title's settings as
  // a change.
  e.editing->watermark = *read;
  SubstituteFace(dialog, e.editing->watermark);
  e.editing->picture.reset();
  // The private copy goes first; the path in file serves only when there is no copy.
  if (read->IsPicture()) e.editing->picture = LoadWatermarkPicture(read->privateCopy.empty() ? read->file : read->privateCopy);
  ShowStyle(dialog, *read);
  Fill(dialog, e);
}

void Save(HWND dialog, Editor& e) {
  WatermarkEditing& editing = *e.editing;
  const std::u16string title = ItemText(dialog, IDC_WS_TITLE);
  // A title or picture that fails its check returns without ending the dialog, with the focus on
  // the field to correct.
  if (!IsWatermarkTitle(title)) {
    MessageBoxW(dialog, LoadText(editing.module, IDS_ENTER_TITLE).c_str(), nullptr, MB_OK | MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, IDC_WS_TITLE));
    return;
  }
  TakeText(dialog, e);
  Watermark& w = editing.watermark;
  if (IsPictureStyle(dialog)) {
    w.file = ItemText(dialog, IDC_WS_FILE);
    // Loads from the edit's path again, even if a picture is in memory, so a file that has gone
    // since is noticed before writing.
    editing.picture = w.file.empty() ? std::nullopt : LoadWatermarkPicture(w.file);
    if (!editing.picture) {
      PictureFailed(dialog, editing.module);
      SetFocus(GetDlgItem(dialog, IDC_WS_FILE));
      return;
    }
  } else {
    // A watermark with a file counts as a picture, so the text style has to drop the path or the
    // record would be stored as the wrong kind.
    w.file.clear();
    editing.picture.reset();
  }
  WatermarkWriteFailure failure{};
  const LONG index = editing.store->Write(title, w, editing.shared, &failure);
  // An index of WATERMARK_NONE ends the attempt and leaves the dialog open. TOO_LONG can come with
  // a valid index: the user is then only warned, and saving goes on.
  if (index == WATERMARK_NONE) {
    if (failure == WatermarkWriteFailure::PICTURE) {
      PictureFailed(dialog, editing.module);
    } else {
      MessageBoxW(dialog, LoadText(editing.module, IDS_NOT_SAVED_AT_ALL).c_str(), nullptr, MB_OK | MB_ICONERROR);
    }
    return;
  }
  if (failure == WatermarkWriteFailure::TOO_LONG) {
    MessageBoxW(dialog, LoadText(editing.module, IDS_NOT_SHARED).c_str(), nullptr, MB_OK | MB_ICONWARNING);
  }
  editing.store->SetCurrent(editing.printer, index);
  editing.title = title;
  if (editing.ticket != nullptr) PutWatermark(w, *editing.ticket);
  EndDialog(dialog, index);
}

void Cancel(HWND dialog, Editor& e) {
  WatermarkEditing& editing = *e.editing;
  // Escape can come while the text edit still has the focus and its text has not been taken; this
  // brings it in before the comparison.
  TakeText(dialog, e);
  const Watermark& now = editing.watermark;
  const Watermark& was = e.saved;
  const bool changed = now.text != was.text || now.face != was.face || now.size != was.size || now.style != was.style ||
                       now.darkness != was.darkness || now.angle != was.angle || now.autoCenter != was.autoCenter ||
                       now.x != was.x || now.y != was.y || now.scale != was.scale ||
                       ItemText(dialog, IDC_WS_FILE) != was.file;
  if (changed && MessageBoxW(dialog, LoadText(editing.module, IDS_NOT_SAVED).c_str(),
                             LoadText(editing.module, IDS_SAVE_CAPTION).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // Save may refuse, for instance for a bad title; the dialog then stays open with the edits
    // intact.
    Save(dialog, e);
    return;
  }
  editing.watermark = e.saved;
  editing.picture = e.savedPicture;
  // ChooseTitle may have made another row current, so the first one is set again.
  if (e.savedIndex != WATERMARK_NONE) editing.store->SetCurrent(editing.printer, e.savedIndex);
  EndDialog(dialog, -1);
}

PreviewWatermark PreviewOf(const WatermarkEditing& editing, bool picture) {
  const Watermark& w = editing.watermark;
  PreviewWatermark p;
  p.on = true;
  p.text = w.text;
  p.font.lfHeight = w.size;
  p.font.lfEscapement = w.angle;
  p.font.lfWeight = (w.style & WATERMARK_STYLE_BOLD) != 0 ? BOLD : REGULAR;
  p.font.lfItalic = (w.style & WATERMARK_STYLE_ITALIC) != 0 ? 1 : 0;
  std::copy_n(w.face.begin(), std::min<std::size_t>(w.face.size(), LF_FACESIZE - 1), p.font.lfFaceName);
  p.darkness = w.darkness;
  p.x = w.x;
  p.y = w.y;
  p.scale = w.scale;
  // Points into editing, so the result must not be used after the picture there is replaced or
  // reset.
  if (picture && editing.picture) p.picture = &*editing.picture;
  return p;
}

void DrawPage(HWND dialog, Editor& e, const DRAWITEMSTRUCT& item) {
  const SIZE page{item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top};
  e.watermarkRect = DrawWatermarkPreview(item.hDC, page, e.editing->paper, PreviewOf(*e.editing, IsPictureStyle(dialog)));
  if (e.dragging) DrawFocusRect(item.hDC, &e.watermarkRect);
}

// Where the watermark lies in the page picture now, drawn aside as it
// would be painted.
RECT CurrentWatermarkRect(HWND dialog, const Editor& e, HWND page) {
  RECT client{};
  GetClientRect(page, &client);
  HDC screen = GetDC(page);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen context, because a new memory context holds a monochrome bitmap; at least
  // one pixel each way, so an empty page still gets a bitmap of the screen's format.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT rect = DrawWatermarkPreview(dc, SIZE{client.right, client.bottom}, e.editing->paper,
                                         PreviewOf(*e.editing, IsPictureStyle(dialog)));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(page, screen);
  return rect;
}

// The preview area's mouse (the area lies over the page picture and takes
// its clicks): the watermark follows a drag, one unit a pixel.
LRESULT AreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND dialog = GetParent(area);
  Editor* e = EditorOf(dialog);
  if (e == nullptr) return DefWindowProcW(area, message, wParam, lParam);
  const HWND page = GetDlgItem(dialog, IDC_WS_PAGE);
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // The mouse position is relative to the preview area, the rectangle to the page picture. The
  // conversion runs for every message that gets here but is used only for those of the mouse.
  MapWindowPoints(area, page, &at, 1);
  Watermark& w = e->editing->watermark;
  switch (message) {
    case WM_LBUTTONDOWN:
      e->watermarkRect = CurrentWatermarkRect(dialog, *e, page);
      if (at.x < e->watermarkRect.left || at.x >= e->watermarkRect.right || at.y < e->watermarkRect.top ||
          at.y >= e->watermarkRect.bottom) {
        break;
      }
      // Dragging sets a position of its own, so centring goes off; Fill then enables the x and y
      // controls.
      w.autoCenter = false;
      e->dragging = true;
      e->dragStart = at;
      e->dragX = w.x;
      e->dragY = w.y;
      SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
      // Capture brings the moves and the release here even when the pointer leaves the area;
      // without it a drag could stay on after the button is up.
      SetCapture(area);
      Fill(dialog, *e);
      return 0;
    case WM_MOUSEMOVE:
      if (!e->dragging) break;
      if (const LONG x = e->dragX + (at.x - e->dragStart.x); x >= -WATERMARK_OFFSET_MAX && x <= WATERMARK_OFFSET_MAX) {
        w.x = x;
        // The offset grows upwards while pixels count downwards, hence the minus: from 10, five
        // pixels up give 15.
        const LONG y = e->dragY - (at.y - e->dragStart.y);
        if (y >= -WATERMARK_OFFSET_MAX && y <= WATERMARK_OFFSET_MAX) w.y = y;
      }
      Fill(dialog, *e);
      return 0;
    case WM_LBUTTONUP:
      if (!e->dragging) break;
      e->dragging = false;
      ReleaseCapture();
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      Redraw(dialog);
      return 0;
    default:
      break;
  }
  return CallWindowProcW(e->areaProc, area, message, wParam, lParam);
}

using OpenFileFunction = BOOL (*)(OPENFILENAMEW*);

// The system's open-file dialog for a picture; a chosen picture that loads
// becomes the watermark's.
void Browse(HWND dialog, Editor& e) {
  HMODULE library = LoadLibraryW(u"comdlg32.dll");
  // The function is looked up at run time; if the library or the function is lacking, Browse ends
  // as if nothing was chosen.
  const auto open = library != nullptr ? reinterpret_cast<OpenFileFunction>(GetProcAddress(library, "GetOpenFileNameW")) : nullptr;
  std::vector<WCHAR> file(FILE_ROOM, u'\0');
  OPENFILENAMEW choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = dialog;
  choice.lpstrFilter = u"Bitmap (*.bmp)\0*.bmp\0\0";
  choice.nFilterIndex = 1;
  choice.lpstrFile = file.data();
  choice.nMaxFile = static_cast<DWORD>(file.size());
  choice.lpstrDefExt = u"BMP";
  choice.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  const bool chosen = open != nullptr && open(&choice);
  if (library != nullptr) FreeLibrary(library);
  if (!chosen) return;
  std::optional<WatermarkPicture> picture = LoadWatermarkPicture(file.data());
  // The picture is tried before the record changes, so a file that does not load leaves the former
  // picture and path.
  if (!picture) {
    PictureFailed(dialog, e.editing->module);
    return;
  }
  e.editing->picture = std::move(picture);
  e.editing->watermark.file = file.data();
  SetDlgItemTextW(dialog, IDC_WS_FILE, file.data());
  Redraw(dialog);
}

void Initialise(HWND dialog, Editor& e) {
  WatermarkEditing& editing = *e.editing;
  HWND titles = GetDlgItem(dialog, IDC_WS_TITLE);
  const std::vector<std::u16string> names = editing.store->Names();
  for (const std::u16string& name : names) SendMessageW(titles, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  const auto current = std::find(names.begin(), names.end(), editing.title);
  e.savedIndex = current == names.end() ? WATERMARK_NONE : static_cast<LONG>(current - names.begin());
  if (e.savedIndex != WATERMARK_NONE) SendMessageW(titles, CB_SETCURSEL, static_cast<WPARAM>(e.savedIndex), 0);
  FillFaces(dialog);
  // Needs the filled font list, and has to come before Fill, which selects the face.
  SubstituteFace(dialog, editing.watermark);
  e.saved.face = editing.watermark.face;  // not a change of the user's
  for (UINT id = IDS_REGULAR; id < IDS_REGULAR + 4; ++id) {
    // The rows are added in the order of the style's two low bits, because EditorProc stores the
    // row as the style and Fill selects the style as the row.
    SendDlgItemMessageW(dialog, IDC_WS_FONT_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(editing.module, id).c_str()));
  }
  // This limit counts characters while TakeText counts bytes, so text with two-byte characters can
  // pass here and still be cut there.
  SendDlgItemMessageW(dialog, IDC_WS_TEXT, EM_LIMITTEXT, WATERMARK_TEXT_BYTES, 0);
  // One range for each number, the one the store reads with.
  SendDlgItemMessageW(dialog, IDC_WS_SIZE_SPIN, SPM_SETRANGE, 0, MAKELPARAM(WATERMARK_SIZE_MIN, WATERMARK_SIZE_MAX));
  SendDlgItemMessageW(dialog, IDC_WS_SCALE_SPIN, SPM_SETRANGE, 0, MAKELPARAM(WATERMARK_SCALE_MIN, WATERMARK_SCALE_MAX));
  SetDlgItemTextW(dialog, IDC_WS_PAPER_NAME, editing.paperName.c_str());
  PlacePreviewPage(dialog, IDC_WS_PREVIEW, IDC_WS_PAGE, editing.paper);
  ShowStyle(dialog, editing.watermark);
  e.areaProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(GetDlgItem(dialog, IDC_WS_PREVIEW), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AreaProc)));
  Fill(dialog, e);
}

INT_PTR EditorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before Initialise runs, because filling the controls sends messages back to this
    // procedure, which would find no Editor otherwise.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Initialise(dialog, *reinterpret_cast<Editor*>(lParam));
    return TRUE;
  }
  Editor* e = EditorOf(dialog);
  if (e == nullptr) return FALSE;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != static_cast<UINT>(IDC_WS_PAGE)) return FALSE;
      DrawPage(dialog, *e, *item);
      return TRUE;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Setting a spin tells of it too; only the user's steps change values.
      if (LOWORD(wParam) == SPIN_SET) return TRUE;
      // The position is read as signed, so a step below 0 arrives as -1 and not as 65535.
      OnSpin(dialog, *e, reinterpret_cast<HWND>(lParam), static_cast<SHORT>(HIWORD(wParam)));
      return TRUE;
    case WM_COMMAND: {
      const INT id = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      Watermark& w = e->editing->watermark;
      if (id == ::IDOK) {
        Save(dialog, *e);
      } else if (id == ::IDCANCEL) {
        Cancel(dialog, *e);
      } else if (id == IDC_WS_BROWSE && code == BN_CLICKED) {
        Browse(dialog, *e);
      } else if (id == ::IDHELP && code == BN_CLICKED) {
        SheetState* state = e->editing->state;
        if (state != nullptr && state->helpPath != nullptr) {
          state->helpWindow = HtmlHelpW(dialog, state->helpPath, HH_HELP_CONTEXT, HELP_ID);
        }
      } else if (id == IDC_WS_TEXT && code == EN_KILLFOCUS) {
        TakeText(dialog, *e);
        Redraw(dialog);
      } else if (code == EN_KILLFOCUS) {
        TakeNumber(dialog, *e, id);
      } else if (id == IDC_WS_AUTO_CENTER && code == BN_CLICKED) {
        w.autoCenter = IsDlgButtonChecked(dialog, IDC_WS_AUTO_CENTER) == BST_CHECKED;
        if (w.autoCenter) w.x = w.y = 0;
        Fill(dialog, *e);
      } else if ((id == IDC_WS_TEXT_STYLE || id == IDC_WS_BITMAP_STYLE) && code == BN_CLICKED) {
        // Bitmap brings back the picture of the stored path.
        if (id == IDC_WS_BITMAP_STYLE && !e->editing->picture && !ItemText(dialog, IDC_WS_FILE).empty()) {
          // Choosing the text style does not drop the picture, so it is loaded here only if there
          // is none, as when an earlier file could not be read.
          e->editing->picture = LoadWatermarkPicture(ItemText(dialog, IDC_WS_FILE));
        }
        Redraw(dialog);
      } else if (id == IDC_WS_TITLE && code == CBN_SELCHANGE) {
        ChooseTitle(dialog, *e);
      } else if (id == IDC_WS_FONT && code == CBN_SELCHANGE) {
        WCHAR face[LF_FACESIZE] = {};
        GetDlgItemTextW(dialog, IDC_WS_FONT, face, LF_FACESIZE);
        w.face = face;
        Redraw(dialog);
      } else if (id == IDC_WS_FONT_STYLE && code == CBN_SELCHANGE) {
        w.style = static_cast<DWORD>(SendDlgItemMessageW(dialog, IDC_WS_FONT_STYLE, CB_GETCURSEL, 0, 0)) & 3;
        Redraw(dialog);
      } else {
        return FALSE;
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void PutWatermark(const Watermark& w, ProcessorTicket& t) {
  bool cut = false;
  // A picture leaves the text empty. The copy below relies on overlayText having room for
  // WATERMARK_TEXT_BYTES.
  const std::string text = w.IsPicture() ? std::string() : AnsiWatermarkText(w.text, WATERMARK_TEXT_BYTES, &cut);
  std::memset(t.overlayText, 0, sizeof t.overlayText);
  std::memcpy(t.overlayText, text.data(), text.size());
  // Starts from zero so that no field of an earlier font remains.
  t.overlayFont = LOGFONTW{};
  t.overlayFont.lfHeight = w.size;
  t.overlayFont.lfEscapement = w.angle;
  t.overlayFont.lfWeight = (w.style & WATERMARK_STYLE_BOLD) != 0 ? BOLD : REGULAR;
  t.overlayFont.lfItalic = (w.style & WATERMARK_STYLE_ITALIC) != 0 ? 1 : 0;
  std::copy_n(w.face.begin(), std::min<std::size_t>(w.face.size(), LF_FACESIZE - 1), t.overlayFont.lfFaceName);
  t.overlayDarkness = static_cast<DWORD>(w.darkness);
  t.overlayX = w.x;
  t.overlayY = w.y;
  t.overlayScale = static_cast<WORD>(w.scale);
}

INT_PTR EditWatermark(HWND owner, WatermarkEditing& editing) {
  if (editing.store == nullptr) return -1;
  // WATERMARK_NONE stands until Initialise has looked the title up. The Editor may live on the
  // stack because the dialog ends before DialogBoxParamW returns.
  Editor editor{&editing, editing.watermark, editing.picture, WATERMARK_NONE};
  return DialogBoxParamW(editing.module, MAKEINTRESOURCEW(IDD_WATERMARK), owner, EditorProc,
                         reinterpret_cast<LPARAM>(&editor));
}
