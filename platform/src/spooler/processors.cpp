// Print processors: the names a printer may be assigned, with their libraries.
#include "pxwin/spooler.h"

#include "spooler/catalog.h"
#include "spooler/pack.h"
#include "spooler/wide.h"

namespace {
constexpr std::size_t MAX_PROCESSOR_NAME = 260;
}  // namespace

// Finds a processor by the folded form of its name and answers the name as it was stored, so a
// request for "WINPRINT" finds a row added as "WinPrint". The caller holds the database lock and
// keeps it for as long as it relies on the answer.
std::optional<std::u16string> FindProcessor(const DatabaseLock& db, std::u16string_view name) {
  Statement query(db, "SELECT name FROM print_processors WHERE name_key = ?");
  query.Bind(1, FoldCase(name));
  if (!query.Step()) return std::nullopt;
  return query.Text(0);
}

PXWINAPI BOOL EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                   DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded(FALSE, [&] {
    // Checked first because the next line writes through the pointer; every later failure then
    // leaves the count at 0.
    Require(pcReturned != nullptr, ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    Require(pName == nullptr || *pName == 0, ERROR_INVALID_NAME);
    RequireEnvironment(pEnvironment, ERROR_INVALID_ENVIRONMENT);
    Require(Level == 1, ERROR_INVALID_LEVEL);
    // The names are copied out in an inner scope so that the statement, then the lock, are
    // released before the caller's buffer is filled.
    std::vector<std::u16string> names;
    {
      DatabaseLock db;
      Statement query(db, "SELECT name FROM print_processors ORDER BY id");
      while (query.Step()) names.push_back(query.Text(0));
    }
    // The fixed part is one structure per name; the texts they point to are placed by the packer.
    PackAnswer(pPrintProcessorInfo, cbBuf, pcbNeeded, sizeof(PRINTPROCESSOR_INFO_1W) * names.size(),
               [&](Packer& packer, BYTE* fixed) {
                 for (std::size_t i = 0; i < names.size(); ++i) {
                   reinterpret_cast<PRINTPROCESSOR_INFO_1W*>(fixed)[i].pName = packer.String(names[i]);
                 }
               });
    *pcReturned = static_cast<DWORD>(names.size());
    return TRUE;
  });
}

PXWINAPI BOOL AddPrintProcessorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pPathName, LPWSTR pPrintProcessorName) {
  return Guarded(FALSE, [&] {
    Require(pName == nullptr || *pName == 0, ERROR_INVALID_NAME);
    RequireEnvironment(pEnvironment, ERROR_INVALID_ENVIRONMENT);
    std::u16string name = RequireString(pPrintProcessorName, ERROR_INVALID_PARAMETER);
    std::u16string library = RequireString(pPathName, ERROR_INVALID_PARAMETER);
    Require(!name.empty() && name.size() <= MAX_PROCESSOR_NAME, ERROR_INVALID_PARAMETER);
    // The library is a file name of the print processor directory.
    Require(!library.empty() && library.size() <= MAX_PROCESSOR_NAME &&
                library.find_first_of(u"\\/:") == std::u16string::npos,
            ERROR_INVALID_PARAMETER);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    Require(!FindProcessor(db, name).has_value(), ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
    Statement insert(db, "INSERT INTO print_processors(name, name_key, library) VALUES (?, ?, ?)");
    insert.Bind(1, name).Bind(2, FoldCase(name)).Bind(3, library).Run();
    write.Commit();
    return TRUE;
  });
}
