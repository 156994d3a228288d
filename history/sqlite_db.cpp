/*
 * Wraps SQLite's C interface in two owners, a connection and a prepared statement. A connection
 * must be opened before use, as its other calls and its statements work on the handle that opening
 * stores. A statement is prepared on construction, then bound, stepped for as long as rows come,
 * and reset before another run. Failures come back as SQLite result codes or false, not as
 * exceptions.
 */
#include "history/sqlite_db.h"

#include <sqlite3.h>

#include <cstring>

namespace {

/// SQLite set up once for this process: a file name is a file name, never a
/// "file:" URI with options of its own (Debian's build takes URIs by default).
bool sqliteReady() {
  // A function-local static runs its initializer once, even when several threads arrive together;
  // later calls get the stored result.
  static const bool ready = [] {
    // Must come before sqlite3_initialize(): SQLite takes this setting only while it is not
    // initialized.
    sqlite3_config(SQLITE_CONFIG_URI, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  return ready;
}

}  // namespace

// The v2 close accepts statements that are still alive: the connection then goes with the last of
// them. A null handle is a no-op.
SqliteDb::~SqliteDb() { sqlite3_close_v2(db_); }

int SqliteDb::open(const std::string& path, OpenMode mode, int busyTimeoutMs) {
  if (!sqliteReady()) return SQLITE_ERROR;
  int flags = SQLITE_OPEN_READONLY;
  if (mode == OpenMode::kReadWrite) flags = SQLITE_OPEN_READWRITE;
  if (mode == OpenMode::kCreate) flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  // SQLite leaves the handle null only when it cannot allocate one. After other failures it
  // exists, so errorText() can explain them and the destructor releases it.
  if (db_ == nullptr) return SQLITE_NOMEM;
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  return code;
}

int SqliteDb::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

bool SqliteDb::readFileStart(unsigned char* bytes, int size, int64_t* fileSize) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr)
    return false;
  sqlite3_int64 length = 0;
  if (file->pMethods->xFileSize(file, &length) != SQLITE_OK) return false;
  *fileSize = length;
  // Clears the buffer first, so it holds no stale bytes even when the read fails.
  std::memset(bytes, 0, static_cast<size_t>(size));
  // A short read fills the rest with zeros and says so: a short file is fine.
  const int code = file->pMethods->xRead(file, bytes, size, 0);
  // With 100 bytes asked of a 40-byte file, bytes 40 to 99 are zero and the call succeeds.
  return code == SQLITE_OK || code == SQLITE_IOERR_SHORT_READ;
}

// SQLite answers -1 for an unknown database name, hence the comparison with 1.
bool SqliteDb::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

int64_t SqliteDb::changes() const { return sqlite3_changes(db_); }

int64_t SqliteDb::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

std::string SqliteDb::errorText() const {
  if (db_ == nullptr) return "out of memory";
  return std::string(sqlite3_errmsg(db_)) + " (" + std::to_string(sqlite3_extended_errcode(db_)) +
         ")";
}

int SqliteDb::errorCode() const {
  return db_ == nullptr ? SQLITE_NOMEM : sqlite3_extended_errcode(db_);
}

SqliteStatement::SqliteStatement(SqliteDb& db, const char* sql) {
  code_ = sqlite3_prepare_v2(db.handle(), sql, -1, &statement_, nullptr);
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::bind(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go before step().
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, int64_t number) {
  sqlite3_bind_int64(statement_, index, number);
}

void SqliteStatement::bind(int index, const std::optional<double>& number) {
  if (number)
    sqlite3_bind_double(statement_, index, *number);
  else
    sqlite3_bind_null(statement_, index);
}

int SqliteStatement::step() {
  code_ = sqlite3_step(statement_);
  return code_;
}

void SqliteStatement::reset() { sqlite3_reset(statement_); }

std::string SqliteStatement::text(int column) const {
  // The text is fetched before its byte count, since fetching may convert the column and change
  // its length.
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
}

int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::optional<double> SqliteStatement::number(int column) const {
  // Asked first, because a NULL column would otherwise read as 0.0.
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(statement_, column);
}
