#include "modeldesc/reader.h"

#include "pxwin/errors.h"
#include "pxwin/kernel.h"

namespace {
// Closes a handle without disturbing the last error of the failure being reported.
void CloseKeepingError(HANDLE handle) {
  DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(error);
}

// The read-only view of the whole file and its size, or null.
const BYTE* MapWholeFile(LPCWSTR fileName, DWORD& size) {
  HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    CloseKeepingError(file);
    return nullptr;
  }
  // The byte count of the reader is 32 bits; an empty file has nothing to map.
  if (high != 0 || size == 0) {
    SetLastError(ERROR_BAD_FORMAT);
    CloseKeepingError(file);
    return nullptr;
  }
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (mapping == nullptr) {
    CloseKeepingError(file);
    return nullptr;
  }
  const BYTE* view = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  CloseKeepingError(mapping);
  CloseKeepingError(file);
  return view;
}
}  // namespace

ModelReader* OpenModelReader(LPCWSTR fileName, std::uint16_t* checksum) {
  DWORD size = 0;
  const BYTE* view = MapWholeFile(fileName, size);
  if (view == nullptr) return nullptr;
  auto* reader = static_cast<ModelReader*>(LocalAlloc(LPTR, sizeof(ModelReader)));
  if (reader == nullptr) {
    DWORD error = GetLastError();
    UnmapViewOfFile(view);
    SetLastError(error);
    return nullptr;
  }
  *reader = ModelReader{view, view, size, checksum, 0, 0, false};
  if (checksum != nullptr) *checksum = 0;
  return reader;
}

void CloseModelReader(ModelReader* reader) {
  if (reader == nullptr) return;
  UnmapViewOfFile(reader->view);
  LocalFree(reader);
}

ParseStatus ReadModelByte(ModelReader& reader, BYTE& byte) {
  if (reader.remaining == 0) return PARSE_END_OF_FILE;
  byte = *reader.cursor++;
  --reader.remaining;
  if (reader.checksum != nullptr) *reader.checksum = UpdateModelChecksum(*reader.checksum, byte);
  if (byte == '\r' || (byte == '\n' && reader.previous != '\r')) ++reader.lineEnds;
  reader.previous = byte;
  return PARSE_OK;
}
