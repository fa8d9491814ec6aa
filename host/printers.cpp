#include "host/printers.h"

#include <atomic>
#include <random>

#include "host/host_error.h"
#include "pxwin/spooler.h"

namespace {

// Runs a spooler Get call of the size-query kind into a buffer of the size it
// asks for.
template <class Call>
std::vector<BYTE> Fetch(const char* what, Call call) {
  DWORD needed = 0;
  std::vector<BYTE> buffer;
  while (!call(buffer.empty() ? nullptr : buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) throw HostError(what, error);
    buffer.resize(needed);
  }
  return buffer;
}

}  // namespace

OpenedPrinter::OpenedPrinter(const std::u16string& name) : name_(name) {
  std::u16string copy = name;
  if (!OpenPrinterW(copy.data(), &handle_, nullptr)) throw HostError("cannot open the printer", GetLastError());
}

OpenedPrinter::~OpenedPrinter() { ClosePrinter(handle_); }

std::vector<BYTE> OpenedPrinter::DefaultSettings() const {
  std::vector<BYTE> info = Fetch("cannot read the printer", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterW(handle_, 2, buffer, size, needed);
  });
  const DEVMODEW* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (record == nullptr) return {};
  // The record must lie in the answer, sizes included.
  const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
  const std::size_t offset = static_cast<std::size_t>(bytes - info.data());
  if (offset > info.size() || info.size() - offset < offsetof(DEVMODEW, dmFields)) return {};
  const std::size_t size = std::size_t{record->dmSize} + record->dmDriverExtra;
  if (size > info.size() - offset) return {};
  return std::vector<BYTE>(bytes, bytes + size);
}

std::u16string OpenedPrinter::ModelFile() const {
  std::vector<BYTE> info = Fetch("cannot read the printer's driver", [&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(handle_, nullptr, 2, buffer, size, needed);
  });
  const LPCWSTR file = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pDataFile;
  return file == nullptr ? std::u16string() : std::u16string(file);
}

TemporaryPrinter::TemporaryPrinter(const std::u16string& modelFile) {
  // Unique across the processes sharing a state directory, and within one.
  static const unsigned long long process = (static_cast<unsigned long long>(std::random_device{}()) << 32) |
                                            std::random_device{}();
  static std::atomic<unsigned> serial{0};
  const std::string unique = std::to_string(process) + "-" + std::to_string(serial++);
  name_ = u"pxdrv temporary " + std::u16string(unique.begin(), unique.end());
  // Each temporary printer has a driver of its own, so that installing one
  // never changes the model file of another printer's driver.
  if (!PxAddPrinter(name_.c_str(), name_.c_str(), modelFile.c_str(), nullptr, nullptr, nullptr)) {
    throw HostError("cannot install a printer for the model description", GetLastError());
  }
}

TemporaryPrinter::~TemporaryPrinter() { PxDeletePrinter(name_.c_str()); }
