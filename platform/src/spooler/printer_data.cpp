// Printer data: named, typed values per printer.
#include "pxwin/spooler.h"

#include <algorithm>
#include <cstring>

#include "pxwin/registry.h"
#include "spooler/catalog.h"
#include "spooler/printer_handle.h"
#include "spooler/wide.h"

namespace {

// Longest value name (characters) and value (bytes) taken, as the registry's.
constexpr std::size_t MAX_VALUE_NAME = 16383;
// 64 times 2^20, or 67108864 bytes; a value of exactly this size is accepted.
constexpr DWORD MAX_VALUE_SIZE = 64u << 20;

// The limit counts characters without the NUL, so a name of 16383 is the longest accepted. An
// empty name is refused.
std::u16string ValueName(LPCWSTR name) {
  std::u16string text = RequireString(name, ERROR_INVALID_PARAMETER);
  Require(!text.empty() && text.size() <= MAX_VALUE_NAME, ERROR_INVALID_PARAMETER);
  return text;
}

// Tells a deleted printer apart from a missing value, since a handle can outlive its printer's
// row. The lock parameter makes the caller hold the database while asking.
void RequirePrinterExists(const DatabaseLock& db, std::int64_t printerId) {
  Statement query(db, "SELECT 1 FROM printers WHERE id = ?");
  query.Bind(1, printerId);
  Require(query.Step(), ERROR_PRINTER_DELETED);
}

// Copies `data` out with the ERROR_MORE_DATA convention of the data functions.
DWORD CopyOut(const std::vector<BYTE>& data, LPBYTE buffer, DWORD size, LPDWORD needed) {
  // The size is reported before any check, so the caller learns it from a failed call too. A
  // 12-byte value with room for 8 sets *needed to 12, returns ERROR_MORE_DATA and leaves the
  // buffer untouched.
  if (needed != nullptr) *needed = static_cast<DWORD>(data.size());
  if (data.size() > size) return ERROR_MORE_DATA;
  if (!data.empty()) {
    // Reached only when the stated size was large enough; a null buffer with size 0 gets
    // ERROR_MORE_DATA above, which makes it a way to ask for the size.
    if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
    std::memcpy(buffer, data.data(), data.size());
  }
  return ERROR_SUCCESS;
}

}  // namespace

PXWINAPI DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                               LPDWORD pcbNeeded) {
  return GuardedCode([&]() -> DWORD {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    Require(pcbNeeded != nullptr, ERROR_INVALID_PARAMETER);
    std::u16string name = ValueName(pValueName);
    DatabaseLock db;
    Statement query(db, "SELECT type, value FROM printer_data WHERE printer_id = ? AND name_key = ?");
    query.Bind(1, handle->printerId).Bind(2, FoldCase(name));
    // The printer is looked up only when the value is missing, to choose between the two errors.
    if (!query.Step()) {
      RequirePrinterExists(db, handle->printerId);
      return ERROR_FILE_NOT_FOUND;
    }
    // Set before the copy, so the type is known even when the buffer turns out too small.
    if (pType != nullptr) *pType = static_cast<DWORD>(query.Int(0));
    return CopyOut(query.Blob(1), pData, nSize, pcbNeeded);
  });
}

PXWINAPI DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return GuardedCode([&]() -> DWORD {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    RequireAdminister(*handle);
    std::u16string name = ValueName(pValueName);
    Require(pData != nullptr || cbData == 0, ERROR_INVALID_PARAMETER);
    Require(cbData <= MAX_VALUE_SIZE, ERROR_INVALID_PARAMETER);
    // The two fixed-width number types must come with exactly their own size; data of other types
    // is stored as given.
    Require(Type != REG_DWORD || cbData == sizeof(DWORD), ERROR_INVALID_PARAMETER);
    Require(Type != REG_QWORD || cbData == sizeof(ULONGLONG), ERROR_INVALID_PARAMETER);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    RequirePrinterExists(db, handle->printerId);
    // Values are matched by the folded name. Overwriting one replaces its type and data but keeps
    // the name as first written, so a later spelling that differs only in case does not change
    // what EnumPrinterDataW lists.
    Statement upsert(db,
                     "INSERT INTO printer_data(printer_id, name, name_key, type, value) VALUES (?, ?, ?, ?, ?) "
                     "ON CONFLICT(printer_id, name_key) DO UPDATE SET type = excluded.type, value = excluded.value");
    upsert.Bind(1, handle->printerId).Bind(2, name).Bind(3, FoldCase(name)).Bind(4, Type);
    upsert.BindBlob(5, pData, cbData).Run();
    write.Commit();
    return ERROR_SUCCESS;
  });
}

PXWINAPI DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  return GuardedCode([&]() -> DWORD {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    RequireAdminister(*handle);
    std::u16string name = ValueName(pValueName);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    RequirePrinterExists(db, handle->printerId);
    Statement remove(db, "DELETE FROM printer_data WHERE printer_id = ? AND name_key = ?");
    remove.Bind(1, handle->printerId).Bind(2, FoldCase(name)).Run();
    // Leaves without committing, as nothing was removed.
    if (ChangedRows(db) == 0) return ERROR_FILE_NOT_FOUND;
    write.Commit();
    return ERROR_SUCCESS;
  });
}

// Has two forms. With both sizes 0 it measures, so one pair of buffers can serve for the whole
// enumeration; otherwise it returns the value at dwIndex. If just one size is 0, the second form
// applies.
PXWINAPI DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                LPDWORD pcbData) {
  return GuardedCode([&]() -> DWORD {
    std::shared_ptr<PrinterHandle> handle = LookupPrinterOnly(hPrinter);
    Require(pcbValueName != nullptr && pcbData != nullptr, ERROR_INVALID_PARAMETER);
    DatabaseLock db;
    Transaction read(db, Transaction::READ);
    RequirePrinterExists(db, handle->printerId);
    if (cbValueName == 0 && cbData == 0) {
      // The sizing form: room for the longest name and the largest value.
      Statement all(db, "SELECT name, length(value) FROM printer_data WHERE printer_id = ?");
      all.Bind(1, handle->printerId);
      std::size_t count = 0;
      std::size_t longestName = 0;
      std::int64_t largestValue = 0;
      while (all.Step()) {
        ++count;
        longestName = std::max(longestName, all.Text(0).size());
        largestValue = std::max(largestValue, all.Int(1));
      }
      // The index is checked in the sizing form too, so a printer without values answers
      // ERROR_NO_MORE_ITEMS. The name size below includes the NUL: a longest name of 4 characters
      // needs 10 bytes.
      if (dwIndex >= count) return ERROR_NO_MORE_ITEMS;
      *pcbValueName = static_cast<DWORD>((longestName + 1) * sizeof(char16_t));
      *pcbData = static_cast<DWORD>(largestValue);
      return ERROR_SUCCESS;
    }
    // Ordering by key keeps an index on the same value between calls as long as no values are
    // added or removed. Deleting value 0 moves value 1 into its place, so a caller that deletes
    // while counting upwards skips entries.
    Statement query(db,
                    "SELECT name, type, value FROM printer_data WHERE printer_id = ? "
                    "ORDER BY name_key LIMIT 1 OFFSET ?");
    query.Bind(1, handle->printerId).Bind(2, dwIndex);
    if (!query.Step()) return ERROR_NO_MORE_ITEMS;
    std::u16string name = query.Text(0);
    std::vector<BYTE> value = query.Blob(2);
    DWORD nameBytes = static_cast<DWORD>((name.size() + 1) * sizeof(char16_t));
    *pcbValueName = nameBytes;
    *pcbData = static_cast<DWORD>(value.size());
    // Both sizes have been stored by now, so one failed call tells the caller how to enlarge
    // either buffer.
    if (nameBytes > cbValueName || value.size() > cbData) return ERROR_MORE_DATA;
    Require(pValueName != nullptr, ERROR_INVALID_PARAMETER);
    std::memcpy(pValueName, name.c_str(), nameBytes);
    if (pType != nullptr) *pType = static_cast<DWORD>(query.Int(1));
    // The sizes are known to fit here; this still refuses a null pData for a value that has bytes.
    return CopyOut(value, pData, cbData, pcbData);
  });
}
