/*
 * Turns Windows error codes into short phrases and builds the exception's text from them. The raw
 * code stays in the exception beside the text, so a caller can print the message and still branch
 * on the number.
 */
#include "host/host_error.h"

#include "pxwin/errors.h"

// With "cannot load the graphics library" and ERROR_MOD_NOT_FOUND the message is "cannot load the
// graphics library: library not found".
HostError::HostError(const std::string& what, DWORD code)
    : std::runtime_error(what + ": " + DescribeError(code)), error(code) {}

std::string DescribeError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "file not found";
    case ERROR_PATH_NOT_FOUND:
      return "folder not found";
    case ERROR_ACCESS_DENIED:
      return "access denied";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "not enough memory";
    // The phrase is narrower than the code's general meaning, as with the state database codes
    // further down: it names the object this host connects with the code, whichever call failed.
    case ERROR_INVALID_DATA:
      return "the model description cannot be read";
    case ERROR_INVALID_PARAMETER:
      return "invalid parameter";
    case ERROR_MOD_NOT_FOUND:
      return "library not found";
    case ERROR_PROC_NOT_FOUND:
      return "the library lacks an entry point";
    case ERROR_BAD_EXE_FORMAT:
      return "not a loadable library";
    case ERROR_BAD_DRIVER_LEVEL:
      return "the driver does not support this engine version";
    case ERROR_INVALID_PRINTER_NAME:
      return "no such printer";
    case ERROR_PRINTER_ALREADY_EXISTS:
      return "a printer of that name is installed already";
    case ERROR_UNKNOWN_PRINTER_DRIVER:
      return "the printer's driver is not installed";
    case ERROR_UNKNOWN_PRINTPROCESSOR:
      return "that print processor is not installed";
    case ERROR_DISK_FULL:
      return "the disk is full";
    case ERROR_BUSY:
      return "the state database is busy (another process holds it)";
    case ERROR_FILE_CORRUPT:
      return "the state database is damaged or from a newer version";
    case ERROR_PRINTER_DELETED:
      return "the printer was removed meanwhile";
    // Codes of failing file and state database calls.
    case ERROR_WRITE_FAULT:
      return "the output could not be written";
    case ERROR_WRITE_PROTECT:
      return "read-only file system";
    case ERROR_DIRECTORY:
      return "it is a folder, not a file";
    case ERROR_FILE_EXISTS:
      return "the file exists already";
    case ERROR_DIR_NOT_EMPTY:
      return "the folder is not empty";
    case ERROR_FILENAME_EXCED_RANGE:
      return "the name is too long";
    case ERROR_INVALID_NAME:
      return "not a valid file name";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "too many open files";
    case ERROR_NOT_SAME_DEVICE:
      return "not on the same file system";
    case ERROR_SHARING_VIOLATION:
      return "the file is in use";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "too many symbolic links";
    case ERROR_INVALID_HANDLE:
      return "invalid handle";
    case ERROR_OPEN_FAILED:
      return "the state database cannot be opened";
    // Two codes share this phrase, so the text alone does not tell them apart; HostError's `error`
    // does.
    case ERROR_GEN_FAILURE:
    case ERROR_INTERNAL_ERROR:
      return "an unexpected system failure";
    default:
      // The number is kept so that an unlisted code can still be looked up: 9999 reads "error
      // 9999".
      return "error " + std::to_string(error);
  }
}
