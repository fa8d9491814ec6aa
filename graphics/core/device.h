// The driver's record of one enabled device (the engine's PDEV): everything a
// job on the device needs, from the settings and the model to the output
// buffer. Every entry point that receives one checks its two signatures.
#pragma once

#include "base/bitset.h"
#include "base/pool.h"
#include "core/hpgl_context.h"
#include "modeldesc/model_block.h"
#include "printer/printer_data.h"
#include "pxwin/ddi.h"
#include "settings/paper.h"
#include "settings/private_settings.h"

constexpr DWORD DEVICE_SIGNATURE = 0x42484C44;  // "DLHB"

// stateFlags
constexpr DWORD STATE_DOCUMENT_OPEN = 1u << 2;
constexpr DWORD STATE_WRITE_FAILED = 1u << 3;  // nothing more is sent
constexpr DWORD STATE_MANUAL_FEED = 1u << 8;
constexpr DWORD STATE_FIRST_PAGE = 1u << 14;
constexpr DWORD STATE_PAGE_OPEN = 1u << 15;  // set by a page start, cleared when the page is sent
constexpr DWORD STATE_RESET_IN_JOB = 1u << 20;
constexpr DWORD STATE_PAGES_HELD = 1u << 22;  // pages start without output until the next document
constexpr DWORD STATE_KEEP_PAGE_SETUP = 1u << 23;
constexpr DWORD STATE_JOB_HEADER_SENT = 1u << 25;
constexpr DWORD STATE_RESOLUTION_CHANGED = 1u << 26;
// What a device that replaces another inside a job takes over from it: the
// bits above that describe the job, and two more of its page state.
constexpr DWORD STATE_CARRIED_BY_RESET = STATE_DOCUMENT_OPEN | STATE_MANUAL_FEED | STATE_FIRST_PAGE |
                                         STATE_PAGE_OPEN | (1u << 16) | STATE_RESET_IN_JOB |
                                         (1u << 24) | STATE_JOB_HEADER_SENT | STATE_RESOLUTION_CHANGED;

// Languages of the writer.
constexpr BYTE LANGUAGE_PCL = 0;
constexpr BYTE LANGUAGE_HPGL = 1;
// The printer may be in either: raw bytes passed through may have switched it.
constexpr BYTE LANGUAGE_UNKNOWN = 2;

constexpr DWORD OUTPUT_CAPACITY = 4096;
constexpr SIZE_T HALFTONE_RECORD_SIZE = 48;

// The growable buffer that diverted output (white text) collects in; its data
// follows the 40-byte header.
struct CaptureBuffer {
  DWORD counters[3];  // the captured stream's current font, kept by the text output
  LONG marker;        // -1 when reset
  DWORD capacity;     // data bytes
  BYTE* writePointer;
  DWORD used;
};
static_assert(sizeof(CaptureBuffer) == 40 && offsetof(CaptureBuffer, writePointer) == 24 &&
              offsetof(CaptureBuffer, used) == 32);
inline BYTE* CaptureData(CaptureBuffer* buffer) { return reinterpret_cast<BYTE*>(buffer + 1); }

// The halftone adjustment record that the surface and the dithering share.
struct HalftoneRecord {
  BYTE flags;
  BYTE mode;  // 2: the halftone work area is in use
  BYTE level;
  BYTE maximum;
  WORD reserved4;
  BYTE padding6[2];
  BYTE* workArea;  // 1024 bytes from the device pool while mode is 2
  BYTE limit;
  BYTE padding17[7];
  COLORADJUSTMENT colorAdjustment;
};
static_assert(sizeof(HalftoneRecord) == HALFTONE_RECORD_SIZE && offsetof(HalftoneRecord, workArea) == 8 &&
              offsetof(HalftoneRecord, limit) == 16 && offsetof(HalftoneRecord, colorAdjustment) == 24);

// The raster transfer's work area, from the device pool and sized for the
// surface: compressed output first, then the copy of the last row sent (the
// seed row), then the eight rows of one column group of vertical bands.
struct RasterWork {
  BYTE* bytes;  // none when it could not be made
  DWORD outputSize;
  DWORD seedSize;
  DWORD groupRowSize;  // 0 for horizontal bands
};

// curX and curY when the printer's cursor position is not known.
constexpr LONG POSITION_UNKNOWN = -0x7FFFFFFF - 1;

struct DeviceRecord {
  DWORD headSignature;
  SettingsRecord settings;
  PrinterData* printerData;  // owned (FreePrinterData)
  HMODULE moduleHandle;
  Pool* pool;
  HANDLE printer;
  LPWSTR documentName;  // from the pool, or none
  LONG scale256;        // dmScale × 256 / 100
  LONG effectiveDpi;    // dmScale × dmPrintQuality / 100
  LONG copies;
  HDEV engineDevice;
  HSURF bandSurface;
  HSURF ditherSurface;
  HPALETTE palette;
  ModelData* modelData;  // owned
  DWORD stateFlags;
  PaperGeometry paperGeometry;
  PaperGeometry fitGeometry;
  PaperGeometry fitGeometry2;
  DWORD pageCount;
  LONG freeMemory;  // bytes
  BYTE rotateBands;
  BYTE unitShift;
  BYTE pageProtectPending;  // the job header asked for page protection
  BYTE towerCopies;         // the page's source is a tower feeder: the copies go with the job
  WORD ditherWidth;
  WORD ditherHeight;
  DWORD deviceFontCount;
  HalftoneRecord* halftone;
  COLORINFO defaultColorInfo;  // the halftone colours of the model's defaults
  BitSet* fontsSent;     // fonts already sent in this job
  BitSet* fontsWorking;  // the text output's working copy
  void** fontItems;      // one per device font
  void* downloadedFonts;  // fonts downloaded in this job; kept outside the pool, as a reset hands them on
  HpglState hpglState;  // what the printer's HP-GL/2 context holds
  // The last raster fill pattern sent, as its pixel text, with room behind it
  // for the next one of the same size; from the pool, none before the first.
  BYTE* rasterFill;
  WORD rasterFillWidth;
  WORD rasterFillHeight;

  // The drawing surface and its bands.
  WORD bandCount;     // 1 when the page is not banded
  WORD bandSize;      // rows, or columns for vertical bands
  WORD lastBandSize;  // the last band's share of the page
  WORD bandIndex;     // the band being drawn, from 0
  SHORT bandOriginX;  // where the current band starts on the page, in dots
  SHORT bandOriginY;
  LONG pageExtent;  // the page height (width for vertical bands) the bands cover
  RasterWork rasterWork;
  // The raster cursor: the last absolute position sent, in PCL units.
  LONG curX;
  LONG curY;
  WORD rasterStarted;  // 1 while a start-raster command is in force
  SHORT lastMethod;    // the compression method last announced; -1 none
  // The family's own raster methods (1028, 1030, host-based).
  BYTE subByteShift;      // the left offset's bits below a whole byte
  DWORD rowNumber;        // rows of the page the 1030 transfer has sent or skipped
  DWORD pageRasterBytes;  // bytes of "@G" records written for the page

  // The writer.
  BYTE outBuffer[OUTPUT_CAPACITY];
  DWORD outCapacity;
  DWORD outCount;
  BYTE* outCursor;
  BYTE sending;  // 1: flushed bytes go to the spooler; 0: they are dropped
  BYTE currentLanguage;
  BYTE nextLanguage;
  BYTE penPositionMode;
  BYTE captureOn;
  CaptureBuffer* captureBuffer;
  FLOATL plotScale;
  // Where the captured text stream stands; cleared with the capture buffer.
  LONG capturePositionX;
  LONG capturePositionY;
  SHORT captureCachedValue;
  DWORD captureCachedCompanion;

  // The text output: the printer font the stream last selected (the font
  // object's unique number, 0 for none, and whether it stood in for a
  // TrueType font; the white-text stream keeps its own in the capture
  // buffer's counters), and the em of the text being written, in hundredths
  // of a point rounded to quarter points.
  ULONG textFontUniq;
  BYTE textFontSubstituted;
  LONG quarterPointSize;

  DWORD tailSignature;
};

// The record behind an engine handle when both signatures hold; none otherwise
// (the last error is then ERROR_INVALID_PARAMETER).
DeviceRecord* CheckDevice(DHPDEV handle);
// The same for the device of an engine surface (none: ERROR_INVALID_PARAMETER).
DeviceRecord* CheckSurfaceDevice(const SURFOBJ* surface);

inline DeviceRecord* DeviceOf(DHPDEV handle) { return reinterpret_cast<DeviceRecord*>(handle); }
inline DHPDEV HandleOf(DeviceRecord* device) { return reinterpret_cast<DHPDEV>(device); }
