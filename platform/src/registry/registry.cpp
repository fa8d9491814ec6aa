// The registry: keys and values in the state database.
#include "pxwin/registry.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "kernel/handles.h"
#include "spooler/database.h"
#include "spooler/wide.h"

namespace {

// Fixed ids of the root keys (the schema creates them).
constexpr std::int64_t LOCAL_MACHINE = 1;
constexpr std::int64_t CURRENT_USER = 2;
constexpr std::int64_t USERS = 3;

constexpr std::size_t MAX_KEY_NAME = 255;
constexpr std::size_t MAX_VALUE_NAME = 16383;
constexpr DWORD MAX_VALUE_SIZE = 64u << 20;
constexpr REGSAM GENERIC_READ_RIGHT = 0x80000000u;
constexpr REGSAM GENERIC_WRITE_RIGHT = 0x40000000u;
constexpr REGSAM GENERIC_ALL_RIGHT = 0x10000000u;

// What an open HKEY stands for. It holds only the row id and the rights fixed at opening, so the
// row can be deleted while the handle lives; Walk checks for that on each use.
struct RegistryKey : KernelObject {
  std::int64_t id = 0;
  REGSAM access = 0;
};

// Where an operation starts: a key, or for HKEY_CLASSES_ROOT the local
// machine's Software\Classes, which may not exist yet.
struct Base {
  std::int64_t id = 0;
  // Names to walk from `id` before the caller's own path; empty except for HKEY_CLASSES_ROOT.
  std::vector<std::u16string> prefix;
  REGSAM access = 0;
};

REGSAM MapGeneric(REGSAM access) {
  if (access & GENERIC_ALL_RIGHT) access |= KEY_ALL_ACCESS;
  if (access & GENERIC_READ_RIGHT) access |= KEY_READ;
  if (access & GENERIC_WRITE_RIGHT) access |= KEY_WRITE;
  return access;
}

// The base a handle names; ERROR_INVALID_HANDLE for anything else.
Base BaseOf(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return {LOCAL_MACHINE, {}, KEY_ALL_ACCESS};
  if (key == HKEY_CURRENT_USER) return {CURRENT_USER, {}, KEY_ALL_ACCESS};
  if (key == HKEY_USERS) return {USERS, {}, KEY_ALL_ACCESS};
  if (key == HKEY_CLASSES_ROOT) return {LOCAL_MACHINE, {u"Software", u"Classes"}, KEY_ALL_ACCESS};
  auto object = std::dynamic_pointer_cast<RegistryKey>(LookupObject(reinterpret_cast<HANDLE>(key)));
  Require(object != nullptr, ERROR_INVALID_HANDLE);
  return {object->id, {}, object->access};
}

// Every bit in `needed` must be present. A handle opened with KEY_READ lacks KEY_SET_VALUE, for
// example, so RegSetValueExW answers ERROR_ACCESS_DENIED.
void RequireAccess(const Base& base, REGSAM needed) {
  Require((base.access & needed) == needed, ERROR_ACCESS_DENIED);
}

// The names of a key path; null or empty is the key itself. A trailing "\"
// is allowed, a leading one or an empty name on the way is not.
std::vector<std::u16string> SplitPath(LPCWSTR path) {
  std::vector<std::u16string> names;
  if (path == nullptr) return names;
  std::u16string text = RequireString(path, ERROR_INVALID_PARAMETER);
  if (text.empty()) return names;
  Require(text.front() != u'\\', ERROR_BAD_PATHNAME);
  if (text.back() == u'\\') text.pop_back();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'\\', start);
    if (end == std::u16string::npos) end = text.size();
    Require(end > start, ERROR_BAD_PATHNAME);
    Require(end - start <= MAX_KEY_NAME, ERROR_INVALID_PARAMETER);
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::u16string ValueName(LPCWSTR name) {
  if (name == nullptr) return {};
  std::u16string text = RequireString(name, ERROR_INVALID_PARAMETER);
  Require(text.size() <= MAX_VALUE_NAME, ERROR_INVALID_PARAMETER);
  return text;
}

// Milliseconds since 1970, the unit of the `written` column. RegEnumKeyExW relies on it when it
// converts to FILETIME.
std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Tells a handle whose key has since been deleted (ERROR_KEY_DELETED) from a path that was not
// found.
void RequireKey(const DatabaseLock& db, std::int64_t id) {
  Statement query(db, "SELECT 1 FROM reg_keys WHERE id = ?");
  query.Bind(1, id);
  Require(query.Step(), ERROR_KEY_DELETED);
}

// Looks up one level by folded name, so case does not matter. 0 means no such child, which works
// only while no key has the id 0.
std::int64_t FindChild(const DatabaseLock& db, std::int64_t parent, std::u16string_view name) {
  Statement query(db, "SELECT id FROM reg_keys WHERE parent = ? AND name_key = ?");
  query.Bind(1, parent).Bind(2, FoldCase(name));
  return query.Step() ? query.Int(0) : 0;
}

// Keeps the name as the caller spelled it for enumeration, and its folded form for lookup. It does
// not look for an existing child; Walk does that first.
std::int64_t CreateChild(const DatabaseLock& db, std::int64_t parent, std::u16string_view name) {
  Statement insert(db, "INSERT INTO reg_keys(parent, name, name_key, written) VALUES (?, ?, ?, ?)");
  insert.Bind(1, parent).Bind(2, name).Bind(3, FoldCase(name)).Bind(4, NowMilliseconds()).Run();
  return LastInsertId(db);
}

bool IsMachineSoftware(const DatabaseLock& db, std::int64_t id) {
  Statement query(db, "SELECT 1 FROM reg_keys WHERE id = ? AND parent = ? AND name_key = 'SOFTWARE'");
  query.Bind(1, id).Bind(2, LOCAL_MACHINE);
  return query.Step();
}

// Walks from the base along `names` (after the base's own prefix). Answers the
// key's id, or 0 when a key on the way is missing and `create` is false. In
// the 32-bit view, a step below HKEY_LOCAL_MACHINE\Software first enters
// WOW6432Node (Classes is shared by both views).
std::int64_t Walk(const DatabaseLock& db, const Base& base, const std::vector<std::u16string>& names, REGSAM view,
                  bool create, bool* created) {
  RequireKey(db, base.id);
  std::vector<std::u16string> path = base.prefix;
  path.insert(path.end(), names.begin(), names.end());
  std::int64_t current = base.id;
  bool atSoftware = IsMachineSoftware(db, current);
  if (created != nullptr) *created = false;
  auto step = [&](std::u16string_view name) {
    std::int64_t next = FindChild(db, current, name);
    if (next == 0 && create) {
      next = CreateChild(db, current, name);
      if (created != nullptr) *created = true;
    }
    return next;
  };
  for (const std::u16string& name : path) {
    if (atSoftware && (view & KEY_WOW64_32KEY) && !EqualsNoCase(name, u"WOW6432Node") &&
        !EqualsNoCase(name, u"Classes")) {
      current = step(u"WOW6432Node");
      if (current == 0) return 0;
    }
    atSoftware = current == LOCAL_MACHINE && EqualsNoCase(name, u"Software");
    current = step(name);
    if (current == 0) return 0;
  }
  return current;
}

// Moves the key's last write time. The callers run it in the same transaction as the value change,
// so the two are committed together.
void Touch(const DatabaseLock& db, std::int64_t id) {
  Statement update(db, "UPDATE reg_keys SET written = ? WHERE id = ?");
  update.Bind(1, NowMilliseconds()).Bind(2, id).Run();
}

// The rights come from the `access` argument, with generic bits widened here, and stay fixed for
// the life of the handle.
HKEY NewHandle(std::int64_t id, REGSAM access) {
  auto key = std::make_shared<RegistryKey>();
  key->id = id;
  key->access = MapGeneric(access);
  return reinterpret_cast<HKEY>(RegisterHandle(std::move(key)));
}

// Copies value data out with the registry's size convention.
LSTATUS CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD size) {
  // Without a size pointer the call can only ask whether the value exists; a buffer of unknown
  // size is refused.
  if (size == nullptr) return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  DWORD room = *size;
  *size = static_cast<DWORD>(data.size());
  // The full size is already stored at this point, so a null buffer is a size query. A 4-byte
  // value with room for 2 gives ERROR_MORE_DATA, a size of 4 and an untouched buffer.
  if (buffer == nullptr) return ERROR_SUCCESS;
  if (data.size() > room) return ERROR_MORE_DATA;
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return ERROR_SUCCESS;
}

// Copies a name out: `room` characters with the NUL on entry, the length
// without it on return.
LSTATUS CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD room) {
  Require(buffer != nullptr && room != nullptr, ERROR_INVALID_PARAMETER);
  // "Run" needs room for 4 and reports 3. When the room is too small, neither the buffer nor the
  // count is changed, and the needed length is not reported.
  if (name.size() + 1 > *room) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(char16_t));
  *room = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, REGSAM view, bool tree) {
  Base base = BaseOf(hKey);
  std::vector<std::u16string> names = SplitPath(lpSubKey);
  DatabaseLock db;
  Transaction write(db, Transaction::WRITE);
  std::int64_t id = Walk(db, base, names, view, false, nullptr);
  if (id == 0) return ERROR_FILE_NOT_FOUND;
  if (tree && lpSubKey == nullptr) {
    // Only what the key holds goes; the key stays.
    Statement children(db, "DELETE FROM reg_keys WHERE parent = ?");
    children.Bind(1, id).Run();
    Statement values(db, "DELETE FROM reg_values WHERE key_id = ?");
    values.Bind(1, id).Run();
  } else {
    Require(id > USERS, ERROR_ACCESS_DENIED);
    if (!tree) {
      Statement children(db, "SELECT 1 FROM reg_keys WHERE parent = ?");
      children.Bind(1, id);
      Require(!children.Step(), ERROR_ACCESS_DENIED);
    }
    Statement remove(db, "DELETE FROM reg_keys WHERE id = ?");
    remove.Bind(1, id).Run();
  }
  write.Commit();
  return ERROR_SUCCESS;
}

}  // namespace

PXWINAPI LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Require(phkResult != nullptr, ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    Base base = BaseOf(hKey);
    std::vector<std::u16string> names = SplitPath(lpSubKey);
    DatabaseLock db;
    Transaction read(db, Transaction::READ);
    std::int64_t id = Walk(db, base, names, samDesired, false, nullptr);
    if (id == 0) return ERROR_FILE_NOT_FOUND;
    *phkResult = NewHandle(id, samDesired);
    return ERROR_SUCCESS;
  }));
}

PXWINAPI LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                                 SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Require(phkResult != nullptr, ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    Base base = BaseOf(hKey);
    std::vector<std::u16string> names = SplitPath(lpSubKey);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    // Creating needs the right to add subkeys; opening what exists does not.
    std::int64_t id = Walk(db, base, names, samDesired, false, nullptr);
    bool created = false;
    if (id == 0) {
      RequireAccess(base, KEY_CREATE_SUB_KEY);
      id = Walk(db, base, names, samDesired, true, &created);
    }
    write.Commit();
    if (lpdwDisposition != nullptr) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(id, samDesired);
    return ERROR_SUCCESS;
  }));
}

PXWINAPI LSTATUS RegCloseKey(HKEY hKey) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    // Predefined keys have nothing to release, so closing them succeeds and they stay usable.
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_USERS ||
        hKey == HKEY_CLASSES_ROOT) {
      return ERROR_SUCCESS;
    }
    // The type is checked before closing, so a handle to some other kind of object is refused and
    // not closed by mistake.
    auto object = std::dynamic_pointer_cast<RegistryKey>(LookupObject(reinterpret_cast<HANDLE>(hKey)));
    Require(object != nullptr, ERROR_INVALID_HANDLE);
    CloseHandle(reinterpret_cast<HANDLE>(hKey));
    return ERROR_SUCCESS;
  }));
}

PXWINAPI LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                                  LPDWORD lpcbData) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Base base = BaseOf(hKey);
    RequireAccess(base, KEY_QUERY_VALUE);
    std::u16string name = ValueName(lpValueName);
    DatabaseLock db;
    Transaction read(db, Transaction::READ);
    std::int64_t id = Walk(db, base, {}, 0, false, nullptr);
    if (id == 0) return ERROR_FILE_NOT_FOUND;
    Statement query(db, "SELECT type, data FROM reg_values WHERE key_id = ? AND name_key = ?");
    query.Bind(1, id).Bind(2, FoldCase(name));
    if (!query.Step()) return ERROR_FILE_NOT_FOUND;
    if (lpType != nullptr) *lpType = static_cast<DWORD>(query.Int(0));
    return CopyData(query.Blob(1), lpData, lpcbData);
  }));
}

PXWINAPI LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                DWORD cbData) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Base base = BaseOf(hKey);
    RequireAccess(base, KEY_SET_VALUE);
    std::u16string name = ValueName(lpValueName);
    Require(lpData != nullptr || cbData == 0, ERROR_INVALID_PARAMETER);
    Require(cbData <= MAX_VALUE_SIZE, ERROR_INVALID_PARAMETER);
    Require(dwType != REG_DWORD || cbData == sizeof(DWORD), ERROR_INVALID_PARAMETER);
    Require(dwType != REG_QWORD || cbData == sizeof(ULONGLONG), ERROR_INVALID_PARAMETER);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    std::int64_t id = Walk(db, base, {}, 0, true, nullptr);
    Statement upsert(db,
                     "INSERT INTO reg_values(key_id, name, name_key, type, data) VALUES (?, ?, ?, ?, ?) "
                     "ON CONFLICT(key_id, name_key) DO UPDATE SET type = excluded.type, data = excluded.data");
    upsert.Bind(1, id).Bind(2, name).Bind(3, FoldCase(name)).Bind(4, dwType).BindBlob(5, lpData, cbData).Run();
    Touch(db, id);
    write.Commit();
    return ERROR_SUCCESS;
  }));
}

PXWINAPI LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Base base = BaseOf(hKey);
    RequireAccess(base, KEY_SET_VALUE);
    std::u16string name = ValueName(lpValueName);
    DatabaseLock db;
    Transaction write(db, Transaction::WRITE);
    std::int64_t id = Walk(db, base, {}, 0, false, nullptr);
    if (id == 0) return ERROR_FILE_NOT_FOUND;
    Statement remove(db, "DELETE FROM reg_values WHERE key_id = ? AND name_key = ?");
    remove.Bind(1, id).Bind(2, FoldCase(name)).Run();
    if (ChangedRows(db) == 0) return ERROR_FILE_NOT_FOUND;
    Touch(db, id);
    write.Commit();
    return ERROR_SUCCESS;
  }));
}

PXWINAPI LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    // Null is refused, but an empty string passes and names the handle's own key.
    Require(lpSubKey != nullptr, ERROR_INVALID_PARAMETER);
    return DeleteKey(hKey, lpSubKey, 0, false);
  }));
}

PXWINAPI LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Require(lpSubKey != nullptr, ERROR_INVALID_PARAMETER);
    // samDesired serves only to choose the registry view here.
    return DeleteKey(hKey, lpSubKey, samDesired, false);
  }));
}

PXWINAPI LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  // Null is allowed here: it empties the key and keeps it.
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD { return DeleteKey(hKey, lpSubKey, 0, true); }));
}

PXWINAPI LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD,
                               LPWSTR lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Base base = BaseOf(hKey);
    RequireAccess(base, KEY_ENUMERATE_SUB_KEYS);
    DatabaseLock db;
    Transaction read(db, Transaction::READ);
    std::int64_t id = Walk(db, base, {}, 0, false, nullptr);
    if (id == 0) return ERROR_NO_MORE_ITEMS;
    Statement query(db, "SELECT name, written FROM reg_keys WHERE parent = ? ORDER BY name_key LIMIT 1 OFFSET ?");
    query.Bind(1, id).Bind(2, dwIndex);
    if (!query.Step()) return ERROR_NO_MORE_ITEMS;
    LSTATUS status = CopyName(query.Text(0), lpName, lpcchName);
    if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
    if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) {
      lpClass[0] = 0;
      *lpcchClass = 0;
    }
    if (lpftLastWriteTime != nullptr) {
      // FILETIME counts 100 ns from 1601.
      ULONGLONG ticks = (static_cast<ULONGLONG>(query.Int(1)) + 11644473600000ull) * 10000ull;
      lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(ticks);
      lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    }
    return ERROR_SUCCESS;
  }));
}

PXWINAPI LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                               LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return static_cast<LSTATUS>(GuardedCode([&]() -> DWORD {
    Base base = BaseOf(hKey);
    RequireAccess(base, KEY_QUERY_VALUE);
    DatabaseLock db;
    Transaction read(db, Transaction::READ);
    std::int64_t id = Walk(db, base, {}, 0, false, nullptr);
    if (id == 0) return ERROR_NO_MORE_ITEMS;
    Statement query(db, "SELECT name, type, data FROM reg_values WHERE key_id = ? ORDER BY rowid LIMIT 1 OFFSET ?");
    query.Bind(1, id).Bind(2, dwIndex);
    if (!query.Step()) return ERROR_NO_MORE_ITEMS;
    LSTATUS status = CopyName(query.Text(0), lpValueName, lpcchValueName);
    if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
    if (lpType != nullptr) *lpType = static_cast<DWORD>(query.Int(1));
    return static_cast<DWORD>(CopyData(query.Blob(2), lpData, lpcbData));
  }));
}
