#include "modeldesc/compiled_file.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "modeldesc/lexical.h"
#include "modeldesc/statement.h"
#include "pxwin/kernel.h"

namespace {

constexpr WCHAR EXTENSION[] = u"BPD";
constexpr std::size_t EXTENSION_LENGTH = 3;
constexpr std::size_t FILE_VERSION_OFFSET = offsetof(ModelHeader, fileVersion);
// Attempts at a temporary name that no other writer holds.
constexpr int TEMPORARY_ATTEMPTS = 4;

WCHAR FoldAscii(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

DWORD DwordAt(const BYTE* bytes, std::size_t offset) {
  DWORD value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The size word of a compiled model file equals the file's size, which is
// larger than the least a compiled file holds.
bool HasCompiledSize(const BYTE* bytes, std::size_t size) {
  return size > COMPILED_MODEL_MIN_SIZE && DwordAt(bytes, 0) == size;
}

// `value` into `buffer` at `at` as eight hexadecimal digits.
void AppendHex(WCHAR* buffer, std::size_t& at, DWORD value) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) buffer[at++] = static_cast<WCHAR>(DIGITS[(value >> shift) & 0xF]);
}

// A new, empty file beside `target` opened for writing and no sharing, its
// name in `temporary`; INVALID_HANDLE_VALUE when none could be made.
HANDLE CreateTemporaryBeside(const WCHAR* target, WCHAR (&temporary)[COMPILED_MODEL_NAME_SIZE + 20]) {
  static std::atomic<DWORD> counter{0};
  // The counter's address differs between processes, the counter between threads.
  const auto process = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&counter) >> 4);
  std::size_t length = std::char_traits<WCHAR>::length(target);
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    std::size_t at = length;
    std::memcpy(temporary, target, length * sizeof(WCHAR));
    temporary[at++] = u'.';
    temporary[at++] = u'~';
    AppendHex(temporary, at, process ^ GetTickCount());
    temporary[at++] = u'-';
    AppendHex(temporary, at, counter++);
    temporary[at] = 0;
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool EqualIgnoringCase(LPCWSTR a, LPCWSTR b) {
  for (; *a != 0 && FoldAscii(*a) == FoldAscii(*b); ++a, ++b) {
  }
  return FoldAscii(*a) == FoldAscii(*b);
}

bool CompiledModelFileName(LPCWSTR modelFile, WCHAR (&compiled)[COMPILED_MODEL_NAME_SIZE]) {
  // Only a dot of the file name itself starts the extension, never one of a folder.
  LPCWSTR name = FileNamePart(modelFile);
  std::size_t length = std::char_traits<WCHAR>::length(modelFile);
  std::size_t stem = length;
  for (LPCWSTR cursor = name; *cursor != 0; ++cursor) {
    if (*cursor == u'.') stem = static_cast<std::size_t>(cursor - modelFile);
  }
  if (stem + 1 + EXTENSION_LENGTH + 1 > COMPILED_MODEL_NAME_SIZE) return false;
  std::memcpy(compiled, modelFile, stem * sizeof(WCHAR));
  compiled[stem] = u'.';
  std::memcpy(compiled + stem + 1, EXTENSION, sizeof EXTENSION);
  // A model description named *.BPD would be overwritten by its own cache.
  return !EqualIgnoringCase(compiled, modelFile);
}

ModelData* CopyCompiledModel(const BYTE* bytes, std::size_t size) {
  if (!HasCompiledSize(bytes, size)) return nullptr;
  auto* model = static_cast<ModelData*>(LocalAlloc(LMEM_FIXED, size));
  if (model != nullptr) std::memcpy(model, bytes, size);
  return model;
}

ModelData* ReadCompiledModel(LPCWSTR compiledFile) {
  ModelReader* reader = OpenModelReader(compiledFile, nullptr);
  if (reader == nullptr) return nullptr;
  ModelData* model = CopyCompiledModel(reader->view, reader->remaining);
  CloseModelReader(reader);
  return model;
}

void WriteCompiledModel(LPCWSTR modelFile, const ModelData* packed) {
  WCHAR compiled[COMPILED_MODEL_NAME_SIZE];
  if (packed == nullptr || !CompiledModelFileName(modelFile, compiled)) return;
  WCHAR temporary[COMPILED_MODEL_NAME_SIZE + 20];
  HANDLE file = CreateTemporaryBeside(compiled, temporary);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD size = packed->header.totalSize;
  DWORD written = 0;
  bool ok = WriteFile(file, packed, size, &written, nullptr) && written == size;
  ok = CloseHandle(file) && ok;
  if (!ok || !MoveFileExW(temporary, compiled, MOVEFILE_REPLACE_EXISTING)) DeleteFileW(temporary);
}

Fixed ModelTextFileVersion(LPCWSTR modelFile) {
  ModelReader* reader = OpenModelReader(modelFile, nullptr);
  if (reader == nullptr) return 0;
  std::string_view text(reinterpret_cast<const char*>(reader->view), reader->remaining);
  Fixed version = 0;
  std::size_t keyword = text.find("FileVersion");
  std::size_t open = keyword == text.npos ? text.npos : text.find('"', keyword);
  std::size_t close = open == text.npos ? text.npos : text.find('"', open + 1);
  // The closing quote ends the number, so it is read inside the view.
  if (close != text.npos && ParseFixed(text.data() + open + 1, version) != PARSE_OK) version = 0;
  CloseModelReader(reader);
  return version;
}

bool IsCompiledModelFresh(LPCWSTR modelFile, LPCWSTR compiledFile) {
  Fixed textVersion = ModelTextFileVersion(modelFile);
  if (textVersion == 0) return false;
  ModelReader* reader = OpenModelReader(compiledFile, nullptr);
  if (reader == nullptr) return false;
  bool fresh = HasCompiledSize(reader->view, reader->remaining) &&
               DwordAt(reader->view, FILE_VERSION_OFFSET) == textVersion;
  CloseModelReader(reader);
  return fresh;
}
