// The print spooler: printers and their drivers, printer data values, forms,
// print processors and jobs, kept in the state database (<state>/spooler.db) so
// that every process sees the same printers and no change is ever half made.
//
// Structures answered by the Get/Enum functions are packed as Windows packs
// them: the fixed part (or the array of fixed parts) first, then the strings and
// settings records they point to, all inside the caller's buffer. A buffer that
// is too small gives ERROR_INSUFFICIENT_BUFFER with the needed size in
// *pcbNeeded; a size query passes a null buffer and 0.
#pragma once

#include "pxwin/devmode.h"
#include "pxwin/errors.h"
#include "pxwin/kernel.h"
#include "pxwin/types.h"

// Settings records (DEVMODEW) are stored as their dmSize + dmDriverExtra bytes;
// the spooler never looks further inside.

// ---- access rights -----------------------------------------------------------
constexpr DWORD SERVER_ACCESS_ADMINISTER = 0x00000001;
constexpr DWORD SERVER_ACCESS_ENUMERATE = 0x00000002;
constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr DWORD PRINTER_ALL_ACCESS =
    STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
constexpr DWORD SERVER_ALL_ACCESS =
    STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE;

// Access asked for when a printer is opened. Without defaults (or with access
// 0) a handle may print and read but not change the printer: SetPrinterW,
// SetPrinterDataW, DeletePrinterDataW, AddFormW and DeleteFormW then fail with
// ERROR_ACCESS_DENIED, which is how a driver learns that the user may not
// change device settings.
struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  DWORD DesiredAccess;
};

// ---- printers ------------------------------------------------------------------
struct PRINTER_INFO_2W {
  LPWSTR pServerName;  // null: a local printer
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;  // the printer's default settings record, or null
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  void* pSecurityDescriptor;  // always null
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};

struct PRINTER_INFO_8W {
  LPDEVMODEW pDevMode;  // the global default settings record, or null
};

constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;

PXWINAPI BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
PXWINAPI BOOL ClosePrinter(HANDLE hPrinter);
// Levels 2 and 8; any other gives ERROR_INVALID_LEVEL.
PXWINAPI BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                          LPDWORD pcbNeeded);
// Level 2 changes the name, share name, port, driver, comment, location,
// separator file, print processor, data type, parameters, attributes and
// priorities, and the default settings record when pDevMode is given; level 8
// stores (or, with a null pDevMode, removes) the default settings record.
// Command must be 0. A new name follows PxAddPrinter's rule
// (ERROR_INVALID_PRINTER_NAME).
PXWINAPI BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// Local printers (Flags PRINTER_ENUM_LOCAL, Name null), levels 2 and 4, in the
// order they were added.
PXWINAPI BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum,
                            DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// Installs a printer, as the Windows printer installation does: the model
// description file (a host or virtual path) is copied into the printer driver
// directory (GetPrinterDriverDirectoryW, subdirectory "3") and becomes the data
// file of the driver `driverName` (its driver and configuration files are the
// graphics and user-interface libraries in the same directory). The port
// defaults to "FILE:", the print processor to "winprint", which must be
// installed (ERROR_UNKNOWN_PRINTPROCESSOR). devMode, when given, becomes the
// default settings record. ERROR_PRINTER_ALREADY_EXISTS for a name in use,
// ERROR_INVALID_PRINTER_NAME for an empty name or one holding "\", "," or a
// control character (below 0x20, or 0x7F).
PXWINAPI BOOL PxAddPrinter(LPCWSTR name, LPCWSTR driverName, LPCWSTR modelFile, LPCWSTR port,
                           LPCWSTR processor, const DEVMODEW* devMode);
// Removes a printer with its printer data and its jobs; its driver stays
// installed. ERROR_INVALID_PRINTER_NAME when there is no such printer.
PXWINAPI BOOL PxDeletePrinter(LPCWSTR name);

// ---- drivers ---------------------------------------------------------------------
struct DRIVER_INFO_2W {
  DWORD cVersion;  // 3
  LPWSTR pName;
  LPWSTR pEnvironment;  // "Windows x64"
  LPWSTR pDriverPath;   // the graphics library
  LPWSTR pDataFile;     // the model description file
  LPWSTR pConfigFile;   // the user-interface library
};

struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;        // null when the driver has no help file
  LPWSTR pDependentFiles;  // a double-NUL list, here empty
  LPWSTR pMonitorName;     // null
  LPWSTR pDefaultDataType; // "RAW"
};

// Levels 2 and 3; pEnvironment null or "Windows x64" (else
// ERROR_UNKNOWN_PRINTER_DRIVER).
PXWINAPI BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level,
                                LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded);
// "C:\Windows\System32\spool\drivers\x64" (level 1; sizes in bytes). The
// driver's files are in its subdirectory "3".
PXWINAPI BOOL GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                         LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);
// "C:\Windows\System32\spool\prtprocs\x64" (level 1; sizes in bytes).
PXWINAPI BOOL GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                          LPBYTE pPrintProcessorInfo, DWORD cbBuf,
                                          LPDWORD pcbNeeded);

// ---- printer data ------------------------------------------------------------------
// Typed values per printer (REG_DWORD, REG_BINARY, REG_SZ and the other
// registry types); names are compared without regard to case. These answer an
// error code instead of setting the last error: ERROR_FILE_NOT_FOUND for a
// missing value, ERROR_MORE_DATA (with *pcbNeeded and *pType) when nSize bytes
// do not hold it, ERROR_INVALID_HANDLE for a bad handle, ERROR_ACCESS_DENIED for
// a change through a handle without PRINTER_ACCESS_ADMINISTER.
PXWINAPI DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded);
// A REG_DWORD value must be 4 bytes and a REG_QWORD value 8
// (ERROR_INVALID_PARAMETER).
PXWINAPI DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData);
PXWINAPI DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
// The value at dwIndex (in name order): its name (cbValueName bytes of room,
// *pcbValueName bytes used with the NUL), type and data; ERROR_NO_MORE_ITEMS
// past the last. With cbValueName and cbData both 0 it answers the largest name
// and data sizes of all values instead.
PXWINAPI DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName,
                                DWORD cbValueName, LPDWORD pcbValueName, LPDWORD pType,
                                LPBYTE pData, DWORD cbData, LPDWORD pcbData);

// ---- forms ---------------------------------------------------------------------------
// Forms belong to the spooler, not to one printer: a form added through any
// printer handle is seen through every other. The built-in forms are the
// paper sizes 1 to 47 in paper-number order; sizes are in thousandths of a
// millimetre.
constexpr DWORD FORM_USER = 0;
constexpr DWORD FORM_BUILTIN = 1;
constexpr DWORD FORM_PRINTER = 2;

struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  SIZEL Size;
  RECTL ImageableArea;
};

// ERROR_FILE_EXISTS for a name in use, ERROR_INVALID_FORM_SIZE for an empty
// size or an imageable area outside the sheet, ERROR_INVALID_PARAMETER for a
// built-in flag or an empty name or one of more than 63 characters.
PXWINAPI BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
// ERROR_INVALID_FORM_NAME when there is no such form, ERROR_INVALID_PARAMETER
// for a built-in form.
PXWINAPI BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);
PXWINAPI BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                       LPDWORD pcbNeeded);
// Built-in forms first, then the others in the order they were added.
PXWINAPI BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                         LPDWORD pcbNeeded, LPDWORD pcReturned);
// Test hook: while set, EnumFormsW answers no forms at all, as a print server
// whose forms were lost would.
PXWINAPI void PxSetFormsMissing(BOOL missing);

// ---- print processors ---------------------------------------------------------------
struct PRINTPROCESSOR_INFO_1W {
  LPWSTR pName;
};

// "winprint" is installed from the start.
PXWINAPI BOOL EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                   LPBYTE pPrintProcessorInfo, DWORD cbBuf, LPDWORD pcbNeeded,
                                   LPDWORD pcReturned);
// Records the processor and its library file name (a file of the print
// processor directory; our spooler runs no print processor, so the file need
// not exist). ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED for a name in use.
PXWINAPI BOOL AddPrintProcessorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pPathName,
                                 LPWSTR pPrintProcessorName);

// ---- jobs ------------------------------------------------------------------------------
struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;  // host or virtual path; null: a file in the spool folder
  LPWSTR pDatatype;    // null or "RAW"
};

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;  // null
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};

constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
constexpr DWORD DEF_PRIORITY = 1;

// Starts a job on the printer (level 1) and answers its id, or 0. The job's
// bytes are written to a temporary file beside its output file, which replaces
// the output file at EndDocPrinter: the output file is never left half written.
// Without pOutputFile the output file is
// "C:\Windows\System32\spool\PRINTERS\<job id>.SPL".
PXWINAPI DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
PXWINAPI BOOL StartPagePrinter(HANDLE hPrinter);
// Appends to the job's output; ERROR_SPL_NO_STARTDOC without a job.
PXWINAPI BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
PXWINAPI BOOL EndPagePrinter(HANDLE hPrinter);
// Completes the job: its output file now holds every byte written.
PXWINAPI BOOL EndDocPrinter(HANDLE hPrinter);
// Cancels the job: its output is discarded and the output file left as it was.
// Closing a printer handle with a job still open does the same.
PXWINAPI BOOL AbortPrinter(HANDLE hPrinter);
// Level 1, for a job that is being spooled (ERROR_INVALID_PARAMETER for an
// unknown job, ERROR_INVALID_LEVEL for another level).
PXWINAPI BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded);

// Test hook for the output path of a driver: makes WritePrinter misbehave once
// `afterBytes` more bytes have been written in this process. PX_WRITE_FAIL: the
// call that would pass the limit, and every later one, writes nothing and fails
// with ERROR_WRITE_FAULT. PX_WRITE_SHORT: that call writes only up to the limit
// and succeeds with a smaller *pcWritten, and later calls write nothing.
// PX_WRITE_NORMAL turns the hook off.
constexpr DWORD PX_WRITE_NORMAL = 0;
constexpr DWORD PX_WRITE_FAIL = 1;
constexpr DWORD PX_WRITE_SHORT = 2;
PXWINAPI void PxSetWritePrinterFault(DWORD kind, DWORD afterBytes);

// Test hook for watching a driver's output as it is written: after each
// WritePrinter call of this process that wrote bytes, `observer` gets the
// printer handle and the bytes the job took, with `context`. It must not call
// the spooler. None turns the hook off.
using PX_WRITE_OBSERVER = void (*)(void* context, HANDLE hPrinter, const BYTE* bytes, DWORD count);
PXWINAPI void PxSetWritePrinterObserver(PX_WRITE_OBSERVER observer, void* context);

// ---- security context ------------------------------------------------------------------
// The spooler's own security context and the client's. There is one user here,
// so both succeed without changing anything; the token is only handed back.
PXWINAPI HANDLE RevertToPrinterSelf();
PXWINAPI BOOL ImpersonatePrinterClient(HANDLE hToken);
