/*
 * Translates host errno values into the Windows last-error codes that the file functions report,
 * with ERROR_GEN_FAILURE for a value that has no case here.
 */
#include "kernel/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "kernel/paths.h"
#include "pxwin/kernel.h"

namespace {

// Whether the folder that would hold `path` exists.
bool ParentIsFolder(const std::string& path) {
  struct stat info {};
  return stat(HostFolderOf(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DWORD ErrorFromErrno(int error, const std::string& path) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      // ENOENT alone does not say which part of the path is missing, so the folder is looked up
      // now: for /a/b/c the answer is ERROR_FILE_NOT_FOUND only while /a/b exists.
      return ParentIsFolder(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case ELOOP:
      return ERROR_CANT_RESOLVE_FILENAME;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

void SetLastErrorFromErrno(const std::string& path) {
  // Read before anything else, since later calls, such as the stat in ParentIsFolder, may
  // overwrite errno.
  int error = errno;
  SetLastError(ErrorFromErrno(error, path));
}
