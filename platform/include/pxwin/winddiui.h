// The printer driver user-interface interface: what the spooler and
// applications call in a driver's user-interface library.
#pragma once

#include "pxwin/devmode.h"
#include "pxwin/types.h"

// Capability indexes of DrvDeviceCapabilities (DeviceCapabilities' DC_ numbers).
constexpr WORD DC_FIELDS = 1;
constexpr WORD DC_PAPERS = 2;
constexpr WORD DC_PAPERSIZE = 3;
constexpr WORD DC_MINEXTENT = 4;
constexpr WORD DC_MAXEXTENT = 5;
constexpr WORD DC_BINS = 6;
constexpr WORD DC_DUPLEX = 7;
constexpr WORD DC_SIZE = 8;
constexpr WORD DC_EXTRA = 9;
constexpr WORD DC_VERSION = 10;
constexpr WORD DC_DRIVER = 11;
constexpr WORD DC_BINNAMES = 12;
constexpr WORD DC_ENUMRESOLUTIONS = 13;
constexpr WORD DC_FILEDEPENDENCIES = 14;
constexpr WORD DC_TRUETYPE = 15;
constexpr WORD DC_PAPERNAMES = 16;
constexpr WORD DC_ORIENTATION = 17;
constexpr WORD DC_COPIES = 18;
constexpr WORD DC_BINADJUST = 19;
constexpr WORD DC_EMF_COMPLIANT = 20;
constexpr WORD DC_DATATYPE_PRODUCED = 21;
constexpr WORD DC_COLLATE = 22;
constexpr WORD DC_MANUFACTURER = 23;
constexpr WORD DC_MODEL = 24;
constexpr WORD DC_PERSONALITY = 25;
constexpr WORD DC_PRINTRATE = 26;
constexpr WORD DC_PRINTRATEUNIT = 27;
constexpr WORD DC_PRINTERMEM = 28;
constexpr WORD DC_MEDIAREADY = 29;
constexpr WORD DC_STAPLE = 30;
constexpr WORD DC_PRINTRATEPPM = 31;
constexpr WORD DC_COLORDEVICE = 32;
constexpr WORD DC_NUP = 33;
constexpr WORD DC_MEDIATYPENAMES = 34;
constexpr WORD DC_MEDIATYPES = 35;

// Entry widths of the list capabilities, in WCHARs.
constexpr DWORD CCHBINNAME = 24;
constexpr DWORD CCHPAPERNAME = 64;

// Answers the capability `index` of `printer`'s device for the settings
// record `devMode` (none: the printer's defaults); writes its entries to
// `output` when one is given. Exported by name from the user-interface library.
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE printer, LPWSTR deviceName, WORD index, void* output,
                                            DEVMODEW* devMode);

// ---- settings conversion ------------------------------------------------------
// DrvConvertDevMode modes.
constexpr DWORD CDM_CONVERT = 0x01;     // between versions of this driver's record
constexpr DWORD CDM_CONVERT351 = 0x02;  // to the record whose dmSpecVersion is 0x320
constexpr DWORD CDM_DRIVER_DEFAULT = 0x04;

using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                       DWORD fMode);

// ---- the print query ------------------------------------------------------------
struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;  // the job's settings record, or none
  LPWSTR pszErrorStr;  // room for the reason a job cannot print
  DWORD cchErrorStr;   // characters of that room
  DWORD cchNeeded;     // out: characters of the whole reason with its NUL
};

using PFN_DevQueryPrintEx = BOOL (*)(DEVQUERYPRINT_INFO* pDQPInfo);

// ---- document events ------------------------------------------------------------
constexpr INT DOCUMENTEVENT_CREATEDCPRE = 1;
constexpr INT DOCUMENTEVENT_SUCCESS = 1;

// The input of DOCUMENTEVENT_CREATEDCPRE; its output is a DEVMODEW* that
// receives the record the device context is to be created with.
struct DOCEVENT_CREATEDCPRE {
  LPWSTR pszDriver;
  LPWSTR pszDevice;
  DEVMODEW* pdm;
  BOOL bIC;
};

using PFN_DrvDocumentEvent = INT (*)(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut,
                                     void* pvOut);

// ---- printer events and driver upgrade -------------------------------------------
constexpr INT PRINTER_EVENT_INITIALIZE = 3;     // the printer was created
constexpr INT PRINTER_EVENT_CACHE_REFRESH = 5;  // a client's copy of the printer is refreshed

struct DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};

using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
using PFN_DrvUpgradePrinter = BOOL (*)(DWORD Level, LPBYTE pDriverUpgradeInfo);

// Modes of DrvDocumentProperties and DOCUMENTPROPERTYHEADER.fMode.
constexpr DWORD DM_UPDATE = 0x01;  // DM_OUT_DEFAULT
constexpr DWORD DM_COPY = 0x02;    // DM_OUT_BUFFER
constexpr DWORD DM_OUT_BUFFER = DM_COPY;
constexpr DWORD DM_PROMPT = 0x04;  // DM_IN_PROMPT
constexpr DWORD DM_MODIFY = 0x08;  // DM_IN_BUFFER
constexpr DWORD DM_ADVANCED = 0x10;
constexpr DWORD DM_NOPERMISSION = 0x20;
constexpr DWORD DM_USER_DEFAULT = 0x40;

// What the common property sheet library hands the driver's document and
// device sheet functions in PROPSHEETUI_INFO.lParamInit.
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);
struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);
constexpr WORD DPS_NOPERMISSION = 0x0001;
