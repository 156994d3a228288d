#include "history/history.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "history/sqlite_db.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

/// The application id in the file's header that marks a history of this
/// program ("x2gd"); any other SQLite file is not one.
constexpr uint32_t kApplicationId = 0x78326764;

/// The schema of version 1, made in the transaction of the first write.
const char kSchema[] =
    "CREATE TABLE examination ("
    " id INTEGER PRIMARY KEY,"
    " patient TEXT NOT NULL,"
    " identity TEXT NOT NULL,"
    " examined TEXT NOT NULL,"
    " model TEXT NOT NULL,"
    " serial TEXT NOT NULL,"
    " export_name TEXT NOT NULL,"
    " report_name TEXT,"
    " UNIQUE (patient, identity));"
    "CREATE INDEX examination_by_time ON examination (patient, examined);"
    "CREATE INDEX examination_by_model ON examination (patient, model, examined);"
    "CREATE TABLE examination_value ("
    " examination INTEGER NOT NULL REFERENCES examination (id) ON DELETE CASCADE,"
    " test TEXT NOT NULL,"
    " place INTEGER NOT NULL,"
    " text TEXT NOT NULL,"
    " number REAL,"
    " PRIMARY KEY (examination, test)) WITHOUT ROWID;"
    "PRAGMA application_id = 2016569188;"  // kApplicationId
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 2016569188u, "the schema's application id");
static_assert(kHistorySchemaVersion == 1, "the schema text is of version 1");

/// The columns of an examination row, in the order examinationOf reads them.
const char kExaminationColumns[] =
    "SELECT id, patient, identity, examined, model, serial, export_name, report_name "
    "FROM examination ";

/// What the first bytes of a file say it is.
enum class FileStart {
  kEmpty,       // no byte: a database without a schema yet
  kOurs,        // a history of this program, of this schema or an older one
  kNewer,       // a history of a newer schema
  kForeign,     // anything else
  kUnreadable,  // the file could not be opened or read
};

/// A 4-byte big-endian number of the header.
uint32_t headerNumber(const unsigned char* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

/// The file at `path` told from its header (the first 100 bytes of an
/// SQLite file: its format text, the schema version at 60, the application
/// id at 68), read without a lock: these bytes change only when a file is
/// made, so a write going on elsewhere does not matter.
FileStart fileStartOf(const std::string& path, int* version) {
  SqliteDb db;
  unsigned char header[100];
  int64_t size = 0;
  if (db.open(path, OpenMode::kReadOnly, 0) != SQLITE_OK) return FileStart::kUnreadable;
  if (!db.readFileStart(header, sizeof(header), &size)) return FileStart::kUnreadable;
  // SQLite's Unix layer reports a file of one byte as empty (a byte it may
  // write itself): only a file without a byte other than zero is.
  if (size == 0) return header[0] == 0 ? FileStart::kEmpty : FileStart::kForeign;
  static const char kFormat[] = "SQLite format 3";  // and its terminating zero byte
  if (size < static_cast<int64_t>(sizeof(header)) ||
      std::memcmp(header, kFormat, sizeof(kFormat)) != 0 ||
      headerNumber(header + 68) != kApplicationId)
    return FileStart::kForeign;
  const uint32_t schema = headerNumber(header + 60);
  if (schema == 0) return FileStart::kForeign;
  if (schema > static_cast<uint32_t>(kHistorySchemaVersion)) return FileStart::kNewer;
  *version = static_cast<int>(schema);
  return FileStart::kOurs;
}

/// A history file's state, with what its header says.
struct Probe {
  HistoryFileState state = HistoryFileState::kMissing;
  FileStart start = FileStart::kUnreadable;
  int version = 0;
};

Probe probeOf(const std::string& path) {
  Probe probe;
  switch (kindOf(path)) {
    case PathKind::kMissing: {
      // A folder whose kind cannot be read is tried all the same.
      const PathKind folder = kindOf(folderOfPath(path));
      probe.state = folder == PathKind::kFolder || folder == PathKind::kUnknown
                        ? HistoryFileState::kMissing
                        : HistoryFileState::kNoFolder;
      return probe;
    }
    case PathKind::kFolder:
    case PathKind::kOther:
      probe.state = HistoryFileState::kNotUsable;
      return probe;
    case PathKind::kFile:
    case PathKind::kUnknown:
      break;
  }
  probe.start = fileStartOf(path, &probe.version);
  const bool usable = probe.start == FileStart::kEmpty || probe.start == FileStart::kOurs;
  probe.state = usable ? HistoryFileState::kUsable : HistoryFileState::kNotUsable;
  return probe;
}

/// The fault of SQLite's result `code` in a read or a write.
HistoryFault faultOf(int code, bool write) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return HistoryFault::kBusy;
    case SQLITE_FULL:
      return HistoryFault::kFull;
    case SQLITE_NOTADB:
      return HistoryFault::kNotUsable;
    default:
      return write ? HistoryFault::kCannotWrite : HistoryFault::kCannotRead;
  }
}

HistoryStatus failure(HistoryFault fault, std::string detail) {
  HistoryStatus status;
  status.fault = fault;
  status.detail = std::move(detail);
  return status;
}

/// The failure of the last call on `db`.
HistoryStatus failureOf(const SqliteDb& db, bool write) {
  return failure(faultOf(db.errorCode(), write), db.errorText());
}

/// The failure a probe's state stands for; kNone for a usable or missing file.
HistoryStatus failureOfState(HistoryFileState state) {
  if (state == HistoryFileState::kNoFolder)
    return failure(HistoryFault::kNoFolder, "the folder is not there");
  if (state == HistoryFileState::kNotUsable)
    return failure(HistoryFault::kNotUsable, "not a history file of this program's schema");
  return HistoryStatus();
}

/// `text` ("2026-12-15 09:41:12") as a local time; false when it is not one.
bool timeOfText(const std::string& text, LocalTime* time) {
  char end = 0;
  return std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &time->year, &time->month,
                     &time->day, &time->hour, &time->minute, &time->second, &end) == 6;
}

/// Five years before `time`, as the history's time text. 29 February
/// stays so and sorts as the day after 28 February.
std::string fiveYearsBefore(const LocalTime& time) {
  LocalTime earlier = time;
  earlier.year -= 5;
  return historyTimeText(earlier);
}

/// An open connection with the settings every call uses; for writing also
/// the rollback journal, flushes on commit and deleted rows overwritten.
HistoryStatus openSession(const std::string& path, int busyTimeoutMs, bool write, SqliteDb* db) {
  if (db->open(path, write ? OpenMode::kCreate : OpenMode::kReadWrite, busyTimeoutMs) != SQLITE_OK)
    return failureOf(*db, write);
  const char* settings =
      "PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; PRAGMA trusted_schema = OFF;";
  if (db->exec(settings) != SQLITE_OK) return failureOf(*db, write);
  if (!write) return HistoryStatus();
  // Setting the journal mode reads the file; a file set to WAL by another
  // program is set back.
  if (db->exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;"
               "PRAGMA secure_delete = ON;") != SQLITE_OK)
    return failureOf(*db, write);
  return HistoryStatus();
}

/// One pragma's number on `db`.
bool pragmaNumber(SqliteDb& db, const char* sql, int64_t* number) {
  SqliteStatement statement(db, sql);
  if (statement.code() != SQLITE_OK || statement.step() != SQLITE_ROW) return false;
  *number = statement.integer(0);
  return true;
}

/// Inside the write transaction: the schema made in an empty database, or
/// the file found to be a history this program may write.
HistoryStatus readyToWrite(SqliteDb& db) {
  int64_t application = 0, version = 0, objects = 0;
  if (!pragmaNumber(db, "PRAGMA application_id", &application) ||
      !pragmaNumber(db, "PRAGMA user_version", &version) ||
      !pragmaNumber(db, "SELECT count(*) FROM sqlite_schema", &objects))
    return failureOf(db, true);
  if (application == 0 && version == 0 && objects == 0)
    return db.exec(kSchema) == SQLITE_OK ? HistoryStatus() : failureOf(db, true);
  if (application != kApplicationId || version < 1 || version > kHistorySchemaVersion)
    return failureOfState(HistoryFileState::kNotUsable);
  return HistoryStatus();
}

/// Runs `work(db)` in a write transaction on the file at `path`, and commits
/// it; on any failure nothing of it stays.
template <typename Work>
HistoryStatus inWriteTransaction(const std::string& path, int busyTimeoutMs, Work work) {
  const HistoryStatus refused = failureOfState(probeOf(path).state);
  if (!refused.ok()) return refused;
  SqliteDb db;
  HistoryStatus status = openSession(path, busyTimeoutMs, true, &db);
  if (!status.ok()) return status;
  // The write lock first, so that no other writer comes between the check
  // of the schema and the work.
  if (db.exec("BEGIN IMMEDIATE") != SQLITE_OK) return failureOf(db, true);
  status = readyToWrite(db);
  if (status.ok()) status = work(db);
  if (status.ok() && db.exec("COMMIT") != SQLITE_OK) status = failureOf(db, true);
  // A failed statement or commit may have left the transaction open.
  if (!status.ok()) db.exec("ROLLBACK");
  return status;
}

/// Runs `work(db)` in a read transaction on the file at `path`; a missing or
/// empty file runs no work (it holds nothing).
template <typename Work>
HistoryStatus inReadTransaction(const std::string& path, int busyTimeoutMs, Work work) {
  const Probe probe = probeOf(path);
  const HistoryStatus refused = failureOfState(probe.state);
  if (!refused.ok()) return refused;
  if (probe.state == HistoryFileState::kMissing || probe.start == FileStart::kEmpty)
    return HistoryStatus();
  // Read-write, so that a write of ours cut short is rolled back first, as
  // SQLite does for any reader that may write; nothing else is written.
  SqliteDb db;
  HistoryStatus status = openSession(path, busyTimeoutMs, false, &db);
  if (!status.ok()) return status;
  // The read lock taken at once, so that a lock held elsewhere is waited for
  // once, not by each statement.
  int64_t objects = 0;
  if (db.exec("BEGIN") != SQLITE_OK ||
      !pragmaNumber(db, "SELECT count(*) FROM sqlite_schema", &objects))
    return failureOf(db, false);
  status = work(db);
  db.exec(status.ok() ? "COMMIT" : "ROLLBACK");
  return status;
}

/// The examination of the current row of a statement over
/// kExaminationColumns, with its values; false when a value cannot be read.
bool examinationOf(SqliteStatement& row, SqliteStatement& values, HistoryExamination* found) {
  found->patient = row.text(1);
  found->identity = row.text(2);
  if (!timeOfText(row.text(3), &found->examined)) found->examined = LocalTime();
  found->model = row.text(4);
  found->serial = row.text(5);
  found->exportName = row.text(6);
  found->reportName = row.text(7);
  values.reset();
  values.bind(1, row.integer(0));
  while (values.step() == SQLITE_ROW)
    found->values.push_back({values.text(0), values.text(1), values.number(2)});
  return values.code() == SQLITE_DONE;
}

/// Every examination that `query` (over kExaminationColumns, its parameters
/// bound by `bind`) yields, appended to `found`.
template <typename Bind>
HistoryStatus examinationsOf(SqliteDb& db, const std::string& query, Bind bind,
                             std::vector<HistoryExamination>* found) {
  SqliteStatement rows(db, query.c_str());
  SqliteStatement values(db,
                         "SELECT test, text, number FROM examination_value "
                         "WHERE examination = ?1 ORDER BY place");
  if (rows.code() != SQLITE_OK || values.code() != SQLITE_OK) return failureOf(db, false);
  bind(rows);
  while (rows.step() == SQLITE_ROW) {
    found->emplace_back();
    if (!examinationOf(rows, values, &found->back())) return failureOf(db, false);
  }
  return rows.code() == SQLITE_DONE ? HistoryStatus() : failureOf(db, false);
}

/// Removes the examinations `where` selects (its parameters bound by
/// `bind`), after reading them into `removed`.
template <typename Bind>
HistoryStatus removeWhere(SqliteDb& db, const std::string& where, const std::string& order,
                          Bind bind, std::vector<HistoryExamination>* removed) {
  HistoryStatus status = examinationsOf(db, kExaminationColumns + where + order, bind, removed);
  if (!status.ok())
    return failure(
        status.fault == HistoryFault::kCannotRead ? HistoryFault::kCannotWrite : status.fault,
        status.detail);
  SqliteStatement remove(db, ("DELETE FROM examination " + where).c_str());
  if (remove.code() != SQLITE_OK) return failureOf(db, true);
  bind(remove);
  return remove.step() == SQLITE_DONE ? HistoryStatus() : failureOf(db, true);
}

/// Whether the file at `path` is missing or empty: nothing to remove there,
/// and nothing to create for it.
bool holdsNothing(const std::string& path) {
  const Probe probe = probeOf(path);
  return probe.state == HistoryFileState::kMissing ||
         (probe.state == HistoryFileState::kUsable && probe.start == FileStart::kEmpty);
}

/// Keeps one examination; `*added` counts it when it was not kept before.
HistoryStatus keepOne(SqliteDb& db, const HistoryExamination& examination, int* added) {
  SqliteStatement row(db,
                      "INSERT OR IGNORE INTO examination (patient, identity, examined, model, "
                      "serial, export_name, report_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (row.code() != SQLITE_OK) return failureOf(db, true);
  row.bind(1, examination.patient);
  row.bind(2, examination.identity);
  row.bind(3, historyTimeText(examination.examined));
  row.bind(4, examination.model);
  row.bind(5, examination.serial);
  row.bind(6, examination.exportName);
  if (!examination.reportName.empty()) row.bind(7, examination.reportName);
  if (row.step() != SQLITE_DONE) return failureOf(db, true);
  if (db.changes() == 0) return HistoryStatus();  // kept before: left as it is
  const int64_t id = db.lastInsertId();
  SqliteStatement value(db,
                        "INSERT OR IGNORE INTO examination_value (examination, test, place, "
                        "text, number) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (value.code() != SQLITE_OK) return failureOf(db, true);
  value.bind(1, id);
  int64_t place = 0;
  for (const HistoryValue& each : examination.values) {
    value.reset();
    value.bind(2, each.test);
    value.bind(3, place++);
    value.bind(4, each.text);
    value.bind(5, each.number);
    if (value.step() != SQLITE_DONE) return failureOf(db, true);
  }
  ++*added;
  return HistoryStatus();
}

}  // namespace

std::string historyTimeText(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return text;
}

std::string historyTimeKey(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d%02d%02d_%02d%02d%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

bool historyTimeOfKey(const std::string& key, LocalTime* time) {
  if (key.size() != 15 || key[8] != '_') return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (i != 8 && (key[i] < '0' || key[i] > '9')) return false;
  auto number = [&key](size_t from, size_t digits) { return std::stoi(key.substr(from, digits)); };
  LocalTime found{
      number(0, 4), number(4, 2), number(6, 2), number(9, 2), number(11, 2), number(13, 2), 0};
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = found.year % 4 == 0 && (found.year % 100 != 0 || found.year % 400 == 0);
  if (found.month < 1 || found.month > 12 || found.day < 1 || found.day > kDays[found.month - 1] ||
      (found.month == 2 && found.day == 29 && !leap) || found.hour > 23 || found.minute > 59 ||
      found.second > 59)
    return false;
  *time = found;
  return true;
}

HistoryFile::HistoryFile(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {}

HistoryFileState HistoryFile::probe() const { return probeOf(path_).state; }

HistoryFigures HistoryFile::figures() const {
  HistoryFigures figures;
  const Probe probe = probeOf(path_);
  figures.state = probe.state;
  if (probe.state != HistoryFileState::kUsable) return figures;
  figures.schemaVersion = probe.version;
  {
    // Opened for writing, nothing read or written: SQLite opens a file it
    // may not write read-only.
    SqliteDb db;
    figures.writable =
        db.open(path_, OpenMode::kReadWrite, busyTimeoutMs_) == SQLITE_OK && !db.readOnly();
  }
  if (probe.start == FileStart::kEmpty) {
    figures.examinations = 0;
    return figures;
  }
  // Read-only: a write cut short stays for the next write to roll back, and
  // cannot be counted past meanwhile.
  SqliteDb db;
  int64_t count = 0;
  if (db.open(path_, OpenMode::kReadOnly, busyTimeoutMs_) == SQLITE_OK &&
      pragmaNumber(db, "SELECT count(*) FROM examination", &count))
    figures.examinations = count;
  return figures;
}

HistoryStatus HistoryFile::keep(const std::vector<HistoryExamination>& examinations,
                                int* added) const {
  int kept = 0;
  if (added) *added = 0;
  const bool any =
      std::any_of(examinations.begin(), examinations.end(),
                  [](const HistoryExamination& each) { return !each.patient.empty(); });
  if (!any) return HistoryStatus();
  const HistoryStatus status = inWriteTransaction(path_, busyTimeoutMs_, [&](SqliteDb& db) {
    for (const HistoryExamination& examination : examinations) {
      if (examination.patient.empty()) continue;
      const HistoryStatus one = keepOne(db, examination, &kept);
      if (!one.ok()) return one;
    }
    return HistoryStatus();
  });
  if (added) *added = status.ok() ? kept : 0;
  return status;
}

HistoryStatus HistoryFile::earlier(const std::string& patient, const LocalTime& before, int limit,
                                   std::vector<HistoryExamination>* found) const {
  found->clear();
  const HistoryStatus status = inReadTransaction(path_, busyTimeoutMs_, [&](SqliteDb& db) {
    return examinationsOf(
        db,
        std::string(kExaminationColumns) +
            "WHERE patient = ?1 AND examined < ?2 ORDER BY examined DESC, id DESC LIMIT ?3",
        [&](SqliteStatement& query) {
          query.bind(1, patient);
          query.bind(2, historyTimeText(before));
          query.bind(3, static_cast<int64_t>(limit));
        },
        found);
  });
  if (!status.ok()) found->clear();
  return status;
}

HistoryStatus HistoryFile::series(const std::string& patient, const std::string& model,
                                  const LocalTime& before, const std::string& rightTest,
                                  const std::string& leftTest, int limit,
                                  std::vector<HistoryPoint>* points) const {
  points->clear();
  const HistoryStatus status = inReadTransaction(path_, busyTimeoutMs_, [&](SqliteDb& db) {
    SqliteStatement query(
        db,
        "SELECT e.examined, r.number, l.number FROM examination AS e "
        "LEFT JOIN examination_value AS r ON r.examination = e.id AND r.test = ?4 "
        "LEFT JOIN examination_value AS l ON l.examination = e.id AND l.test = ?5 "
        "WHERE e.patient = ?1 AND e.model = ?2 AND e.examined >= ?3 AND e.examined < ?6 "
        "AND (r.number IS NOT NULL OR l.number IS NOT NULL) "
        "ORDER BY e.examined DESC, e.id DESC LIMIT ?7");
    if (query.code() != SQLITE_OK) return failureOf(db, false);
    query.bind(1, patient);
    query.bind(2, model);
    query.bind(3, fiveYearsBefore(before));
    query.bind(4, rightTest);
    query.bind(5, leftTest);
    query.bind(6, historyTimeText(before));
    query.bind(7, static_cast<int64_t>(limit));
    while (query.step() == SQLITE_ROW) {
      HistoryPoint point;
      if (!timeOfText(query.text(0), &point.examined)) continue;
      point.right = query.number(1);
      point.left = query.number(2);
      points->push_back(point);
    }
    if (query.code() != SQLITE_DONE) return failureOf(db, false);
    std::reverse(points->begin(), points->end());
    return HistoryStatus();
  });
  if (!status.ok()) points->clear();
  return status;
}

HistoryStatus HistoryFile::list(const std::string& patient,
                                std::vector<HistoryExamination>* found) const {
  found->clear();
  const HistoryStatus status = inReadTransaction(path_, busyTimeoutMs_, [&](SqliteDb& db) {
    return examinationsOf(
        db, std::string(kExaminationColumns) + "WHERE patient = ?1 ORDER BY examined, id",
        [&](SqliteStatement& query) { query.bind(1, patient); }, found);
  });
  if (!status.ok()) found->clear();
  return status;
}

HistoryStatus HistoryFile::forget(const std::string& patient, const LocalTime& examined,
                                  std::vector<HistoryExamination>* removed) const {
  removed->clear();
  if (holdsNothing(path_)) return HistoryStatus();
  const HistoryStatus status = inWriteTransaction(path_, busyTimeoutMs_, [&](SqliteDb& db) {
    return removeWhere(
        db, "WHERE patient = ?1 AND examined = ?2 ", "ORDER BY id",
        [&](SqliteStatement& query) {
          query.bind(1, patient);
          query.bind(2, historyTimeText(examined));
        },
        removed);
  });
  if (!status.ok()) removed->clear();
  return status;
}

HistoryStatus HistoryFile::forgetAll(const std::string& patient,
                                     std::vector<HistoryExamination>* removed) const {
  removed->clear();
  if (holdsNothing(path_)) return HistoryStatus();
  const HistoryStatus status = inWriteTransaction(path_, busyTimeoutMs_, [&](SqliteDb& db) {
    return removeWhere(
        db, "WHERE patient = ?1 ", "ORDER BY examined, id",
        [&](SqliteStatement& query) { query.bind(1, patient); }, removed);
  });
  if (!status.ok()) removed->clear();
  return status;
}
