// Settings records outside the property sheets: conversion between versions,
// the driver's default record, and the record a job's device context keeps.
#pragma once

#include "pxwin/module.h"
#include "pxwin/winddiui.h"

// The sizes of the records the conversion knows.
constexpr WORD OLD_RECORD_SPEC_VERSION = 0x320;
constexpr WORD OLD_RECORD_PUBLIC_SIZE = 188;
constexpr WORD OLD_RECORD_DRIVER_VERSION = 848;
constexpr WORD OLD_RECORD_PRIVATE_SIZE = 112;
constexpr LONG OLD_RECORD_SIZE = OLD_RECORD_PUBLIC_SIZE + OLD_RECORD_PRIVATE_SIZE;

extern "C" {
// CDM_CONVERT copies the input into the output record in the output's own
// version; CDM_CONVERT351 writes the 300-byte record of version 0x320;
// CDM_DRIVER_DEFAULT writes the printer's default record (2848 bytes). A
// private section that is not this driver's ("PRIV") is not carried over.
// *pcbNeeded is the output's size in, the bytes written (or needed) out;
// ERROR_INSUFFICIENT_BUFFER when the output is too small, with the size it
// needs, ERROR_INVALID_PARAMETER for a missing size or record.
PXWIN_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                    DWORD fMode);
// DOCUMENTEVENT_CREATEDCPRE hands back the application's record (when it is a
// sound record of this driver) for the device context; every event answers
// DOCUMENTEVENT_SUCCESS.
PXWIN_EXPORT INT DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, void* pvIn, ULONG cbOut,
                                  void* pvOut);
}
