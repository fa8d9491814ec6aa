// The user-interface library loaded by name, as the spooler loads it, for
// tests that call its exports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxwin/module.h"
#include "pxwin/winddiui.h"

class LoadedUiLibrary {
 public:
  LoadedUiLibrary();
  ~LoadedUiLibrary();
  LoadedUiLibrary(const LoadedUiLibrary&) = delete;
  LoadedUiLibrary& operator=(const LoadedUiLibrary&) = delete;

  HMODULE Module() const { return module_; }
  // Another export of the library by name; a missing one fails the test.
  template <class Function>
  Function Export(const char* name) const {
    FARPROC address = module_ == nullptr ? nullptr : GetProcAddress(module_, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function>(address);
  }
  // DrvDeviceCapabilities with no buffer.
  DWORD Count(HANDLE printer, WORD index, DEVMODEW* settings = nullptr) const;
  // Every entry of a list capability as `width`-byte items: the answer with a
  // buffer of exactly the counted entries, checked to be the counted number
  // and to leave the bytes after the last entry alone.
  std::vector<std::vector<BYTE>> Entries(HANDLE printer, WORD index, std::size_t width,
                                         DEVMODEW* settings = nullptr) const;

 private:
  HMODULE module_ = nullptr;
  PFN_DrvDeviceCapabilities capabilities_ = nullptr;
};

// Entries as numbers, names or [x, y] pairs.
std::vector<long> Codes16(const std::vector<std::vector<BYTE>>& entries);
std::vector<std::u16string> Names(const std::vector<std::vector<BYTE>>& entries);
std::vector<std::pair<long, long>> Pairs(const std::vector<std::vector<BYTE>>& entries);
