// File handles: CreateFileW and the calls on an open file.
#include "kernel/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "kernel/file_errors.h"
#include "kernel/file_security.h"
#include "kernel/file_time.h"
#include "kernel/paths.h"
#include "pxwin/kernel.h"

namespace {

// The accesses a CreateFileW access mask asks for.
FileOpenMode ModeOf(DWORD access, DWORD share) {
  // GENERIC_ALL counts towards all three accesses. A mask of GENERIC_READ | DELETE gives read and
  // delete but no write, and a mask with none of the tested bits leaves all three false, which
  // OpenFlags answers with O_PATH.
  return {(access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0,
          (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0,
          (access & (DELETE | GENERIC_ALL)) != 0, share};
}

// The host open flags for the accesses.
int OpenFlags(const FileOpenMode& mode) {
  // Both accesses are tested first because O_RDONLY, O_WRONLY and O_RDWR are separate values, not
  // bits to be combined.
  if (mode.read && mode.write) return O_RDWR;
  if (mode.write) return O_WRONLY;
  if (mode.read) return O_RDONLY;
  return O_PATH;  // attributes and times only
}

// Opens the host file as the disposition asks, without truncating yet.
// `existed` tells whether the file was there before.
int OpenForDisposition(const std::string& path, int flags, DWORD disposition, bool& existed) {
  // Keeps the descriptor from passing into programs this process starts with exec.
  flags |= O_CLOEXEC;
  const bool mayCreate = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  const bool mayOpen = disposition != CREATE_NEW;
  // The file may come and go between the tries; a few rounds settle it.
  for (int round = 0; round < 8; ++round) {
    if (mayCreate) {
      // O_EXCL makes the host decide in one step who creates the file: success means this call
      // made it, EEXIST means it was there. That is how `existed` can be told without a race.
      int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
      // For CREATE_NEW an EEXIST is the final answer; the other creating dispositions go on to a
      // plain open.
      if (fd >= 0 || errno != EEXIST || !mayOpen) {
        existed = fd < 0;
        return fd;
      }
    }
    int fd = ::open(path.c_str(), flags);
    // ENOENT here means the file vanished after the EEXIST above, so a creating disposition goes
    // round again. For OPEN_ALWAYS the next round then creates it.
    if (fd >= 0 || errno != ENOENT || !mayCreate) {
      existed = true;
      return fd;
    }
  }
  // errno still holds the ENOENT of the last open, which CreateFileW turns into the last error.
  return -1;
}

}  // namespace

// Takes over both the descriptor and the entry AddFileOpen made for this identity and mode. That
// entry must exist beforehand, since the destructor removes it.
FileObject::FileObject(int fd, const FileIdentity& identity, const FileOpenMode& mode, std::string path)
    : fd(fd), identity(identity), mode(mode), path(std::move(path)) {}

FileObject::~FileObject() {
  // The entry goes while the descriptor still holds the inode, so the device and inode numbers
  // cannot yet belong to a new file.
  RemoveFileOpen(identity, mode);
  ::close(fd);
}

std::shared_ptr<FileObject> LookupFile(HANDLE handle) { return LookupHandle<FileObject>(handle); }

PXWINAPI HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, SECURITY_ATTRIBUTES*,
                            DWORD disposition, DWORD, HANDLE) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  FileOpenMode mode = ModeOf(access, share);
  if (disposition == TRUNCATE_EXISTING && !mode.write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::optional<std::string> path = HostPathFromWindows(name);
  if (!path) return INVALID_HANDLE_VALUE;
  const DWORD rights = (mode.read ? FILE_RIGHT_READ : 0) | (mode.write ? FILE_RIGHT_WRITE : 0) |
                       (mode.remove ? FILE_RIGHT_DELETE : 0);
  if (!MayAccessFile(*path, rights)) return INVALID_HANDLE_VALUE;
  // Creating needs a descriptor that can write the new file into being.
  int flags = OpenFlags(mode);
  if (flags == O_PATH && disposition != OPEN_EXISTING) flags = O_RDONLY;
  bool existed = false;
  int fd = OpenForDisposition(*path, flags, disposition, existed);
  if (fd < 0) {
    SetLastErrorFromErrno(*path);
    return INVALID_HANDLE_VALUE;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // Folders are not opened as files.
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  FileIdentity identity{info.st_dev, info.st_ino};
  if (!AddFileOpen(identity, mode)) {
    ::close(fd);
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  auto file = std::make_shared<FileObject>(fd, identity, mode, *path);
  const bool truncate = existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  if (truncate && ftruncate(fd, 0) != 0) {
    SetLastErrorFromErrno(*path);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = RegisterHandle(std::move(file));
  // Windows reports an existing file that CREATE_ALWAYS or OPEN_ALWAYS opened.
  const bool alwaysOnExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(alwaysOnExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// The size is split over two results: 5 GiB is 0x140000000, which gives 1 in `sizeHigh` and
// returns 0x40000000.
PXWINAPI DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (file == nullptr) return INVALID_FILE_SIZE;
  struct stat info {};
  if (fstat(file->fd, &info) != 0) {
    SetLastErrorFromErrno(file->path);
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
  // A size whose low part looks like the failure value is told apart by NO_ERROR.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

PXWINAPI BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, void* overlapped) {
  // Cleared before any check, so the early failures report zero bytes.
  if (read != nullptr) *read = 0;
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (file == nullptr) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && toRead != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file->mode.read) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  while (done < toRead) {
    // The host may deliver less than asked, so the loop goes on until the request is filled or the
    // file ends. With 60 bytes left and 100 asked, one read gives 60, the next 0, and the call
    // succeeds with 60.
    ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Bytes that arrived before the fault are still counted, as the file position has moved past
      // them.
      if (read != nullptr) *read = done;
      SetLastError(ERROR_READ_FAULT);
      return FALSE;
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

PXWINAPI BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* overlapped) {
  if (written != nullptr) *written = 0;
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (file == nullptr) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && toWrite != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file->mode.write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as a failure too; otherwise the loop could spin without progress.
    if (n <= 0) {
      if (written != nullptr) *written = done;
      // errno is consulted only for a negative result, since a write that returns 0 does not set
      // it.
      SetLastError(n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ? ERROR_DISK_FULL
                                                                                  : ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

// Works out the absolute target from a base and a signed move, and seeks only once the target has
// passed the checks, so a refused call leaves the position alone. With a high part of -1 and a low
// part of 0xFFFFFFF6 the move is -10.
PXWINAPI DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (file == nullptr) return INVALID_SET_FILE_POINTER;
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is a signed 32-bit number; with one, the
  // two make a signed 64-bit number.
  std::int64_t move = distanceHigh == nullptr
                          ? distance
                          : static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                      static_cast<DWORD>(distance));
  // Stays 0 for FILE_BEGIN; the other two methods replace it, with -1 marking a failed query.
  std::int64_t base = 0;
  if (method == FILE_CURRENT) base = ::lseek(file->fd, 0, SEEK_CUR);
  if (method == FILE_END) {
    struct stat info {};
    base = fstat(file->fd, &info) == 0 ? info.st_size : -1;
  }
  if (base < 0) {
    SetLastErrorFromErrno(file->path);
    return INVALID_SET_FILE_POINTER;
  }
  // The upper bound is tested by subtraction, so that the sum is not formed when it would pass
  // INT64_MAX.
  if ((move < 0 && base < -move) || (move > 0 && base > INT64_MAX - move)) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  std::int64_t target = base + move;
  // The limit is 0xFFFFFFFE because 0xFFFFFFFF is INVALID_SET_FILE_POINTER.
  if (distanceHigh == nullptr && target > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);  // the new position would not fit the answer
    return INVALID_SET_FILE_POINTER;
  }
  // A target past the end is accepted and does not grow the file by itself; a later write or
  // SetEndOfFile does.
  if (::lseek(file->fd, target, SEEK_SET) < 0) {
    SetLastErrorFromErrno(file->path);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target);
}

// Cuts or extends the file to the current position, usually one set by SetFilePointer. Extended
// space reads as zeros.
PXWINAPI BOOL SetEndOfFile(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (file == nullptr) return FALSE;
  if (!file->mode.write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t position = ::lseek(file->fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd, position) != 0) {
    SetLastErrorFromErrno(file->path);
    return FALSE;
  }
  return TRUE;
}

PXWINAPI BOOL FlushFileBuffers(HANDLE handle) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (file == nullptr) return FALSE;
  if (!file->mode.write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Returns only after the host reports the file's data and metadata as written to the device.
  if (fsync(file->fd) != 0) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

PXWINAPI BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  std::shared_ptr<FileObject> file = LookupFile(handle);
  if (file == nullptr) return FALSE;
  struct statx info {};
  // AT_EMPTY_PATH asks about the descriptor itself, so the answer survives a rename and needs
  // neither read nor write access.
  if (statx(file->fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    SetLastErrorFromErrno(file->path);
    return FALSE;
  }
  // File systems without a birth time give the last change instead.
  const statx_timestamp& born = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime : info.stx_ctime;
  if (creation != nullptr) *creation = FileTimeFromUnix(born.tv_sec, born.tv_nsec);
  if (lastAccess != nullptr) *lastAccess = FileTimeFromUnix(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
  if (lastWrite != nullptr) *lastWrite = FileTimeFromUnix(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  return TRUE;
}
