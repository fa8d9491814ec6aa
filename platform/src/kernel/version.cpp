// File version information, read from the version resource of a module file.
#include "pxwin/version.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "kernel/ascii_case.h"
#include "kernel/modules.h"
#include "kernel/utf.h"
#include "pxwin/module.h"

namespace {

// A node of the version block: a length, a value length, a type, a key,
// then the value and the children, each on a 4-byte boundary from the block's
// start.
struct Node {
  std::size_t start;
  std::size_t end;  // past its last byte
  std::u16string_view key;
  std::size_t value;
  std::size_t valueBytes;
  std::size_t children;
};

std::size_t Aligned(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

WORD WordAt(const BYTE* block, std::size_t offset) {
  WORD value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// The node at `start`, lying wholly within [start, limit); none when damaged.
std::optional<Node> ReadNode(const BYTE* block, std::size_t start, std::size_t limit) {
  if (start + 6 > limit) return std::nullopt;
  const std::size_t length = WordAt(block, start);
  const std::size_t valueLength = WordAt(block, start + 2);
  const bool text = WordAt(block, start + 4) == 1;
  if (length < 6 || length > limit - start) return std::nullopt;
  const std::size_t end = start + length;
  const auto* key = reinterpret_cast<const char16_t*>(block + start + 6);
  std::size_t keyLength = 0;
  while (true) {
    const std::size_t at = start + 6 + keyLength * 2;
    if (at + 2 > end) return std::nullopt;
    if (WordAt(block, at) == 0) break;
    ++keyLength;
  }
  Node node{start, end, std::u16string_view(key, keyLength), 0, 0, 0};
  node.value = Aligned(start + 6 + (keyLength + 1) * 2);
  node.valueBytes = text ? valueLength * 2 : valueLength;
  if (node.value > end || node.valueBytes > end - node.value) return std::nullopt;
  node.children = Aligned(node.value + node.valueBytes);
  return node;
}

// The child of `parent` with the key `key` (ignoring case); none when absent.
std::optional<Node> Child(const BYTE* block, const Node& parent, std::u16string_view key) {
  for (std::size_t at = parent.children; at < parent.end;) {
    std::optional<Node> child = ReadNode(block, at, parent.end);
    if (!child) return std::nullopt;
    if (SameIgnoringCase(child->key, key)) return child;
    at = Aligned(child->end);
  }
  return std::nullopt;
}

std::optional<std::vector<BYTE>> VersionResource(LPCWSTR file) {
  return ModuleFileResource(file, RT_VERSION_ID, 1);
}

}  // namespace

PXWINAPI DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (handle != nullptr) *handle = 0;
  std::optional<std::vector<BYTE>> bytes = VersionResource(file);
  return bytes ? static_cast<DWORD>(bytes->size()) : 0;
}

PXWINAPI BOOL GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, LPVOID data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::vector<BYTE>> bytes = VersionResource(file);
  if (!bytes) return FALSE;
  std::memcpy(data, bytes->data(), std::min<std::size_t>(size, bytes->size()));
  return TRUE;
}

PXWINAPI BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (block == nullptr || subBlock == nullptr || buffer == nullptr || length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const BYTE*>(block);
  // The root's own length bounds every read.
  std::optional<Node> node = ReadNode(bytes, 0, WordAt(bytes, 0));
  std::u16string_view path(subBlock, WideLength(subBlock));
  while (node && !path.empty()) {
    const std::size_t skip = path.find_first_not_of(u'\\');
    if (skip == std::u16string_view::npos) break;
    path.remove_prefix(skip);
    const std::size_t next = std::min(path.find(u'\\'), path.size());
    node = Child(bytes, *node, path.substr(0, next));
    path.remove_prefix(next);
  }
  if (!node) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<BYTE*>(bytes + node->value);
  const bool text = WordAt(bytes, node->start + 4) == 1;
  *length = static_cast<UINT>(text ? node->valueBytes / 2 : node->valueBytes);
  return TRUE;
}
