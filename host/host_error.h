// What goes wrong when the host drives the driver: a failed platform or
// driver call, with the thread's last error.
#pragma once

#include <stdexcept>
#include <string>

#include "pxwin/types.h"

class HostError : public std::runtime_error {
 public:
  // `what` says what failed; the message adds what the error code means.
  HostError(const std::string& what, DWORD error);
  DWORD error;
};

// A short description of a Windows error code for the messages of the host
// and the command line; "error N" for a code without one.
std::string DescribeError(DWORD error);
