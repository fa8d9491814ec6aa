// Read-only mappings of files. A view is a private read-only copy of the file's
// bytes taken when it is mapped: it outlives the file and mapping handles, and
// a writer that later shortens the file cannot pull pages from under a reader
// (which, with a shared mapping, would kill the process).
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "kernel/files.h"
#include "pxwin/kernel.h"

namespace {

constexpr std::uint64_t ALLOCATION_GRANULARITY = 0x10000;

struct MappingObject : KernelObject {
  std::shared_ptr<FileObject> file;  // keeps the file open, as the system's section does
  std::uint64_t size = 0;
};

std::mutex g_viewsMutex;
std::map<const void*, std::size_t> g_views;  // view address -> mapped length

// A 64-bit number from its two halves.
std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

// Copies `length` bytes at `offset` of the file into fresh read-only pages.
void* SnapshotView(int fd, std::uint64_t offset, std::size_t length) {
  void* view = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (view == MAP_FAILED) return nullptr;
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = pread(fd, static_cast<char*>(view) + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a file shortened since the mapping was made reads as zeros
    done += static_cast<std::size_t>(n);
  }
  mprotect(view, length, PROT_READ);
  return view;
}

}  // namespace

PXWINAPI HANDLE CreateFileMappingW(HANDLE fileHandle, SECURITY_ATTRIBUTES*, DWORD protect, DWORD sizeHigh,
                                   DWORD sizeLow, LPCWSTR name) {
  if (protect != PAGE_READONLY || name != nullptr) {
    // Only unnamed read-only mappings of files are offered.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<FileObject> file = LookupFile(fileHandle);
  if (file == nullptr) return nullptr;
  if (!file->mode.read) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat info {};
  if (fstat(file->fd, &info) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const auto fileSize = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t wanted = Join(sizeHigh, sizeLow);
  if (wanted == 0 && fileSize == 0) {
    SetLastError(ERROR_FILE_INVALID);  // an empty file has nothing to map
    return nullptr;
  }
  if (wanted > fileSize) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // a read-only mapping cannot grow the file
    return nullptr;
  }
  auto mapping = std::make_shared<MappingObject>();
  mapping->file = std::move(file);
  mapping->size = wanted == 0 ? fileSize : wanted;
  return RegisterHandle(std::move(mapping));
}

PXWINAPI LPVOID MapViewOfFile(HANDLE mappingHandle, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                              SIZE_T bytes) {
  std::shared_ptr<MappingObject> mapping = LookupHandle<MappingObject>(mappingHandle);
  if (mapping == nullptr) return nullptr;
  if ((access & ~FILE_MAP_READ) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::uint64_t offset = Join(offsetHigh, offsetLow);
  if (offset % ALLOCATION_GRANULARITY != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  if (offset >= mapping->size || bytes > mapping->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const std::size_t length = bytes == 0 ? static_cast<std::size_t>(mapping->size - offset) : bytes;
  void* view = SnapshotView(mapping->file->fd, offset, length);
  if (view == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard lock(g_viewsMutex);
  g_views.emplace(view, length);
  return view;
}

PXWINAPI BOOL UnmapViewOfFile(LPCVOID view) {
  std::size_t length = 0;
  {
    std::lock_guard lock(g_viewsMutex);
    auto found = g_views.find(view);
    if (found == g_views.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    length = found->second;
    g_views.erase(found);
  }
  munmap(const_cast<void*>(view), length);
  return TRUE;
}
