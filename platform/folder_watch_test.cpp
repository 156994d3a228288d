#include "platform/folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

/// How long a change that must be reported may take: far more than it does.
const int kReportMs = 10000;

/// How long a folder must stay quiet to count as quiet.
const int kQuietMs = 300;

/// How many more times `watch` reports a change before it stays quiet for
/// kQuietMs; stops counting after `limit` + 1.
int wakesUntilQuiet(FolderWatch* watch, int limit) {
  int wakes = 0;
  while (wakes <= limit && watch->wait(kQuietMs) == WaitOutcome::kChanged) ++wakes;
  return wakes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(FolderWatchTest, EachKindOfChangeWakesTheWait) {
  // A file held open by a slow writer, growing while the watch waits.
  std::FILE* growing = nullptr;
  using Step = std::function<void(const std::string& folder, const std::string& outside)>;
  const Step nothing = [](const std::string&, const std::string&) {};
  struct Case {
    const char* what;
    Step before;  // runs before the folder is watched
    Step change;  // runs while it is watched
  } cases[] = {
      {"file created", nothing,
       [](const std::string& folder, const std::string&) { writeFile(folder + "/e.xml", "<a/>"); }},
      {"open file grows",
       [&](const std::string& folder, const std::string&) {
         growing = std::fopen((folder + "/e.xml").c_str(), "wb");
         std::fputs("<a>", growing);
         std::fflush(growing);
       },
       [&](const std::string&, const std::string&) {
         std::fputs("<b/>", growing);
         std::fflush(growing);
       }},
      {"file renamed into the folder",
       [](const std::string&, const std::string& outside) { writeFile(outside + "/e.tmp", "x"); },
       [](const std::string& folder, const std::string& outside) {
         fs::rename(outside + "/e.tmp", folder + "/e.xml");
       }},
      {"file renamed in the folder",
       [](const std::string& folder, const std::string&) { writeFile(folder + "/e.tmp", "x"); },
       [](const std::string& folder, const std::string&) {
         fs::rename(folder + "/e.tmp", folder + "/e.xml");
       }},
      {"file deleted",
       [](const std::string& folder, const std::string&) { writeFile(folder + "/e.xml", "x"); },
       [](const std::string& folder, const std::string&) { fs::remove(folder + "/e.xml"); }},
      {"folder created in it", nothing,
       [](const std::string& folder, const std::string&) { fs::create_directory(folder + "/d"); }},
  };
  for (const Case& c : cases) {
    TempDir folder;
    TempDir outside;
    c.before(folder.path(), outside.path());
    FolderWatch watch;
    ASSERT_TRUE(watch.add(folder.path())) << c.what;
    EXPECT_EQ(WaitOutcome::kTimedOut, watch.wait(kQuietMs)) << c.what << ": before the change";
    c.change(folder.path(), outside.path());
    EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs)) << c.what;
    EXPECT_LE(wakesUntilQuiet(&watch, 3), 3) << c.what;
    EXPECT_TRUE(watch.watchingAll()) << c.what;
    if (growing != nullptr) std::fclose(growing);
    growing = nullptr;
  }
}

TEST(FolderWatchTest, QuietFolderBlocksUntilTheTimeout) {
  TempDir folder;
  FolderWatch watch;
  ASSERT_TRUE(watch.add(folder.path()));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitOutcome::kTimedOut, watch.wait(kQuietMs));
  // Blocked, not returned early (the clock on Windows ticks in about 16 ms).
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kQuietMs - 50));
  EXPECT_EQ(WaitOutcome::kTimedOut, watch.wait(0));

  FolderWatch none;
  EXPECT_EQ(WaitOutcome::kTimedOut, none.wait(50));
}

TEST(FolderWatchTest, BurstWakesAFewTimesThenGoesQuiet) {
  TempDir folder;
  FolderWatch watch;
  ASSERT_TRUE(watch.add(folder.path()));
  // More changes than the system's queue (Linux, by default) or the read
  // buffer (Windows) holds: the overflow is reported as a change too.
  int files = 1000;
#ifndef _WIN32
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> files;
  files = files / 2 + 100;  // at least two events each: created, written, closed
#endif
  for (int i = 0; i < files; ++i) writeFile(folder.path() + "/" + std::to_string(i) + ".xml", "x");
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  EXPECT_LE(wakesUntilQuiet(&watch, 5), 5);
  // The watch still works after the overflow.
  writeFile(folder.path() + "/last.xml", "x");
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  EXPECT_TRUE(watch.watchingAll());
}

TEST(FolderWatchTest, ChangeInEitherOfTwoFoldersWakes) {
  TempDir first;
  TempDir second;
  for (const TempDir* changed : {&first, &second}) {
    FolderWatch watch;
    ASSERT_TRUE(watch.add(first.path()));
    ASSERT_TRUE(watch.add(second.path()));
    writeFile(changed->path() + "/TOLXEDV1.GDT", "r");
    EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs)) << changed->path();
    EXPECT_LE(wakesUntilQuiet(&watch, 3), 3);
    fs::remove(changed->path() + "/TOLXEDV1.GDT");
  }
}

TEST(FolderWatchTest, SameFolderTwiceIsWatchedOnce) {
  TempDir folder;
  FolderWatch watch;
  ASSERT_TRUE(watch.add(folder.path()));
  ASSERT_TRUE(watch.add(folder.path()));
  ASSERT_TRUE(watch.add(folder.path() + "/."));
  writeFile(folder.path() + "/e.xml", "x");
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  EXPECT_LE(wakesUntilQuiet(&watch, 3), 3);
  // One clear drops it, however often it was added.
  watch.clear();
  writeFile(folder.path() + "/f.xml", "x");
  EXPECT_EQ(WaitOutcome::kTimedOut, watch.wait(kQuietMs));
}

/// The names `watch` reports for `folder` until it stays quiet, sorted; "?"
/// when which entries changed is not known.
std::vector<std::string> namesReported(FolderWatch* watch, const std::string& folder) {
  std::vector<std::string> names;
  bool unknown = false;
  while (watch->wait(kQuietMs) == WaitOutcome::kChanged) {
    const FolderChanges changes = watch->takeChanges(folder);
    unknown = unknown || changes.unknown;
    for (const std::string& name : changes.names)
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (unknown) return {"?"};
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FolderWatchTest, ChangesNameTheirEntries) {
  TempDir folder;
  writeFile(folder.path() + "/old.xml", "x");
  writeFile(folder.path() + "/gone.xml", "x");
  FolderWatch watch;
  const std::string other = folder.path() + "/.";
  ASSERT_TRUE(watch.add(folder.path()));
  ASSERT_TRUE(watch.add(other));
  // Watched anew: which entries changed before is not known.
  EXPECT_TRUE(watch.takeChanges(folder.path()).unknown);
  EXPECT_TRUE(watch.takeChanges(folder.path() + "/none").unknown);
  EXPECT_TRUE(watch.reportsAllChanges(folder.path()));  // a local folder
  EXPECT_FALSE(watch.reportsAllChanges(folder.path() + "/none"));
  const FolderChanges nothing = watch.takeChanges(folder.path());
  EXPECT_FALSE(nothing.unknown);
  EXPECT_TRUE(nothing.names.empty());
  writeFile(folder.path() + "/new.xml", "x");
  writeFile(folder.path() + "/old.xml", "written again");
  fs::rename(folder.path() + "/gone.xml", folder.path() + "/gone.xml.not-converted");
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  const std::vector<std::string> named = {"gone.xml", "gone.xml.not-converted", "new.xml",
                                          "old.xml"};
  std::vector<std::string> got = watch.takeChanges(folder.path()).names;
  for (const std::string& name : namesReported(&watch, folder.path())) got.push_back(name);
  std::sort(got.begin(), got.end());
  got.erase(std::unique(got.begin(), got.end()), got.end());
  EXPECT_EQ(named, got);
  // Taken under one spelling, they are taken for the other too.
  EXPECT_TRUE(watch.takeChanges(other).names.empty());
  // More than are kept: not known which.
  for (size_t i = 0; i <= kMaxChangedNames; ++i)
    writeFile(folder.path() + "/many-" + std::to_string(i) + ".xml", "x");
  EXPECT_EQ(std::vector<std::string>{"?"}, namesReported(&watch, folder.path()));
}

TEST(FolderWatchTest, WhatCannotBeWatchedIsRefused) {
  TempDir folder;
  const std::string file = folder.path() + "/e.xml";
  writeFile(file, "x");
  const std::string refused[] = {folder.path() + "/missing", file, file + "/below", ""};
  FolderWatch watch;
  for (const std::string& path : refused) EXPECT_FALSE(watch.add(path)) << path;
  // A refusal leaves the watch usable.
  ASSERT_TRUE(watch.add(folder.path()));
  fs::remove(file);
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
}

TEST(FolderWatchTest, RemovedFolderIsReportedThenLeftAlone) {
  TempDir parent;
  const std::string folder = parent.path() + "/exports";
  ASSERT_TRUE(fs::create_directory(folder));
  writeFile(folder + "/e.xml", "x");
  FolderWatch watch;
  ASSERT_TRUE(watch.add(folder));
  ASSERT_TRUE(watch.add(parent.path()));  // a folder that stays
  fs::remove_all(folder);
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  // The removal does not wake the caller again and again.
  EXPECT_LE(wakesUntilQuiet(&watch, 3), 3);
  // The folder that stays is still watched.
  writeFile(parent.path() + "/TOLXEDV1.GDT", "r");
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  EXPECT_LE(wakesUntilQuiet(&watch, 3), 3);

  // Back again: cleared and added anew, it is watched as before.
  watch.clear();
  EXPECT_TRUE(watch.watchingAll());
  EXPECT_FALSE(watch.add(folder));
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_TRUE(watch.add(folder));
  writeFile(folder + "/e.xml", "x");
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  EXPECT_TRUE(watch.watchingAll());
}

namespace {

/// Whether this Windows program runs under wine, which keeps a removed
/// folder in place, unmarked, as long as a handle is open on it.
bool underWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace

TEST(FolderWatchTest, RemovedFolderIsNoLongerWatched) {
  if (underWine()) GTEST_SKIP() << "wine keeps a removed folder while it is watched";
  TempDir parent;
  const std::string folder = parent.path() + "/exports";
  ASSERT_TRUE(fs::create_directory(folder));
  FolderWatch watch;
  ASSERT_TRUE(watch.add(folder));
  EXPECT_TRUE(watch.watchingAll());
  fs::remove(folder);
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  EXPECT_FALSE(watch.watchingAll());
  // Until clear(), though a folder of that name comes back.
  ASSERT_TRUE(fs::create_directory(folder));
  EXPECT_FALSE(watch.watchingAll());
  watch.clear();
  EXPECT_TRUE(watch.watchingAll());
}

TEST(FolderWatchTest, FolderMovedAwayIsNoLongerWatched) {
  TempDir parent;
  const std::string folder = parent.path() + "/exports";
  const std::string moved = parent.path() + "/moved";
  ASSERT_TRUE(fs::create_directory(folder));
  FolderWatch watch;
  ASSERT_TRUE(watch.add(folder));
  fs::rename(folder, moved);
#ifndef _WIN32
  // Linux reports the move and drops the folder at once; Windows reports
  // nothing on the folder itself, and watchingAll() finds it gone.
  EXPECT_EQ(WaitOutcome::kChanged, watch.wait(kReportMs));
  writeFile(moved + "/a.xml", "x");
  EXPECT_EQ(WaitOutcome::kTimedOut, watch.wait(kQuietMs));
#endif
  EXPECT_FALSE(watch.watchingAll());
  watch.clear();
  writeFile(moved + "/b.xml", "x");
  EXPECT_EQ(WaitOutcome::kTimedOut, watch.wait(kQuietMs));
}

#ifndef _WIN32
namespace {

/// How many descriptors the process has open.
int openDescriptors() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

}  // namespace

TEST(FolderWatchTest, RepeatedAddAndClearKeepDescriptorsBounded) {
  TempDir first;
  TempDir second;
  const int before = openDescriptors();
  FolderWatch kept;
  for (int cycle = 0; cycle < 200; ++cycle) {
    // More watches than the system allows a user by default (128), had any leaked.
    FolderWatch watch;
    ASSERT_TRUE(watch.add(first.path())) << cycle;
    ASSERT_TRUE(watch.add(second.path())) << cycle;
    watch.clear();
    ASSERT_TRUE(watch.add(first.path())) << cycle;
    ASSERT_TRUE(kept.add(first.path())) << cycle;
    ASSERT_TRUE(kept.add(second.path())) << cycle;
    kept.clear();
  }
  EXPECT_EQ(before + 1, openDescriptors());  // `kept`'s own
}

namespace {

/// The exit code of a child process that catches stop requests and gets
/// `signal` before or during a wait: 0 when the wait reported the stop and
/// the process lived on.
int exitAfterStopSignal(int signal, bool duringTheWait) {
  if (!catchStopRequests()) return 2;
  FolderWatch watch;
  std::thread sender;
  if (duringTheWait) {
    // Blocked in this thread, the signal is handled in the sender's: only
    // the handler's note wakes the wait, as when a signal comes just
    // before the wait begins.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    sender = std::thread([signal, stop] {
      pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      kill(getpid(), signal);
    });
  } else {
    kill(getpid(), signal);
  }
  const WaitOutcome outcome = watch.wait(20000);
  if (sender.joinable()) sender.join();
  if (outcome != WaitOutcome::kStopRequested || !stopRequested()) return 3;
  // The request stays: the next wait ends at once.
  if (watch.wait(20000) != WaitOutcome::kStopRequested) return 4;
  stopCompleted();
  return 0;
}

/// The same for a signal that was ignored before: it stays ignored.
int exitAfterIgnoredSignal() {
  ::signal(SIGINT, SIG_IGN);
  if (!catchStopRequests()) return 2;
  kill(getpid(), SIGINT);
  FolderWatch watch;
  if (watch.wait(kQuietMs) != WaitOutcome::kTimedOut || stopRequested()) return 3;
  return 0;
}

}  // namespace

TEST(StopRequestTest, SignalRequestsAStopAndTheProcessLivesOn) {
  // Each case in a child process of its own: a stop request is for good.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    for (const bool duringTheWait : {false, true}) {
      EXPECT_EXIT(std::exit(exitAfterStopSignal(signal, duringTheWait)), testing::ExitedWithCode(0),
                  "")
          << "signal " << signal << (duringTheWait ? " during the wait" : " before the wait");
    }
  }
  EXPECT_EXIT(std::exit(exitAfterIgnoredSignal()), testing::ExitedWithCode(0), "");
}
#else
namespace {

/// Set in the environment of the child process of the console test: the
/// path of the file it creates once it catches stop requests.
const wchar_t kChildVariable[] = L"XML2GDT_WATCH_STOP_CHILD";

}  // namespace

TEST(StopRequestTest, ConsoleBreakRequestsAStopAndTheProcessLivesOn) {
  wchar_t ready[MAX_PATH];
  if (GetEnvironmentVariableW(kChildVariable, ready, MAX_PATH) > 0) {
    // The child: catches stops, says so, and waits for one.
    if (!catchStopRequests()) std::exit(2);
    std::ofstream(fs::path(ready)) << "ready";
    FolderWatch watch;
    const bool stopped = watch.wait(20000) == WaitOutcome::kStopRequested && stopRequested();
    stopCompleted();
    std::exit(stopped ? 0 : 3);
  }
  TempDir dir;
  const fs::path readyPath = fs::path(dir.path()) / "ready";
  wchar_t program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  std::wstring command =
      std::wstring(L"\"") + program + L"\" --gtest_filter=StopRequestTest.ConsoleBreak*";
  ASSERT_TRUE(SetEnvironmentVariableW(kChildVariable, readyPath.wstring().c_str()));
  // The child's test output goes nowhere.
  SECURITY_ATTRIBUTES inherited = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start = {};
  start.cb = sizeof(start);
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = nowhere;
  start.hStdError = nowhere;
  PROCESS_INFORMATION child = {};
  // A process group of its own, so that the break reaches the child only.
  const BOOL created = CreateProcessW(program, &command[0], nullptr, nullptr, TRUE,
                                      CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &start, &child);
  SetEnvironmentVariableW(kChildVariable, nullptr);
  CloseHandle(nowhere);
  ASSERT_TRUE(created);
  for (int i = 0; i < 1000 && !fs::exists(readyPath); ++i) Sleep(20);
  EXPECT_TRUE(fs::exists(readyPath));
  const bool sent = GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.dwProcessId) != FALSE;
  const DWORD sendError = GetLastError();
  if (!sent) TerminateProcess(child.hProcess, 1);
  WaitForSingleObject(child.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  if (!sent) {
    GTEST_SKIP() << "no console event can be sent here (error " << sendError
                 << "; wine without a console window cannot)";
  }
  EXPECT_EQ(0u, code);
}
#endif
