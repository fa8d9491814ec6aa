// The state one open property sheet works on, and the services that build
// it: the printer's repaired default record and its help file.
#pragma once

#include "modeldesc/model_block.h"
#include "pxwin/compstui.h"
#include "printer/printer_data.h"
#include "pxwin/types.h"
#include "settings/private_settings.h"

constexpr DWORD SHEET_PORT_NAME_ROOM = 260;
constexpr DWORD SHEET_COMPUTER_NAME_ROOM = 33;  // 32 characters and the NUL
constexpr DWORD SHEET_USER_NAME_ROOM = 64;      // 63 characters and the NUL

struct MailboxSession;

// Lives on a private heap of its own, destroyed with it. The pages edit the
// working record and nothing else; the self-references at both ends let
// an entry point refuse a pointer that is not a state.
struct SheetState {
  const SheetState* selfStart;
  HANDLE printer;
  ModelData* model;  // from AcquireModel, given back by DestroySheetState
  HANDLE heap;
  LPWSTR driverName;  // on the heap
  LPWSTR helpPath;    // on the heap; none when it could not be made
  WCHAR portName[SHEET_PORT_NAME_ROOM];
  BOOL driverProcessor;  // the driver's print processor prints this printer's jobs
  BOOL repairedDefaults;  // the printer's stored default record was replaced
  DWORD multiplePageCount;  // named options of MultiplePage
  DWORD hrcCount;           // named options of HRC
  BOOL statusMonitorAvailable;
  BOOL remoteToolAvailable;
  WCHAR computerName[SHEET_COMPUTER_NAME_ROOM];
  WCHAR userName[SHEET_USER_NAME_ROOM];
  SettingsRecord settings;  // the working record
  PrinterData printerData;
  // Filled by the sheet that shows the state.
  PFNCOMPROPSHEET callback;  // the common property sheet library's
  HANDLE comSheet;           // its handle for this sheet
  BOOL canModify;            // the caller may change the settings
  BOOL userDefault;          // the caller edits the user's defaults
  BOOL webUpdateInstalled;
  DWORD supportDeskSwitch;   // printer data "BSC": 1 show, 2 hide, else disabled
  DWORD webUpdateSwitch;     // printer data "WU", likewise
  HMODULE modelModule;       // the per-model resource module, else this library
  BOOL ownModelModule;       // modelModule was loaded for this sheet
  const BYTE* pictureLayout;  // PICTURE_LAYOUT_SIZE bytes of modelModule, or none
  HWND basicPage;            // the page windows while they exist
  HWND advancedPage;
  BYTE sectionOrder[6];      // the Advanced page's section kind of each button
  BYTE sectionCount;         // the buttons shown
  BYTE currentSection;       // the index of the button whose section shows
  HWND helpWindow;           // the help window opened from a page, or none
  MailboxSession* mailbox;   // the Destination section's users and layout, made when first shown
  const SheetState* selfEnd;
};

// The state for `printer` with `input` (none: the printer's defaults)
// merged into the working record; none, having released what it took, when
// the model, the printer information or the printer's data record cannot be
// had.
SheetState* CreateSheetState(HANDLE printer, const DEVMODEW* input);
// Gives back the model and destroys the state's heap, the state with it.
void DestroySheetState(SheetState* state);
// Whether `state` points to a state: both self-references in place.
bool IsSheetState(const SheetState* state);

// Replaces the printer's stored global default record by fresh defaults when
// it is not one of this driver (dmSpecVersion, dmDriverVersion or
// private size differ). True only when a replacement was stored.
bool RepairPrinterDefaults(HANDLE printer, const ModelData* model);
// The driver's help file (driver information level 3), else the printer
// driver directory with "\pscript.hlp": a new string on `heap`, or none.
LPWSTR HelpFilePath(HANDLE printer, HANDLE heap);
