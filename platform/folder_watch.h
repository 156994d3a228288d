#ifndef XML2GDT_PLATFORM_FOLDER_WATCH_H_
#define XML2GDT_PLATFORM_FOLDER_WATCH_H_

#include <memory>
#include <string>
#include <vector>

/// How a wait for changes ended.
enum class WaitOutcome { kChanged, kTimedOut, kStopRequested };

/// The most names of changed entries kept for one folder between two
/// takeChanges(): beyond them, which entries changed counts as unknown.
const size_t kMaxChangedNames = 256;

/// What the notifications told about the entries of one folder.
struct FolderChanges {
  /// Which entries changed is not known: the folder was not watched, or
  /// watched anew, or more changed than were kept, or notifications were
  /// lost. Any entry may have changed.
  bool unknown = true;
  std::vector<std::string> names;  // else: the entries made, written, renamed or removed, each once
};

/// Change notifications on a few folders, and the wait of a resident program.
/// Its handles are released when it goes; it holds no more than one handle
/// per watched folder (Linux: one descriptor in all) and a fixed buffer each.
/// Changes the program makes itself in a watched folder wake it like others.
class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  /// Starts watching `folder` for entries created, written, renamed, removed
  /// or changed in size or time, and for the folder itself going away; false
  /// when the system cannot watch it (missing, no folder, out of handles,
  /// more than 63 folders on Windows): then the caller polls. Watching the
  /// same folder twice is harmless.
  bool add(const std::string& folder);

  /// Stops watching every folder (before adding them again, say after one
  /// has come back).
  void clear();

  /// Whether every folder added since the last clear() is still watched:
  /// false once one has been removed or moved away, and from then on until
  /// clear() (wait() reports the removal as a change; Linux tells it, on
  /// Windows this looks at each folder's path again, since the system does
  /// not report what happens to the folder itself).
  bool watchingAll() const;

  /// What the notifications told about the entries of `folder` (spelt as
  /// given to add()) since the last call for it or since it was added; then
  /// forgets it. Unknown for a folder not watched.
  FolderChanges takeChanges(const std::string& folder);

  /// Whether every change to the entries of the watched `folder` is
  /// reported, whoever makes it: false for a folder not watched, and for
  /// one on a network share (the system reports the changes made on this
  /// machine at most), which must be looked at.
  bool reportsAllChanges(const std::string& folder) const;

  /// Blocks until a change is reported in a watched folder, a stop is
  /// requested, or `timeoutMs` passes (a negative timeout never passes).
  /// All pending notifications are consumed, so one burst of changes wakes
  /// the caller once or a few times, never endlessly. A stop requested
  /// before the call is reported at once.
  WaitOutcome wait(int timeoutMs);

 private:
  struct System;
  std::unique_ptr<System> system_;
};

/// From now on the requests to end the program do not end the process: they
/// request a stop, which FolderWatch::wait reports and stopRequested() tells.
/// On Windows these are Ctrl+C, Ctrl+Break, closing the console window, logoff
/// and shutdown; on Linux SIGINT, SIGTERM and SIGHUP (the terminal closing),
/// where a signal ignored at the first call stays ignored (as it is for a job
/// started in the background). False when they cannot be caught.
bool catchStopRequests();

/// Whether a stop has been requested.
bool stopRequested();

/// Tells the stop handler that the program has finished what it was doing
/// and is about to end: on Windows the handler of a console close, logoff or
/// shutdown holds the process for up to 4.5 seconds until this is called,
/// since the system ends the process as soon as the handler returns.
void stopCompleted();

#endif  // XML2GDT_PLATFORM_FOLDER_WATCH_H_
