#include "platform/lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const LockKind kKinds[] = {LockKind::kHandOff, LockKind::kWatch, LockKind::kFileChange};

const char* nameOf(LockKind kind) {
  switch (kind) {
    case LockKind::kHandOff:
      return "hand-off";
    case LockKind::kFileChange:
      return "file change";
    case LockKind::kWatch:
    case LockKind::kExportWatch:
      break;
  }
  return "watch";
}

/// The names in the folder `path`.
std::set<std::string> namesIn(const std::string& path) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(ResultLockTest, TakenWhenFreeAndNothingLeftAfterRelease) {
  for (LockKind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    TempDir dir;
    const std::string result = dir.write("EDV1TOLX.GDT", "old result");
    {
      ResultLock lock(kind);
      EXPECT_FALSE(lock.taken());
      ASSERT_EQ(LockOutcome::kTaken, lock.take(result, 0));
      EXPECT_TRUE(lock.taken());
      EXPECT_TRUE(lockHeld(kind, result));
      lock.release();
      EXPECT_FALSE(lock.taken());
      EXPECT_FALSE(lockHeld(kind, result));
      EXPECT_EQ(std::set<std::string>{"EDV1TOLX.GDT"}, namesIn(dir.path()));

      // Taken again, then let go by the object going.
      ASSERT_EQ(LockOutcome::kTaken, lock.take(result, 0));
    }
    EXPECT_FALSE(lockHeld(kind, result));
    EXPECT_EQ(std::set<std::string>{"EDV1TOLX.GDT"}, namesIn(dir.path()));
    EXPECT_EQ("old result", readWhole(result));
  }
}

TEST(ResultLockTest, AnotherHolderMakesItBusyUntilItLetsGo) {
  for (LockKind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    TempDir dir;
    const std::string result = dir.path() + "/EDV1TOLX.GDT";
    ResultLock first(kind);
    ASSERT_EQ(LockOutcome::kTaken, first.take(result, 0));
    ResultLock second(kind);
    EXPECT_EQ(LockOutcome::kBusy, second.take(result, 0));
    EXPECT_EQ(LockOutcome::kBusy, second.take(result, 300));
    EXPECT_FALSE(second.taken());

    // Let go while the second one waits.
    std::thread holder([&first] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      first.release();
    });
    EXPECT_EQ(LockOutcome::kTaken, second.take(result, 10000));
    holder.join();
    EXPECT_TRUE(lockHeld(kind, result));
    second.release();
    EXPECT_TRUE(namesIn(dir.path()).empty());
  }
}

TEST(ResultLockTest, HandOffAndWatchLocksAreIndependent) {
  TempDir dir;
  const std::string result = dir.path() + "/EDV1TOLX.GDT";
  ResultLock handOff(LockKind::kHandOff);
  ResultLock watch(LockKind::kWatch);
  ASSERT_EQ(LockOutcome::kTaken, handOff.take(result, 0));
  EXPECT_FALSE(lockHeld(LockKind::kWatch, result));
  ASSERT_EQ(LockOutcome::kTaken, watch.take(result, 0));
  EXPECT_TRUE(lockHeld(LockKind::kHandOff, result));

  handOff.release();
  EXPECT_FALSE(lockHeld(LockKind::kHandOff, result));
  EXPECT_TRUE(lockHeld(LockKind::kWatch, result));
  // A watcher's own conversion takes the hand-off lock while it watches.
  EXPECT_EQ(LockOutcome::kTaken, handOff.take(result, 0));

  watch.release();
  EXPECT_TRUE(lockHeld(LockKind::kHandOff, result));
  EXPECT_FALSE(lockHeld(LockKind::kWatch, result));
  handOff.release();
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(ResultLockTest, UnavailableWhereNoLockCanBeAndNothingCreated) {
  TempDir dir;
  dir.write("file", "");
  fs::create_directories(dir.path() + "/blocked/EDV1TOLX.GDT.watch");
  fs::create_directories(dir.path() + "/blocked/EDV1TOLX.GDT.lock");
  const std::string blocked = dir.path() + "/blocked/EDV1TOLX.GDT";
  const std::set<std::string> before = namesIn(dir.path());
  struct Case {
    LockKind kind;
    std::string result;
    LockOutcome outcome;
  } cases[] = {
      {LockKind::kHandOff, dir.path() + "/none/EDV1TOLX.GDT", LockOutcome::kUnavailable},
      {LockKind::kWatch, dir.path() + "/none/EDV1TOLX.GDT", LockOutcome::kUnavailable},
      // A file where the result's folder should be.
      {LockKind::kHandOff, dir.path() + "/file/EDV1TOLX.GDT", LockOutcome::kUnavailable},
      {LockKind::kWatch, dir.path() + "/file/EDV1TOLX.GDT", LockOutcome::kUnavailable},
      // A folder in the place of the lock file: denied access, which is no
      // holder and lasts.
      {LockKind::kWatch, blocked, LockOutcome::kUnavailable},
#ifdef _WIN32
      {LockKind::kHandOff, blocked, LockOutcome::kUnavailable},
#else
      {LockKind::kHandOff, blocked, LockOutcome::kTaken},  // Linux locks the folder
#endif
      {LockKind::kHandOff, "", LockOutcome::kUnavailable},
      {LockKind::kWatch, "", LockOutcome::kUnavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.kind)) + " " + c.result);
    ResultLock lock(c.kind);
    EXPECT_EQ(c.outcome, lock.take(c.result, 300));
    EXPECT_EQ(c.outcome == LockOutcome::kTaken, lock.taken());
    EXPECT_EQ(c.outcome == LockOutcome::kTaken, lockHeld(c.kind, c.result));
    lock.release();
    EXPECT_FALSE(lockHeld(c.kind, c.result));
  }
  EXPECT_EQ(before, namesIn(dir.path()));
  EXPECT_EQ((std::set<std::string>{"EDV1TOLX.GDT.lock", "EDV1TOLX.GDT.watch"}),
            namesIn(dir.path() + "/blocked"));
}

#ifdef _WIN32

TEST(ResultLockTest, ReleasedLockFileStillOpenElsewhereIsNoLastingFailure) {
  TempDir dir;
  const std::string result = dir.path() + "\\EDV1TOLX.GDT";
  ResultLock first(LockKind::kHandOff);
  ASSERT_EQ(LockOutcome::kTaken, first.take(result, 0));
  // Opening for attributes only is not stopped by the lock's sharing mode; a
  // virus scanner does so. Closing the lock then leaves the file marked for
  // deletion until this handle closes too.
  const std::string lockFile = result + ".lock";
  HANDLE reader = CreateFileA(lockFile.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, reader);
  first.release();
  ResultLock second(LockKind::kHandOff);
  // Windows reports busy while the deletion waits; wine lets the file open.
  EXPECT_NE(LockOutcome::kUnavailable, second.take(result, 0));
  second.release();
  CloseHandle(reader);
  EXPECT_EQ(LockOutcome::kTaken, second.take(result, 0));
  second.release();
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

#else

namespace {

/// A child process that takes a lock at once and holds it until it is told
/// to let go, or is killed.
class Holder {
 public:
  Holder(LockKind kind, const std::string& result) {
    int report[2], command[2];
    if (pipe(report) != 0 || pipe(command) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      close(command[1]);
      ResultLock lock(kind);
      const char taken = lock.take(result, 0) == LockOutcome::kTaken ? 't' : 'n';
      if (write(report[1], &taken, 1) != 1) _exit(1);
      char go;
      if (read(command[0], &go, 1) == 1) lock.release();
      _exit(0);
    }
    close(report[1]);
    close(command[0]);
    command_ = command[1];
    char taken = 'n';
    holding_ = pid_ > 0 && read(report[0], &taken, 1) == 1 && taken == 't';
    close(report[0]);
  }
  ~Holder() { kill(); }

  /// Whether the child took the lock.
  bool holding() const { return holding_; }

  /// Tells the child to let go and end; waits for its end.
  void letGo() {
    if (pid_ <= 0) return;
    const char go = 'g';
    if (write(command_, &go, 1) == 1) waitpid(pid_, nullptr, 0);
    end();
  }

  /// Kills the child with SIGKILL; waits for its end.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    end();
  }

 private:
  void end() {
    close(command_);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int command_ = -1;
  bool holding_ = false;
};

}  // namespace

TEST(ResultLockProcessTest, BusyWhileAnotherProcessHoldsItTakenOnceItLetsGo) {
  for (LockKind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    TempDir dir;
    const std::string result = dir.path() + "/EDV1TOLX.GDT";
    Holder holder(kind, result);
    ASSERT_TRUE(holder.holding());
    EXPECT_TRUE(lockHeld(kind, result));
    ResultLock lock(kind);
    EXPECT_EQ(LockOutcome::kBusy, lock.take(result, 0));
    EXPECT_EQ(LockOutcome::kBusy, lock.take(result, 300));

    // Let go while this one waits.
    std::thread release([&holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      holder.letGo();
    });
    EXPECT_EQ(LockOutcome::kTaken, lock.take(result, 10000));
    release.join();
    lock.release();
    EXPECT_TRUE(namesIn(dir.path()).empty());
  }
}

TEST(ResultLockProcessTest, TakenAtOnceWhenTheHolderIsKilled) {
  for (LockKind kind : kKinds) {
    SCOPED_TRACE(nameOf(kind));
    TempDir dir;
    const std::string result = dir.path() + "/EDV1TOLX.GDT";
    Holder holder(kind, result);
    ASSERT_TRUE(holder.holding());
    holder.kill();
    EXPECT_FALSE(lockHeld(kind, result));
    // A killed watcher leaves its file, a killed change of a shared file
    // its lock file; the hand-off lock on the folder leaves nothing.
    const std::set<std::string> left = namesIn(dir.path());
    std::set<std::string> expected;
    if (kind == LockKind::kWatch) expected.insert("EDV1TOLX.GDT.watch");
    if (kind == LockKind::kFileChange) expected.insert("EDV1TOLX.GDT.lock");
    EXPECT_EQ(expected, left);
    ResultLock lock(kind);
    EXPECT_EQ(LockOutcome::kTaken, lock.take(result, 0));
    lock.release();
    EXPECT_TRUE(namesIn(dir.path()).empty());
  }
}

TEST(ResultLockProcessTest, FolderPermissionsForAnotherUser) {
  TempDir dir;
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  const std::string readOnly = dir.path() + "/read-only";
  const std::string leftover = dir.path() + "/read-only-leftover";
  const std::string unlisted = dir.path() + "/write-only";
  fs::create_directory(readOnly);
  fs::create_directory(leftover);
  fs::create_directory(unlisted);
  std::ofstream(leftover + "/EDV1TOLX.GDT.watch").close();
  fs::permissions(leftover + "/EDV1TOLX.GDT.watch", fs::perms::owner_read | fs::perms::owner_write |
                                                        fs::perms::group_read |
                                                        fs::perms::others_read);
  const fs::perms rx = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  const fs::perms wx = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                       fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec;
  fs::permissions(readOnly, rx);
  fs::permissions(leftover, rx);
  fs::permissions(unlisted, wx);
  struct Case {
    LockKind kind;
    std::string folder;
    char outcome;  // 't' taken, 'b' busy, 'u' unavailable
  } cases[] = {
      // A folder that cannot be written can still be locked...
      {LockKind::kHandOff, readOnly, 't'},
      // ...but no watch file can be created in it, only one left there used.
      {LockKind::kWatch, readOnly, 'u'},
      {LockKind::kWatch, leftover, 't'},
      // A folder that cannot be read cannot be opened to be locked.
      {LockKind::kHandOff, unlisted, 'u'},
      {LockKind::kWatch, unlisted, 't'},
  };
  int report[2];
  ASSERT_EQ(0, pipe(report));
  const pid_t child = fork();
  ASSERT_LE(0, child);
  if (child == 0) {
    // Root may do anything: take the outcomes as an ordinary user.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(1);
    for (const Case& c : cases) {
      ResultLock lock(c.kind);
      const LockOutcome outcome = lock.take(c.folder + "/EDV1TOLX.GDT", 0);
      const char got = outcome == LockOutcome::kTaken ? 't'
                       : outcome == LockOutcome::kBusy ? 'b'
                                                       : 'u';
      if (write(report[1], &got, 1) != 1) _exit(1);
    }
    _exit(0);
  }
  close(report[1]);
  std::string got;
  char outcome;
  while (read(report[0], &outcome, 1) == 1) got += outcome;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string expected;
  for (const Case& c : cases) expected += c.outcome;
  EXPECT_EQ(expected, got);
  // Nothing left where a watch file could be removed; the leftover stays in
  // the folder that cannot be written.
  EXPECT_TRUE(namesIn(readOnly).empty());
  EXPECT_EQ(std::set<std::string>{"EDV1TOLX.GDT.watch"}, namesIn(leftover));
  fs::permissions(unlisted, fs::perms::owner_all);
  EXPECT_TRUE(namesIn(unlisted).empty());
  fs::permissions(readOnly, fs::perms::owner_all);
  fs::permissions(leftover, fs::perms::owner_all);
}

#endif
