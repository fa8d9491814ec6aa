#include "core/output.h"

#include <algorithm>
#include <cstring>

#include "pxwin/spooler.h"

namespace {

// Large writes keep at most this much for the buffer; the rest goes straight
// to the spooler.
constexpr DWORD BUFFERED_TAIL = 1024;
constexpr DWORD CAPTURE_GROWTH = 2048;
// A capture never grows past this; text of a page is far smaller.
constexpr DWORDLONG CAPTURE_LIMIT = 0x40000000;

// Hands bytes to the spooler; a failed or short write marks the device's
// output as failed for good.
bool SendToSpooler(DeviceRecord* device, const BYTE* bytes, DWORD length) {
  DWORD written = 0;
  if (WritePrinter(device->printer, const_cast<BYTE*>(bytes), length, &written) && written == length) {
    return true;
  }
  device->stateFlags |= STATE_WRITE_FAILED;
  return false;
}

void AppendToBuffer(DeviceRecord* device, const BYTE* bytes, DWORD length) {
  std::memcpy(device->outCursor, bytes, length);
  device->outCursor += length;
  device->outCount += length;
}

// Puts the command that switches the printer to nextLanguage in front of the
// bytes that follow it.
bool SwitchLanguage(DeviceRecord* device) {
  if (!FlushOutput(device)) return false;
  const BYTE command[4] = {0x1B, '%', static_cast<BYTE>(device->penPositionMode ? '1' : '0'),
                           static_cast<BYTE>(device->nextLanguage == LANGUAGE_HPGL ? 'B' : 'A')};
  AppendToBuffer(device, command, sizeof command);
  device->currentLanguage = device->nextLanguage;
  return true;
}

}  // namespace

// Whether the bytes were taken: buffered, sent, captured, or dropped while
// the device is not sending.
bool WriteBytes(DeviceRecord* device, const void* bytes, DWORD length) {
  if (device == nullptr || (bytes == nullptr && length != 0)) return false;
  if (device->stateFlags & STATE_WRITE_FAILED) return false;
  if (device->captureOn && device->sending && device->captureBuffer != nullptr) {
    CaptureBytes(device, bytes, length);
    return true;
  }
  if (length == 0) return true;
  // The switch goes first, so that no byte of the new language, however it is
  // sent, can reach the printer before it.
  if (device->nextLanguage != device->currentLanguage && !SwitchLanguage(device)) return false;

  const BYTE* next = static_cast<const BYTE*>(bytes);
  DWORD remaining = length;
  if (DWORDLONG{device->outCount} + remaining > device->outCapacity) {
    if (!FlushOutput(device)) return false;
    while (remaining > BUFFERED_TAIL) {
      const DWORD chunk = std::min(remaining, OUTPUT_CAPACITY);
      if (device->sending && !SendToSpooler(device, next, chunk)) return false;
      next += chunk;
      remaining -= chunk;
    }
  }
  AppendToBuffer(device, next, remaining);
  return true;
}

// The pieces straight to the spooler, whether or not the device is sending
// its drawing at this moment.
bool WriteThrough(DeviceRecord* device, std::initializer_list<std::span<const BYTE>> pieces) {
  if (device == nullptr || (device->stateFlags & STATE_WRITE_FAILED)) return false;
  const DirectWrite direct(device);
  if (device->currentLanguage != LANGUAGE_PCL) {
    const BYTE keep = device->nextLanguage;
    device->nextLanguage = LANGUAGE_PCL;
    const bool switched = SwitchLanguage(device) && FlushOutput(device);
    device->nextLanguage = keep;
    if (!switched) return false;
  }
  for (std::span<const BYTE> piece : pieces) {
    if (piece.empty()) continue;
    if (piece.size() > 0xFFFFFFFFu) return false;
    if (!SendToSpooler(device, piece.data(), static_cast<DWORD>(piece.size()))) return false;
  }
  // The data may have moved the printer's cursor and switched its language.
  device->currentLanguage = LANGUAGE_UNKNOWN;
  device->curX = device->curY = POSITION_UNKNOWN;
  return true;
}

// WriteBytes of the string without its NUL.
bool WriteText(DeviceRecord* device, const char* text) {
  if (text == nullptr) return false;
  return WriteBytes(device, text, static_cast<DWORD>(std::strlen(text)));
}

// WriteBytes with nextLanguage HP-GL/2 for the one write.
bool WriteHpgl(DeviceRecord* device, const void* bytes, DWORD length) {
  if (device == nullptr) return false;
  device->nextLanguage = LANGUAGE_HPGL;
  const bool written = WriteBytes(device, bytes, length);
  device->nextLanguage = LANGUAGE_PCL;
  return written;
}

// Sends what is pending when the device is sending; the buffer is empty
// afterwards in every case.
bool FlushOutput(DeviceRecord* device) {
  if (device == nullptr) return false;
  if (device->outCount == 0 || (device->stateFlags & STATE_WRITE_FAILED)) return true;
  const bool sent = !device->sending || SendToSpooler(device, device->outBuffer, device->outCount);
  ResetOutput(device);
  return sent;
}

// Capacity 4096, nothing pending, the cursor at the start.
void ResetOutput(DeviceRecord* device) {
  if (device == nullptr) return;
  device->outCapacity = OUTPUT_CAPACITY;
  device->outCount = 0;
  device->outCursor = device->outBuffer;
}

// The formatted text's length, or -1.
int WriteFormattedArgs(DeviceRecord* device, const char* format, std::span<const FormatArg> args) {
  char text[256];
  const std::size_t length = FormatArgs(text, sizeof text, format, args);
  return WriteBytes(device, text, static_cast<DWORD>(length)) ? static_cast<int>(length) : -1;
}

// Each number through "%f", a blank between two.
bool WriteFloatList(DeviceRecord* device, std::span<const LONG> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0 && !WriteBytes(device, " ", 1)) return false;
    if (WriteFormatted(device, "%f", values[i]) < 0) return false;
  }
  return true;
}

// Appends, first moving the buffer into a larger pool block when the bytes do
// not fit.
void CaptureBytes(DeviceRecord* device, const void* bytes, DWORD length) {
  if (device == nullptr || device->captureBuffer == nullptr || bytes == nullptr || length == 0) return;
  CaptureBuffer* buffer = device->captureBuffer;
  const DWORDLONG needed = DWORDLONG{buffer->used} + length;
  if (needed > buffer->capacity) {
    const DWORDLONG overflow = needed - buffer->capacity;
    const DWORDLONG capacity = buffer->capacity + (overflow / CAPTURE_GROWTH + 1) * CAPTURE_GROWTH;
    if (capacity > CAPTURE_LIMIT) return;
    auto* grown = static_cast<CaptureBuffer*>(PoolAlloc(device->pool, sizeof(CaptureBuffer) + capacity));
    if (grown == nullptr) return;
    std::memcpy(grown, buffer, sizeof(CaptureBuffer) + buffer->used);
    grown->capacity = static_cast<DWORD>(capacity);
    grown->writePointer = CaptureData(grown) + grown->used;
    PoolFree(device->pool, buffer);
    device->captureBuffer = buffer = grown;
  }
  std::memcpy(buffer->writePointer, bytes, length);
  buffer->writePointer += length;
  buffer->used += length;
}

DirectWrite::DirectWrite(DeviceRecord* device) : device_(device), wasSending_(device->sending) {
  FlushOutput(device);
  device->sending = 1;
}

DirectWrite::~DirectWrite() {
  FlushOutput(device_);
  device_->sending = wasSending_;
}
