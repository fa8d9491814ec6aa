// The property sheets of the driver: the document sheet (printing
// preferences, document properties) and the device sheet (printer
// properties), their entry points and the pages they show.
#pragma once

#include "pxwin/compstui.h"
#include "pxwin/module.h"
#include "pxwin/winddiui.h"
#include "services/sheet_state.h"

constexpr DWORD SETTINGS_RECORD_BYTES = 2848;
// Width and height of the printer picture, then six quadrilaterals of four
// (x, y) corners: 50 32-bit numbers.
constexpr DWORD PICTURE_LAYOUT_SIZE = 200;
constexpr DWORD PICTURE_LAYOUT_ID = 13500;

extern "C" {
// The sheet functions the common property sheet library calls; with `info`
// none, DrvDocumentPropertySheets answers without showing anything
// (`lParam` the DOCUMENTPROPERTYHEADER).
PXWIN_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
PXWIN_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam);
// An application's document properties: 2848 for mode 0 or no output
// record; 1 for OK, 2 for Cancel, -1 (or 0) for a failure.
PXWIN_EXPORT LONG DrvDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                        DEVMODEW* input, DWORD mode);
// The document sheet with DM_PROMPT | DM_OUT_BUFFER | DM_ADVANCED: 2848 for
// no output record, 1 for OK, else 0.
PXWIN_EXPORT LONG DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, LPWSTR deviceName,
                                                DEVMODEW* output, DEVMODEW* input);
// The device sheet; TRUE when it closed with OK.
PXWIN_EXPORT BOOL PrinterProperties(HWND parent, HANDLE printer);
}

// The per-model resource module for the model of `state` from the folder
// of its model description file or this library's own, else this library;
// its picture layout when it has one of the full size.
void LoadModelResources(SheetState* state);
