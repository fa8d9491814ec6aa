// The library's front door: the exports the spooler and the engine call by
// name, and the table of entry points handed to the engine.
#include "core/driver.h"

#include <mutex>

#include "core/entry_points.h"
#include "pxwin/kernel.h"

namespace {

// The table holds generic function pointers; the engine casts each back to
// the type of its function number. void (*)() is the type that converts to
// and from any function pointer without a warning.
template <class Function>
PFN Entry(Function* function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

// The engine's table, in the order the engine is given it.
DRVFN ENTRY_POINTS[] = {
    {INDEX_DrvEnablePDEV, Entry(DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Entry(DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Entry(DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Entry(DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Entry(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(DrvDisableSurface)},
    {INDEX_DrvBitBlt, Entry(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Entry(DrvStretchBlt)},
    {INDEX_DrvCopyBits, Entry(DrvCopyBits)},
    {INDEX_DrvTextOut, Entry(DrvTextOut)},
    {INDEX_DrvQueryFont, Entry(DrvQueryFont)},
    {INDEX_DrvQueryFontTree, Entry(DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, Entry(DrvQueryFontData)},
    {INDEX_DrvSendPage, Entry(DrvSendPage)},
    {INDEX_DrvStrokePath, Entry(DrvStrokePath)},
    {INDEX_DrvFillPath, Entry(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Entry(DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Entry(DrvRealizeBrush)},
    {INDEX_DrvStartPage, Entry(DrvStartPage)},
    {INDEX_DrvStartDoc, Entry(DrvStartDoc)},
    {INDEX_DrvEscape, Entry(DrvEscape)},
    {INDEX_DrvDrawEscape, Entry(DrvDrawEscape)},
    {INDEX_DrvEndDoc, Entry(DrvEndDoc)},
    {INDEX_DrvGetGlyphMode, Entry(DrvGetGlyphMode)},
    {INDEX_DrvStartBanding, Entry(DrvStartBanding)},
    {INDEX_DrvNextBand, Entry(DrvNextBand)},
    {INDEX_DrvDitherColor, Entry(DrvDitherColor)},
    {INDEX_DrvQueryAdvanceWidths, Entry(DrvQueryAdvanceWidths)},
};
static_assert(sizeof ENTRY_POINTS / sizeof ENTRY_POINTS[0] == 28);

constexpr ULONG MINIMUM_ENGINE_VERSION = DDI_DRIVER_VERSION_NT4;

HMODULE g_module = nullptr;

// Made by the first DrvEnableDriver and released by the matching last
// DrvDisableDriver, so that a process whose host enables the driver more than
// once keeps one lock and one glyph set.
struct EnabledState {
  std::mutex mutex;
  ULONG enableCount = 0;
  CRITICAL_SECTION modelLock{};
  FD_GLYPHSET* glyphSet = nullptr;
};

EnabledState& Enabled() {
  static EnabledState state;
  return state;
}

}  // namespace

// Saves the module handle at process attach; loading never fails here.
BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

// Answers that this is a user-mode driver.
BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE || pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pcbNeeded = sizeof(DWORD);
  if (pBuffer == nullptr || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = 1;
  return TRUE;
}

// Hands the engine the entry points; true when the glyph set was made.
BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < MINIMUM_ENGINE_VERSION || cj < sizeof(DRVENABLEDATA)) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  if (pded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = sizeof ENTRY_POINTS / sizeof ENTRY_POINTS[0];
  pded->pdrvfn = ENTRY_POINTS;

  EnabledState& state = Enabled();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (state.enableCount == 0) {
    state.glyphSet = EngComputeGlyphSet(0, 0, 256);
    if (state.glyphSet == nullptr) return FALSE;
    InitializeCriticalSection(&state.modelLock);
  }
  ++state.enableCount;
  return TRUE;
}

// Releases the glyph set and the model lock with the last enable.
void DrvDisableDriver() {
  EnabledState& state = Enabled();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (state.enableCount == 0 || --state.enableCount != 0) return;
  GlobalFree(state.glyphSet);
  state.glyphSet = nullptr;
  DeleteCriticalSection(&state.modelLock);
}

HMODULE DriverModule() { return g_module; }

const FD_GLYPHSET* DriverGlyphSet() {
  EnabledState& state = Enabled();
  std::lock_guard<std::mutex> guard(state.mutex);
  return state.glyphSet;
}

ModelLock::ModelLock() : held(false) {
  EnabledState& state = Enabled();
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    held = state.enableCount != 0;
  }
  if (held) EnterCriticalSection(&state.modelLock);
}

ModelLock::~ModelLock() {
  if (held) LeaveCriticalSection(&Enabled().modelLock);
}
