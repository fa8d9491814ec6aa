// Forms: the spooler's named paper sizes, shared by all printers.
#include "pxwin/spooler.h"

#include <atomic>
#include <cstring>

#include "spooler/catalog.h"
#include "spooler/pack.h"
#include "spooler/printer_handle.h"
#include "spooler/wide.h"

namespace {

// Counted in UTF-16 units without the terminator, so 63 units pass and 64 do not. It applies when
// a form is added; lookups do not check it.
constexpr std::size_t MAX_FORM_NAME = 63;

// Atomic because PxSetFormsMissing writes it without holding the database lock. It affects
// EnumFormsW; GetFormW still finds forms by name.
std::atomic<bool> g_formsMissing{false};

// An owned copy of a row, so that the statement and the database lock can be released before the
// answer is packed.
struct FormRow {
  std::u16string name;
  DWORD flags = 0;
  SIZEL size{};
  RECTL area{};
};

// ReadForm reads these columns by position, 0 to 7, so both must change together. The trailing
// space lets callers append a WHERE or ORDER BY clause.
constexpr const char* FORM_COLUMNS =
    "SELECT name, flags, cx, cy, area_left, area_top, area_right, area_bottom FROM forms ";

FormRow ReadForm(const Statement& row) {
  FormRow form;
  form.name = row.Text(0);
  form.flags = static_cast<DWORD>(row.Int(1));
  form.size = {static_cast<LONG>(row.Int(2)), static_cast<LONG>(row.Int(3))};
  form.area = {static_cast<LONG>(row.Int(4)), static_cast<LONG>(row.Int(5)), static_cast<LONG>(row.Int(6)),
               static_cast<LONG>(row.Int(7))};
  return form;
}

void FillForm(Packer& packer, FORM_INFO_1W& info, const FormRow& form) {
  info.Flags = form.flags;
  info.pName = packer.String(form.name);
  info.Size = form.size;
  info.ImageableArea = form.area;
}

std::u16string FormName(LPCWSTR name) {
  std::u16string text = RequireString(name, ERROR_INVALID_PARAMETER);
  Require(!text.empty() && text.size() <= MAX_FORM_NAME, ERROR_INVALID_PARAMETER);
  return text;
}

}  // namespace

PXWINAPI BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinter(hPrinter);
    Require(Level == 1, ERROR_INVALID_LEVEL);
    Require(pForm != nullptr, ERROR_INVALID_PARAMETER);
    RequireAdminister(*handle);
    FORM_INFO_1W info;
    // Copied out because a byte pointer from the caller need not be aligned for the structure.
    std::memcpy(&info, pForm, sizeof info);
    std::u16string name = FormName(info.pName);
    // Built-in forms cannot be added this way; DeleteFormW would refuse to remove them again.
    Require(info.Flags == FORM_USER || info.Flags == FORM_PRINTER, ERROR_INVALID_PARAMETER);
    const RECTL& area = info.ImageableArea;
    // The area must be non-empty and lie within the sheet, whose edges it may touch: on a sheet of
    // 210000 by 297000, an area of 0, 0, 210000, 297000 passes, while a right edge of 210001 or
    // one equal to the left edge fails.
    Require(info.Size.cx > 0 && info.Size.cy > 0 && area.left >= 0 && area.top >= 0 && area.left < area.right &&
                area.top < area.bottom && area.right <= info.Size.cx && area.bottom <= info.Size.cy,
            ERROR_INVALID_FORM_SIZE);
    DatabaseLock db;
    // Begun before the lookup, so no other process can add the same name between the check and the
    // insert.
    Transaction write(db, Transaction::WRITE);
    Statement existing(db, "SELECT 1 FROM forms WHERE name_key = ?");
    existing.Bind(1, FoldCase(name));
    Require(!existing.Step(), ERROR_FILE_EXISTS);
    Statement insert(db,
                     "INSERT INTO forms(name, name_key, flags, cx, cy, area_left, area_top, area_right, "
                     "area_bottom) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, name).Bind(2, FoldCase(name)).Bind(3, info.Flags).Bind(4, info.Size.cx).Bind(5, info.Size.cy);
    insert.Bind(6, area.left).Bind(7, area.top).Bind(8, area.right).Bind(9, area.bottom).Run();
    write.Commit();
    return TRUE;
  });
}

PXWINAPI BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  return Guarded(FALSE, [&] {
    std::shared_ptr<PrinterHandle> handle = LookupPrinter(hPrinter);
    RequireAdminister(*handle);
    std::u16string name = RequireString(pFormName, ERROR_INVALID_PARAMETER);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    Statement query(db, "SELECT flags FROM forms WHERE name_key = ?");
    query.Bind(1, FoldCase(name));
    // An unknown name and a built-in form fail with different codes, so existence is tested before
    // the flags are read.
    Require(query.Step(), ERROR_INVALID_FORM_NAME);
    Require(query.Int(0) != FORM_BUILTIN, ERROR_INVALID_PARAMETER);
    Statement remove(db, "DELETE FROM forms WHERE name_key = ?");
    remove.Bind(1, FoldCase(name)).Run();
    write.Commit();
    return TRUE;
  });
}

PXWINAPI BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
  return Guarded(FALSE, [&] {
    // The row returned is not used: forms are shared by all printers, and the call is there to
    // check the handle.
    LookupPrinter(hPrinter);
    Require(Level == 1, ERROR_INVALID_LEVEL);
    std::u16string name = RequireString(pFormName, ERROR_INVALID_PARAMETER);
    FormRow form;
    {
      DatabaseLock db;
      // The joined string is a temporary that lasts until the end of this line; SQLite keeps its
      // own copy of the text once the statement is prepared.
      Statement query(db, (std::string(FORM_COLUMNS) + "WHERE name_key = ?").c_str());
      query.Bind(1, FoldCase(name));
      Require(query.Step(), ERROR_INVALID_FORM_NAME);
      form = ReadForm(query);
    }
    PackAnswer(pForm, cbBuf, pcbNeeded, sizeof(FORM_INFO_1W), [&](Packer& packer, BYTE* fixed) {
      FillForm(packer, *reinterpret_cast<FORM_INFO_1W*>(fixed), form);
    });
    return TRUE;
  });
}

PXWINAPI BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                         LPDWORD pcReturned) {
  return Guarded(FALSE, [&] {
    LookupPrinter(hPrinter);
    Require(pcReturned != nullptr, ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    Require(Level == 1, ERROR_INVALID_LEVEL);
    std::vector<FormRow> forms;
    {
      DatabaseLock db;
      // The expression flags <> 1 is 0 for built-in forms and 1 for the others, so built-in forms
      // come first and each group follows in the order of its ids.
      Statement query(db, (std::string(FORM_COLUMNS) + "ORDER BY flags <> 1, id").c_str());
      while (!g_formsMissing && query.Step()) forms.push_back(ReadForm(query));
    }
    // The fixed part is an array with one structure per form; its size is 0 when there are no
    // forms. The count is stored after packing, so an exception from here leaves it at 0.
    PackAnswer(pForm, cbBuf, pcbNeeded, sizeof(FORM_INFO_1W) * forms.size(), [&](Packer& packer, BYTE* fixed) {
      for (std::size_t i = 0; i < forms.size(); ++i) {
        FillForm(packer, reinterpret_cast<FORM_INFO_1W*>(fixed)[i], forms[i]);
      }
    });
    *pcReturned = static_cast<DWORD>(forms.size());
    return TRUE;
  });
}

// Held in memory alone: it lasts until changed or the process ends, and the stored forms stay as
// they are. Any non-zero value counts as true.
PXWINAPI void PxSetFormsMissing(BOOL missing) { g_formsMissing = missing != FALSE; }
