#include "host/host_error.h"

#include "pxwin/errors.h"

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
    default:
      return "error " + std::to_string(error);
  }
}
