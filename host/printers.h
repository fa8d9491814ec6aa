// The printers the host enables devices for: an installed one opened by name,
// or a temporary one installed for a model description file and removed
// again.
#pragma once

#include <string>
#include <vector>

#include "pxwin/devmode.h"
#include "pxwin/types.h"

// An open printer handle, closed at the end of its life.
class OpenedPrinter {
 public:
  // Throws HostError when there is no such printer.
  explicit OpenedPrinter(const std::u16string& name);
  ~OpenedPrinter();
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;

  HANDLE Handle() const { return handle_; }
  const std::u16string& Name() const { return name_; }
  // The printer's stored default settings record (dmSize + dmDriverExtra
  // bytes); empty when it has none.
  std::vector<BYTE> DefaultSettings() const;
  // The path of the printer's model description file.
  std::u16string ModelFile() const;

 private:
  std::u16string name_;
  HANDLE handle_ = nullptr;
};

// A printer installed for a model description file under a name no other
// printer has, with the model's default settings, and removed with its
// printer data when it goes.
class TemporaryPrinter {
 public:
  // Throws HostError when the model cannot be installed.
  explicit TemporaryPrinter(const std::u16string& modelFile);
  ~TemporaryPrinter();
  TemporaryPrinter(const TemporaryPrinter&) = delete;
  TemporaryPrinter& operator=(const TemporaryPrinter&) = delete;

  const std::u16string& Name() const { return name_; }

 private:
  std::u16string name_;
};
