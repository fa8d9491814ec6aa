#include "kernel/output_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "kernel/file_errors.h"
#include "pxwin/kernel.h"

namespace {

constexpr char TEMPORARY_MARK[] = ".pxdrv-tmp-";
constexpr int MAX_LINKS = 40;  // as the kernel's own limit on a path's links

std::atomic<unsigned> g_serial{0};

// How many bytes for a temporary are gathered before they are written.
constexpr size_t GATHERED_WRITE = size_t{1} << 20;

// Writes all of the bytes to the file descriptor.
DWORD WriteAll(const OutputFile& file, const BYTE* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(file.fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? ErrorFromErrno(errno, file.path) : ERROR_WRITE_FAULT;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return ERROR_SUCCESS;
}

DWORD WritePending(OutputFile& file) {
  const DWORD error = WriteAll(file, file.pending.data(), file.pending.size());
  file.pending.clear();
  return error;
}

// `path` with its symbolic links followed, also a last one that names no file
// yet (writing creates its target); ELOOP past MAX_LINKS.
int ResolveLinks(std::filesystem::path path, std::string& resolved) {
  std::error_code error;
  for (int links = 0; links < MAX_LINKS; ++links) {
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
      resolved = path.string();
      return 0;
    }
    std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) return error.value();
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return ELOOP;
}

}  // namespace

bool ProcessEnded(int pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

DWORD OpenOutputFile(const std::string& path, OutputFile& file) {
  file = OutputFile{};
  if (int error = ResolveLinks(path, file.path); error != 0) return ErrorFromErrno(error, path);
  struct stat info {};
  const bool exists = ::stat(file.path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return ERROR_DIRECTORY;
  if (exists && !S_ISREG(info.st_mode)) {
    file.fd = ::open(file.path.c_str(), O_WRONLY | O_CLOEXEC);
    return file.fd >= 0 ? ERROR_SUCCESS : ErrorFromErrno(errno, file.path);
  }
  const std::filesystem::path target(file.path);
  const std::string stem = target.filename().string() + TEMPORARY_MARK;
  RemoveLeftovers(target.parent_path().empty() ? "." : target.parent_path().string(), stem);
  file.temporary =
      (target.parent_path() / (stem + std::to_string(::getpid()) + "-" + std::to_string(++g_serial))).string();
  file.fd = ::open(file.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file.fd >= 0) return ERROR_SUCCESS;
  const DWORD error = ErrorFromErrno(errno, file.path);
  file.temporary.clear();
  return error;
}

DWORD WriteOutputFile(OutputFile& file, const BYTE* bytes, size_t size) {
  if (file.temporary.empty()) return WriteAll(file, bytes, size);
  if (file.pending.size() + size > GATHERED_WRITE) {
    if (const DWORD error = WritePending(file); error != ERROR_SUCCESS) return error;
    if (size >= GATHERED_WRITE) return WriteAll(file, bytes, size);
  }
  if (file.pending.capacity() == 0) file.pending.reserve(GATHERED_WRITE);
  file.pending.insert(file.pending.end(), bytes, bytes + size);
  return ERROR_SUCCESS;
}

DWORD CommitOutputFile(OutputFile& file) {
  if (const DWORD error = WritePending(file); error != ERROR_SUCCESS) {
    DiscardOutputFile(file);
    return error;
  }
  // A pipe or terminal cannot be synchronised; its bytes are the reader's once written.
  bool done = file.temporary.empty() || ::fsync(file.fd) == 0;
  done = ::close(file.fd) == 0 && done;
  file.fd = -1;
  if (done && (file.temporary.empty() || ::rename(file.temporary.c_str(), file.path.c_str()) == 0)) {
    file.temporary.clear();
    return ERROR_SUCCESS;
  }
  const DWORD error = ErrorFromErrno(errno, file.path);
  DiscardOutputFile(file);
  return error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error;
}

void DiscardOutputFile(OutputFile& file) noexcept {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  file.temporary.clear();
  file.pending = std::vector<BYTE>();
}

void RemoveLeftovers(const std::string& folder, const std::string& prefix) noexcept {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    pid_t pid = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [rest, parsed] = std::from_chars(first, last, pid);
    if (parsed != std::errc() || pid <= 0 || rest == last || *rest != '-' || !ProcessEnded(pid)) continue;
    std::error_code ignored;  // another run may be removing it at the same time
    std::filesystem::remove_all(it->path(), ignored);
  }
}

PXWINAPI BOOL PxWriteOutputFile(const char* path, const void* bytes, SIZE_T size) {
  OutputFile file;
  const bool valid = path != nullptr && (bytes != nullptr || size == 0);
  DWORD error = valid ? OpenOutputFile(path, file) : ERROR_INVALID_PARAMETER;
  if (error == ERROR_SUCCESS) error = WriteAll(file, static_cast<const BYTE*>(bytes), size);
  if (error == ERROR_SUCCESS) error = CommitOutputFile(file);
  DiscardOutputFile(file);
  if (error == ERROR_SUCCESS) return TRUE;
  SetLastError(error);
  return FALSE;
}

PXWINAPI void PxRemoveLeftovers(const char* folder, const char* prefix) {
  if (folder != nullptr && prefix != nullptr) RemoveLeftovers(folder, prefix);
}
