// Installed printers and jobs for tests that drive the driver's output: a
// printer for a model description file, and a job whose bytes go to a file
// of the test state directory.
#pragma once

#include <filesystem>
#include <string>

#include "pxwin/spooler.h"

// A printer installed for `modelFile` under a name of its own, open with full
// access, removed again at the end.
class TestPrinter {
 public:
  explicit TestPrinter(const std::filesystem::path& modelFile);
  ~TestPrinter();
  TestPrinter(const TestPrinter&) = delete;
  TestPrinter& operator=(const TestPrinter&) = delete;

  HANDLE Handle() const { return handle_; }
  const std::u16string& Name() const { return name_; }

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

// A job started on a printer; Finish ends it and answers its bytes. A job not
// finished is cancelled.
class TestJob {
 public:
  explicit TestJob(HANDLE printer);
  ~TestJob();
  TestJob(const TestJob&) = delete;
  TestJob& operator=(const TestJob&) = delete;

  std::string Finish();
  // The spooler's id of the job (0 when it could not be started).
  DWORD Id() const { return id_; }

 private:
  HANDLE printer_;
  std::filesystem::path output_;
  DWORD id_ = 0;
  bool open_ = false;
};
