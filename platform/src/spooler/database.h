// The state database, <state>/spooler.db: printers, drivers, printer data,
// forms, print processors, jobs and the registry. One connection per process,
// used under one process-wide lock; every change runs in a BEGIN IMMEDIATE
// transaction, so concurrent processes queue for the write lock (with a busy
// timeout) instead of overwriting each other, and a write cut short by a crash
// leaves the old state.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pxwin/types.h"

struct sqlite3;
struct sqlite3_stmt;

// Holds the process lock and the open connection (opened, or reopened after
// the state directory changed or the process forked, on construction). Throws
// ApiError when the database cannot be opened.
class DatabaseLock {
 public:
  DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;
  sqlite3* Handle() const { return handle_; }

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  sqlite3* handle_;
};

// A transaction: BEGIN IMMEDIATE for writing, BEGIN for a consistent read.
// Rolled back unless committed.
class Transaction {
 public:
  enum Kind { READ, WRITE };
  Transaction(const DatabaseLock& db, Kind kind);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  sqlite3* handle_;
  bool open_;
};

// One prepared statement. Failures throw ApiError with the matching Windows
// code (ERROR_BUSY, ERROR_DISK_FULL, ERROR_FILE_CORRUPT …).
class Statement {
 public:
  Statement(const DatabaseLock& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::u16string_view text);
  Statement& BindBlob(int index, const void* data, std::size_t size);
  Statement& BindNull(int index);
  // True while there is a row.
  bool Step();
  // Runs a statement that answers no rows.
  void Run();
  // Resets for another run with new parameters.
  void Reset();

  // Columns are numbered from 0.
  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  std::u16string Text(int column) const;
  std::vector<BYTE> Blob(int column) const;

 private:
  sqlite3* handle_;
  sqlite3_stmt* statement_;
};

// Id of the last inserted row.
std::int64_t LastInsertId(const DatabaseLock& db);
// Rows changed by the last statement.
int ChangedRows(const DatabaseLock& db);
