#ifndef XML2GDT_HISTORY_SQLITE_DB_H_
#define XML2GDT_HISTORY_SQLITE_DB_H_

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A thin hold on SQLite for the history: a connection and its statements,
// each closed when its object goes. Calls return SQLite's result codes.

/// How a connection opens its file.
enum class OpenMode {
  kReadOnly,   // never writes (nor rolls back a write cut short)
  kReadWrite,  // the file must be there; opened read-only when it cannot be written
  kCreate,     // as kReadWrite, a missing file created empty
};

/// One connection to an SQLite file, closed when the object goes.
class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  /// Opens the file at `path` (UTF-8 on Windows, as the program's paths are;
  /// never taken as a "file:" URI) as `mode` says; a lock held by another
  /// connection is waited for up to `busyTimeoutMs`. Returns the result code.
  int open(const std::string& path, OpenMode mode, int busyTimeoutMs);
  /// Runs `sql`, statements without results; returns the result code.
  int exec(const char* sql);
  /// The first `size` bytes of the file read as they lie, without a lock and
  /// without the journal (bytes past the file's end are zero), and the
  /// file's size. False when the file could not be read.
  bool readFileStart(unsigned char* bytes, int size, int64_t* fileSize);
  /// Whether the file was opened read-only (also when the system refused writing).
  bool readOnly() const;
  /// The changes made by the last statement.
  int64_t changes() const;
  /// The row id the last insert made.
  int64_t lastInsertId() const;
  /// SQLite's text for the last failure, with its extended code.
  std::string errorText() const;
  /// The last failure's extended result code.
  int errorCode() const;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

/// One prepared statement of a connection, finalized when the object goes.
/// Parameters and columns count from 1 and 0, as in SQLite.
class SqliteStatement {
 public:
  /// Prepares `sql` on `db`; code() tells whether that worked.
  SqliteStatement(SqliteDb& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  /// The result of preparing, then of the last step.
  int code() const { return code_; }
  void bind(int index, const std::string& text);
  void bind(int index, int64_t number);
  /// Binds the number, or NULL for none.
  void bind(int index, const std::optional<double>& number);
  /// Runs the statement to its next row: SQLITE_ROW, SQLITE_DONE or a failure.
  int step();
  /// Makes the statement ready to run again; its bindings stay.
  void reset();
  /// A column of the current row: its text ("" for NULL), its integer, its
  /// number (none for NULL).
  std::string text(int column) const;
  int64_t integer(int column) const;
  std::optional<double> number(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int code_ = 0;
};

#endif  // XML2GDT_HISTORY_SQLITE_DB_H_
