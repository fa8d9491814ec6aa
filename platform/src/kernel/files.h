// The file object behind a file handle (CreateFileW).
#pragma once

#include <memory>
#include <string>

#include "kernel/file_sharing.h"
#include "kernel/handles.h"

struct FileObject : KernelObject {
  FileObject(int fd, const FileIdentity& identity, const FileOpenMode& mode, std::string path);
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd;
  FileIdentity identity;
  FileOpenMode mode;
  std::string path;  // host path, for error codes
};

// The file object of a handle; none with ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> LookupFile(HANDLE handle);
