// Operations on files by name: attributes, delete, copy, move, folders.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "kernel/file_errors.h"
#include "kernel/file_security.h"
#include "kernel/file_sharing.h"
#include "kernel/paths.h"
#include "pxwin/kernel.h"

namespace {

// Whether the file at `path` may be removed, renamed or replaced: no open of
// it in this process withholds delete sharing. Sets ERROR_SHARING_VIOLATION
// otherwise.
bool MayRemove(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || FileOpensShareDelete({info.st_dev, info.st_ino})) return true;
  SetLastError(ERROR_SHARING_VIOLATION);
  return false;
}

// Whether `path` is an existing folder.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes every byte; FALSE with errno set when the file takes no more.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the bytes, permissions and last write time of `from` into the new
// file `temporary`; FALSE with the last error set.
bool CopyContents(const std::string& from, const std::string& temporary) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetLastErrorFromErrno(from);
    return false;
  }
  struct stat info {};
  if (fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
  if (out < 0) {
    SetLastErrorFromErrno(temporary);
    ::close(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(ERROR_READ_FAULT);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) {
      SetLastError(errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
      ok = false;
      break;
    }
  }
  // Windows keeps the source's last write time on the copy.
  const timespec times[2] = {info.st_atim, info.st_mtim};
  if (ok && futimens(out, times) != 0) {
    SetLastErrorFromErrno(temporary);
    ok = false;
  }
  ::close(in);
  if (::close(out) != 0 && ok) {
    SetLastError(ERROR_WRITE_FAULT);
    ok = false;
  }
  return ok;
}

// A name for a temporary file beside `path`.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".pxtmp" + std::to_string(getpid()) + "." + std::to_string(counter++);
}

// Puts `from` in the place of `to`; without `replace`, an existing `to` is
// kept and the call fails with `existsError`.
bool Rename(const std::string& from, const std::string& to, bool replace, DWORD existsError) {
  int result = replace ? ::rename(from.c_str(), to.c_str())
                       : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (result == 0) return true;
  if (errno == EEXIST) {
    SetLastError(existsError);
  } else if (errno == EISDIR || errno == ENOTEMPTY) {
    SetLastError(ERROR_ACCESS_DENIED);  // a folder is never replaced
  } else {
    SetLastErrorFromErrno(errno == ENOENT && access(from.c_str(), F_OK) == 0 ? to : from);
  }
  return false;
}

// Makes a rename into the folder of `path` durable.
void SyncFolderOf(const std::string& path) {
  int fd = ::open(HostFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

}  // namespace

PXWINAPI DWORD GetFileAttributesW(LPCWSTR name) {
  std::optional<std::string> path = HostPathFromWindows(name);
  if (!path) return INVALID_FILE_ATTRIBUTES;
  struct stat info {};
  if (stat(path->c_str(), &info) != 0) {
    SetLastErrorFromErrno(*path);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

PXWINAPI BOOL DeleteFileW(LPCWSTR name) {
  std::optional<std::string> path = HostPathFromWindows(name);
  if (!path) return FALSE;
  if (IsFolder(*path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!MayRemove(*path) || !MayAccessFile(*path, FILE_RIGHT_DELETE)) return FALSE;
  if (GetFileAttributesW(name) == FILE_ATTRIBUTE_READONLY) {
    SetLastError(ERROR_ACCESS_DENIED);  // Windows keeps read-only files from deletion
    return FALSE;
  }
  if (::unlink(path->c_str()) != 0) {
    SetLastErrorFromErrno(*path);
    return FALSE;
  }
  ForgetFileSecurity(*path);
  return TRUE;
}

PXWINAPI BOOL CreateDirectoryW(LPCWSTR name, SECURITY_ATTRIBUTES*) {
  std::optional<std::string> path = HostPathFromWindows(name);
  if (!path) return FALSE;
  if (::mkdir(path->c_str(), 0777) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno, *path));
    return FALSE;
  }
  return TRUE;
}

PXWINAPI BOOL RemoveDirectoryW(LPCWSTR name) {
  std::optional<std::string> path = HostPathFromWindows(name);
  if (!path) return FALSE;
  if (::rmdir(path->c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno, *path));
    return FALSE;
  }
  return TRUE;
}

PXWINAPI BOOL CopyFileW(LPCWSTR fromName, LPCWSTR toName, BOOL failIfExists) {
  std::optional<std::string> from = HostPathFromWindows(fromName);
  if (!from) return FALSE;
  std::optional<std::string> to = HostPathFromWindows(toName);
  if (!to) return FALSE;
  if (IsFolder(*to)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!failIfExists && !MayRemove(*to)) return FALSE;
  // The copy is made beside the target and put in place in one step, so the
  // target is never seen half written.
  std::string temporary = TemporaryBeside(*to);
  if (!CopyContents(*from, temporary) || !Rename(temporary, *to, !failIfExists, ERROR_FILE_EXISTS)) {
    DWORD error = GetLastError();
    ::unlink(temporary.c_str());
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

PXWINAPI BOOL MoveFileExW(LPCWSTR fromName, LPCWSTR toName, DWORD flags) {
  if ((flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) != 0 ||
      toName == nullptr) {
    // Deferred moves and deletes at reboot have no meaning here.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::string> from = HostPathFromWindows(fromName);
  if (!from) return FALSE;
  std::optional<std::string> to = HostPathFromWindows(toName);
  if (!to) return FALSE;
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  if (!MayRemove(*from) || (replace && !MayRemove(*to))) return FALSE;
  bool moved = Rename(*from, *to, replace, ERROR_ALREADY_EXISTS);
  if (!moved && GetLastError() == ERROR_NOT_SAME_DEVICE && (flags & MOVEFILE_COPY_ALLOWED) != 0) {
    moved = CopyFileW(fromName, toName, !replace) && DeleteFileW(fromName);
  }
  if (moved && (flags & MOVEFILE_WRITE_THROUGH) != 0) SyncFolderOf(*to);
  return moved ? TRUE : FALSE;
}
