// A modeless dialog made from a template in memory, and the log of what its
// procedure was told.
#pragma once

#include <string>
#include <vector>

#include "pxwin/controls.h"
#include "pxwin/dialog_builder.h"
#include "pxwin/dialogs.h"
#include "pxwin/user_driven.h"

namespace usertest {

struct Note {
  UINT message;  // WM_COMMAND, WM_NOTIFY, WM_HSCROLL or WM_VSCROLL
  INT id;
  INT code;
  bool operator==(const Note&) const = default;
};

inline std::vector<Note> g_notes;
inline LRESULT g_notifyAnswer = 0;

inline INT_PTR RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      g_notes.push_back({WM_COMMAND, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))});
      if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
      }
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      g_notes.push_back({message, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam)});
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      g_notes.push_back({WM_NOTIFY, static_cast<INT>(header->idFrom), static_cast<INT>(header->code)});
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, g_notifyAnswer);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The notes of one control, by code.
inline std::vector<INT> CodesOf(INT id) {
  std::vector<INT> codes;
  for (const Note& note : g_notes) {
    if (note.id == id) codes.push_back(note.code);
  }
  return codes;
}

// Screen point at the centre of a control.
inline POINT CentreOf(HWND control) {
  RECT box;
  GetWindowRect(control, &box);
  return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

inline void Type(const std::u16string& text) {
  for (WCHAR c : text) {
    const PX_INPUT input{PX_INPUT_CHAR, c, {0, 0}, 0};
    PxPostInput(&input);
  }
}

inline void PressWith(INT modifier, INT key) {
  const PX_INPUT down{PX_INPUT_KEYDOWN, static_cast<DWORD>(modifier), {0, 0}, 0};
  const PX_INPUT up{PX_INPUT_KEYUP, static_cast<DWORD>(modifier), {0, 0}, 0};
  PxPostInput(&down);
  PxPostKeyPress(key);
  PxPostInput(&up);
}

struct DialogFixture {
  HWND dialog = nullptr;
  explicit DialogFixture(const PxDialogBuilder& builder, DLGPROC proc = RecordingProc) {
    g_notes.clear();
    g_notifyAnswer = 0;
    PxResetInput();
    dialog = PxCreateDialogFromBytes(nullptr, builder.Bytes().data(), builder.Bytes().size(), nullptr, proc, 0);
  }
  ~DialogFixture() {
    if (IsWindow(dialog)) DestroyWindow(dialog);
    PxResetInput();
  }
  HWND Item(INT id) const { return GetDlgItem(dialog, id); }
  // Runs the queued input, through the dialog's keyboard handling.
  void Pump() const { PxPumpMessages(); }
};

}  // namespace usertest
