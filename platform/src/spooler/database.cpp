#include "spooler/database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <optional>

#include "kernel/output_files.h"
#include "kernel/paths.h"
#include "spooler/builtin_forms.h"
#include "spooler/wide.h"

namespace {

// 2: jobs.owner_pid, the process spooling the job (0 in rows of version 1).
// 3: the service manager's services and the files' access lists.
constexpr int SCHEMA_VERSION = 3;
// Milliseconds SQLite keeps retrying a database locked by another process; after 30 seconds the
// call fails with SQLITE_BUSY, which callers see as ERROR_BUSY.
constexpr int BUSY_TIMEOUT_MS = 30000;

// Tables of the whole state. Names are kept as given and, folded, as the key
// they are found by (name_key), so that lookups ignore case. Printers, keys and
// jobs never reuse an id, so a handle left open on a deleted one cannot reach
// its successor.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE schema_version(version INTEGER NOT NULL);
CREATE TABLE drivers(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  data_file TEXT NOT NULL, driver_path TEXT NOT NULL, config_file TEXT NOT NULL,
  help_file TEXT);
CREATE TABLE printers(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  driver_id INTEGER NOT NULL REFERENCES drivers(id),
  share_name TEXT NOT NULL DEFAULT '', port TEXT NOT NULL,
  comment TEXT NOT NULL DEFAULT '', location TEXT NOT NULL DEFAULT '',
  sep_file TEXT NOT NULL DEFAULT '', processor TEXT NOT NULL,
  datatype TEXT NOT NULL DEFAULT 'RAW', parameters TEXT NOT NULL DEFAULT '',
  attributes INTEGER NOT NULL DEFAULT 64, priority INTEGER NOT NULL DEFAULT 1,
  default_priority INTEGER NOT NULL DEFAULT 0, start_time INTEGER NOT NULL DEFAULT 0,
  until_time INTEGER NOT NULL DEFAULT 0, status INTEGER NOT NULL DEFAULT 0,
  devmode BLOB);
CREATE TABLE printer_data(
  printer_id INTEGER NOT NULL REFERENCES printers(id) ON DELETE CASCADE,
  name TEXT NOT NULL, name_key TEXT NOT NULL,
  type INTEGER NOT NULL, value BLOB NOT NULL,
  PRIMARY KEY(printer_id, name_key));
CREATE TABLE forms(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE, flags INTEGER NOT NULL,
  cx INTEGER NOT NULL, cy INTEGER NOT NULL,
  area_left INTEGER NOT NULL, area_top INTEGER NOT NULL,
  area_right INTEGER NOT NULL, area_bottom INTEGER NOT NULL);
CREATE TABLE print_processors(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE, library TEXT NOT NULL);
CREATE TABLE jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  printer_id INTEGER NOT NULL REFERENCES printers(id) ON DELETE CASCADE,
  document TEXT NOT NULL, datatype TEXT NOT NULL, output_file TEXT NOT NULL,
  machine TEXT NOT NULL, user TEXT NOT NULL, submitted INTEGER NOT NULL,
  status INTEGER NOT NULL, pages INTEGER NOT NULL DEFAULT 0,
  owner_pid INTEGER NOT NULL DEFAULT 0);
CREATE TABLE reg_keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL, name_key TEXT NOT NULL, written INTEGER NOT NULL DEFAULT 0,
  UNIQUE(parent, name_key));
CREATE TABLE reg_values(
  key_id INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
  name TEXT NOT NULL, name_key TEXT NOT NULL,
  type INTEGER NOT NULL, data BLOB NOT NULL,
  PRIMARY KEY(key_id, name_key));
-- The roots of the registry have fixed ids (registry/registry.cpp).
INSERT INTO reg_keys(id, parent, name, name_key) VALUES
  (1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
  (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
  (3, NULL, 'HKEY_USERS', 'HKEY_USERS');
INSERT INTO print_processors(name, name_key, library) VALUES ('winprint', 'WINPRINT', 'winprint.dll');
)sql";

// Tables added by version 3, also made for a database of an older version.
constexpr const char* SCHEMA_3 = R"sql(
CREATE TABLE services(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL, display_key TEXT NOT NULL UNIQUE,
  type INTEGER NOT NULL, start_type INTEGER NOT NULL, error_control INTEGER NOT NULL,
  binary_path TEXT NOT NULL, load_order_group TEXT NOT NULL DEFAULT '',
  account TEXT NOT NULL DEFAULT '', state INTEGER NOT NULL);
CREATE TABLE file_security(
  path_key TEXT PRIMARY KEY, descriptor TEXT NOT NULL);
)sql";

// Extended result codes carry the primary code in their low byte, so the mask folds the variants
// together: SQLITE_IOERR_FSYNC is 1034, 1034 & 0xFF is 10, which is SQLITE_IOERR and gives
// ERROR_WRITE_FAULT. Codes without a case, such as constraint violations, become
// ERROR_INTERNAL_ERROR.
DWORD ErrorFromSqlite(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_CANTOPEN:
      return ERROR_OPEN_FAILED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
      return ERROR_FILE_CORRUPT;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_IOERR:
      return ERROR_WRITE_FAULT;
    case SQLITE_TOOBIG:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INTERNAL_ERROR;
  }
}

// For calls that report success as SQLITE_OK. A result of sqlite3_step must not come here
// unfiltered, since SQLITE_ROW and SQLITE_DONE would throw as well.
void Check(int code) {
  if (code != SQLITE_OK) throw ApiError{ErrorFromSqlite(code)};
}

// The code of a failed call on `handle`; a state folder on a read-only file
// system is told apart from one the user may not write.
DWORD ErrorOf(sqlite3* handle, int code) {
  return sqlite3_system_errno(handle) == EROFS ? ERROR_WRITE_PROTECT : ErrorFromSqlite(code);
}

// Runs one or more statements separated by semicolons, which is how a whole schema goes through in
// one call. Execution stops at the first failure with the earlier statements already done, so a
// group that belongs together needs a surrounding transaction.
void Execute(sqlite3* handle, const char* sql) {
  const int code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) throw ApiError{ErrorOf(handle, code)};
}

// pid is the process that opened the handle; comparing it with getpid() is how a forked child
// notices that the connection is its parent's.
struct Connection {
  sqlite3* handle = nullptr;
  std::string path;
  pid_t pid = 0;
};

// Recursive, so a function that holds a DatabaseLock can call another that constructs its own on
// the same thread.
std::recursive_mutex g_mutex;
// Guarded by g_mutex. A null handle means that the next DatabaseLock has to open the database.
Connection g_connection;

// Inserts the built-in forms with flags 1 and an imageable area that covers the whole sheet, from
// 0, 0 to width, height. Runs inside the transaction of PrepareSchema, so a failure here also
// undoes the new tables.
void SeedForms(sqlite3* handle) {
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(handle,
                           "INSERT INTO forms(name, name_key, flags, cx, cy, area_left, area_top, "
                           "area_right, area_bottom) VALUES (?, ?, 1, ?, ?, 0, 0, ?, ?)",
                           -1, &insert, nullptr));
  int result = SQLITE_OK;
  for (const BuiltinForm& form : BUILTIN_FORMS) {
    std::u16string name(form.name);
    std::u16string key = FoldCase(name);
    // The length is in bytes, two for each UTF-16 unit: a name of two units passes 4.
    // SQLITE_TRANSIENT makes SQLite copy the text, because bindings outlive sqlite3_reset while
    // these strings end with the loop pass.
    sqlite3_bind_text16(insert, 1, name.data(), static_cast<int>(name.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_text16(insert, 2, key.data(), static_cast<int>(key.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, form.width);
    sqlite3_bind_int64(insert, 4, form.height);
    sqlite3_bind_int64(insert, 5, form.width);
    sqlite3_bind_int64(insert, 6, form.height);
    result = sqlite3_step(insert);
    sqlite3_reset(insert);
    if (result != SQLITE_DONE) break;
  }
  sqlite3_finalize(insert);
  // Thrown after the statement is finalized, so it does not leak. With an empty form list the
  // result is still SQLITE_OK and Check lets it pass.
  if (result != SQLITE_DONE) Check(result);
}

// Creates the tables of a new database, or checks the version of an old one.
void PrepareSchema(sqlite3* handle) {
  // The write lock is taken before looking for the tables. Of two processes starting on a new
  // state folder, the second waits here and then finds the schema the first one committed, instead
  // of creating it again.
  Execute(handle, "BEGIN IMMEDIATE");
  try {
    sqlite3_stmt* query = nullptr;
    Check(sqlite3_prepare_v2(handle,
                             "SELECT count(*) FROM sqlite_master WHERE name = 'schema_version'",
                             -1, &query, nullptr));
    sqlite3_step(query);
    bool exists = sqlite3_column_int(query, 0) > 0;
    sqlite3_finalize(query);
    if (!exists) {
      Execute(handle, SCHEMA);
      Execute(handle, SCHEMA_3);
      SeedForms(handle);
      Execute(handle, ("INSERT INTO schema_version VALUES (" + std::to_string(SCHEMA_VERSION) + ")").c_str());
    } else {
      // With no row in the table max() answers NULL, which reads as 0 and ends in
      // ERROR_FILE_CORRUPT below.
      Check(sqlite3_prepare_v2(handle, "SELECT max(version) FROM schema_version", -1, &query, nullptr));
      sqlite3_step(query);
      int version = sqlite3_column_int(query, 0);
      sqlite3_finalize(query);
      // Upgrades run one version at a time and fall through: a version 1 database gets the new
      // column, becomes 2, then enters the next block and becomes 3, all in one transaction. A
      // later version needs a further block here as well as its place in the schema for new
      // databases.
      if (version == 1) {
        Execute(handle, "ALTER TABLE jobs ADD COLUMN owner_pid INTEGER NOT NULL DEFAULT 0");
        Execute(handle, "UPDATE schema_version SET version = 2");
        version = 2;
      }
      if (version == 2) {
        Execute(handle, SCHEMA_3);
        Execute(handle, "UPDATE schema_version SET version = 3");
        version = 3;
      }
      // A database of a newer build is left alone rather than misread.
      Require(version == SCHEMA_VERSION, ERROR_FILE_CORRUPT);
    }
    Execute(handle, "COMMIT");
  } catch (...) {
    // The result is ignored so that the error rethrown is the one that caused the rollback; SQLite
    // may already have rolled back by itself after some failures.
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Closes the jobs of processes that ended while spooling them (killed, or
// crashed): their rows and what they wrote of their output files.
void CloseStaleJobs(sqlite3* handle) {
  // Collects the ids first and deletes afterwards, so the write transaction is not open while
  // processes are checked and files removed. An owner_pid of 0 names no process, so such rows are
  // left alone.
  sqlite3_stmt* query = nullptr;
  Check(sqlite3_prepare_v2(handle, "SELECT id, owner_pid, output_file FROM jobs WHERE owner_pid != 0", -1, &query,
                           nullptr));
  std::vector<std::int64_t> stale;
  while (sqlite3_step(query) == SQLITE_ROW) {
    if (!ProcessEnded(sqlite3_column_int(query, 1))) continue;
    stale.push_back(sqlite3_column_int64(query, 0));
    const void* text = sqlite3_column_text16(query, 2);
    // sqlite3_column_bytes16 counts bytes, so the length is halved to get UTF-16 units.
    const std::u16string output(text == nullptr ? u"" : static_cast<const char16_t*>(text),
                                static_cast<std::size_t>(sqlite3_column_bytes16(query, 2)) / 2);
    if (std::optional<std::string> host = HostPathFromWindows(output.c_str()); host && !output.empty()) {
      const std::filesystem::path file(*host);
      // For an output file /out/a.prn this passes the folder /out and the prefix a.prn.pxdrv-tmp-,
      // so the temporary files are meant and not a.prn itself.
      RemoveLeftovers(file.parent_path().string(), file.filename().string() + ".pxdrv-tmp-");
    }
  }
  sqlite3_finalize(query);
  // With nothing to delete, opening the database does not have to wait for the write lock here.
  if (stale.empty()) return;
  Execute(handle, "BEGIN IMMEDIATE");
  try {
    // Another process may have collected the same ids; deleting a row that is already gone matches
    // nothing and is no error.
    for (std::int64_t id : stale) Execute(handle, ("DELETE FROM jobs WHERE id = " + std::to_string(id)).c_str());
    Execute(handle, "COMMIT");
  } catch (...) {
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Fills in the connection as the last step, so an opening that fails halfway leaves it empty and
// the next DatabaseLock tries again.
void Open(Connection& connection, const std::string& path) {
  sqlite3* handle = nullptr;
  // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection; g_mutex, held through
  // DatabaseLock, takes its place between threads.
  int result = sqlite3_open_v2(path.c_str(), &handle,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
  if (result != SQLITE_OK) {
    // A failed open usually still hands back a handle that has to be closed; closing a null one
    // does nothing.
    sqlite3_close(handle);
    Check(result);
  }
  try {
    sqlite3_busy_timeout(handle, BUSY_TIMEOUT_MS);
    sqlite3_extended_result_codes(handle, 1);
    if (StateIsDurable()) {
      Execute(handle, "PRAGMA journal_mode = WAL");
      Execute(handle, "PRAGMA synchronous = FULL");
    } else {
      // The state of a temporary printer goes with the process: transactions
      // still roll back, but nothing waits for the disk.
      Execute(handle, "PRAGMA journal_mode = MEMORY");
      Execute(handle, "PRAGMA synchronous = OFF");
    }
    Execute(handle, "PRAGMA foreign_keys = ON");
    PrepareSchema(handle);
    // Must follow PrepareSchema, as the query uses owner_pid, a column that version 1 databases
    // lack until upgraded.
    CloseStaleJobs(handle);
  } catch (...) {
    sqlite3_close(handle);
    throw;
  }
  connection.handle = handle;
  connection.path = path;
  connection.pid = getpid();
}

}  // namespace

// lock_ is declared first and so is taken before g_connection is read. If opening throws, the
// already constructed lock_ is released again.
DatabaseLock::DatabaseLock() : lock_(g_mutex), handle_(nullptr) {
  std::string path = StateDirectory() + "/spooler.db";
  if (g_connection.handle != nullptr && g_connection.pid != getpid()) {
    // A connection must not cross fork(): the child abandons its copy and
    // opens its own.
    g_connection = Connection{};
  }
  // The state directory is asked for on each construction, so a changed one takes effect at the
  // next lock.
  if (g_connection.handle != nullptr && g_connection.path != path) {
    sqlite3_close(g_connection.handle);
    g_connection = Connection{};
  }
  if (g_connection.handle == nullptr) Open(g_connection, path);
  handle_ = g_connection.handle;
}

// SQLite does not nest transactions: a second BEGIN on the connection fails, even though the
// recursive mutex lets the same thread get that far.
Transaction::Transaction(const DatabaseLock& db, Kind kind) : handle_(db.Handle()), open_(false) {
  Execute(handle_, kind == WRITE ? "BEGIN IMMEDIATE" : "BEGIN");
  open_ = true;
}

// Calls sqlite3_exec directly, because Execute would throw out of a destructor.
Transaction::~Transaction() {
  if (open_) sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// open_ is cleared after COMMIT succeeded; if it throws, the destructor still rolls back.
void Transaction::Commit() {
  Execute(handle_, "COMMIT");
  open_ = false;
}

Statement::Statement(const DatabaseLock& db, const char* sql) : handle_(db.Handle()), statement_(nullptr) {
  Check(sqlite3_prepare_v2(handle_, sql, -1, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

// Returns the statement so that calls can be chained. Once Step has answered a row, Reset has to
// come before binding again, or SQLite refuses the call.
Statement& Statement::Bind(int index, std::int64_t value) {
  Check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::u16string_view text) {
  // An empty view may have no storage; SQLite takes a null pointer as NULL.
  static const char16_t EMPTY_TEXT = u'\0';
  const char16_t* data = text.empty() ? &EMPTY_TEXT : text.data();
  // SQLite copies the text, so callers may pass a temporary such as the result of FoldCase. The
  // length is in bytes.
  Check(sqlite3_bind_text16(statement_, index, data, static_cast<int>(text.size() * 2), SQLITE_TRANSIENT));
  return *this;
}

// A size of 0 binds a blob of length zero rather than NULL, which the NOT NULL value columns of
// printer_data and reg_values would reject.
Statement& Statement::BindBlob(int index, const void* data, std::size_t size) {
  static const BYTE EMPTY_TEXT = 0;
  Check(sqlite3_bind_blob64(statement_, index, size == 0 ? &EMPTY_TEXT : data, size, SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(sqlite3_bind_null(statement_, index));
  return *this;
}

bool Statement::Step() {
  int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return true;
  if (result == SQLITE_DONE) return false;
  throw ApiError{ErrorOf(handle_, result)};
}

void Statement::Run() {
  while (Step()) {
  }
}

// Cleared parameters read as NULL, so one left unbound in the next run does not keep its earlier
// value. The result of sqlite3_reset merely repeats a failure that Step has already thrown.
void Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

// Ask this before Text or Blob on the same column: SQLite does not define the type it reports
// after a conversion.
bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

// The text is fetched first, so that the byte count refers to its UTF-16 form. It is copied
// because SQLite's pointer ends with the next Step. NULL gives an empty string; use IsNull to tell
// them apart.
std::u16string Statement::Text(int column) const {
  const void* text = sqlite3_column_text16(statement_, column);
  if (text == nullptr) return {};
  std::size_t bytes = static_cast<std::size_t>(sqlite3_column_bytes16(statement_, column));
  return std::u16string(static_cast<const char16_t*>(text), bytes / 2);
}

// SQLite answers a null pointer for NULL and for a blob of length zero; both become an empty
// vector.
std::vector<BYTE> Statement::Blob(int column) const {
  const BYTE* data = static_cast<const BYTE*>(sqlite3_column_blob(statement_, column));
  std::size_t size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  return data == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(data, data + size);
}

// SQLite keeps this per connection, so read it under the same DatabaseLock as the insert, before
// another insert runs.
std::int64_t LastInsertId(const DatabaseLock& db) { return sqlite3_last_insert_rowid(db.Handle()); }

// Rows removed through ON DELETE CASCADE are not counted.
int ChangedRows(const DatabaseLock& db) { return sqlite3_changes(db.Handle()); }
