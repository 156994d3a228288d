#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/temp_dir.h"

namespace fs = std::filesystem;

TEST(ReadRegularFileTest, OutcomeByWhatIsAtThePath) {
  TempDir dir;
  const std::string file = dir.write("exam.xml", "12345");
  fs::create_directory(dir.path() + "/sub.xml");
  struct Case {
    std::string path;
    size_t limit;
    ReadOutcome outcome;
  } cases[] = {
      {file, 5, ReadOutcome::kRead},
      {file, 4, ReadOutcome::kTooLarge},
      {dir.path() + "/none.xml", 5, ReadOutcome::kMissing},
      {file + "/below", 5, ReadOutcome::kMissing},
      {dir.path() + "/sub.xml", 5, ReadOutcome::kNotRegular},
  };
  for (const Case& c : cases) {
    std::string bytes;
    FileIdentity identity;
    EXPECT_EQ(c.outcome, readRegularFile(c.path, c.limit, &bytes, &identity)) << c.path;
    EXPECT_EQ(c.outcome == ReadOutcome::kRead ? "12345" : "", bytes) << c.path;
  }
}

#ifndef _WIN32
TEST(ReadRegularFileTest, SpecialFilesAreRefusedWithoutBlocking) {
  TempDir dir;
  const std::string fifo = dir.path() + "/exam.xml";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::string bytes;
  FileIdentity identity;
  // A FIFO without a writer would block a plain open for ever.
  EXPECT_EQ(ReadOutcome::kNotRegular, readRegularFile(fifo, 100, &bytes, &identity));
  EXPECT_EQ(ReadOutcome::kNotRegular, readRegularFile("/dev/null", 100, &bytes, &identity));

  const std::string file = dir.write("real.xml", "x");
  fs::create_symlink(file, dir.path() + "/link.xml");
  EXPECT_EQ(ReadOutcome::kRead, readRegularFile(dir.path() + "/link.xml", 1, &bytes, &identity));
  EXPECT_EQ("x", bytes);
}
#endif

TEST(FileIdentityTest, SameFileThroughAnotherName) {
  TempDir dir;
  const std::string file = dir.write("TOLXEDV1.GDT", "r");
  const std::string other = dir.write("other.gdt", "r");
  fs::create_hard_link(file, dir.path() + "/hard.gdt");
  std::string bytes;
  FileIdentity read;
  ASSERT_EQ(ReadOutcome::kRead, readRegularFile(file, 10, &bytes, &read));
  FileIdentity found;
  EXPECT_EQ(IdentityOutcome::kFound, identityOf(dir.path() + "/hard.gdt", &found));
  EXPECT_TRUE(sameFile(read, found));
  EXPECT_EQ(IdentityOutcome::kFound, identityOf(other, &found));
  EXPECT_FALSE(sameFile(read, found));
  EXPECT_EQ(IdentityOutcome::kMissing, identityOf(dir.path() + "/none", &found));
  EXPECT_FALSE(sameFile(FileIdentity(), FileIdentity()));
}

TEST(ReplaceFileTest, ReplacesEntirelyAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.write("EDV1TOLX.GDT", std::string(500, 'x'));
  dir.write("EDV1TOLX.GDT.tmp", "leftover");
  const std::string record(70000, 'r');  // more than one write
  EXPECT_EQ(ReplaceOutcome::kReplaced, replaceFile(path, record));
  EXPECT_EQ(record, readWhole(path));
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  EXPECT_EQ(ReplaceOutcome::kReplaced, replaceFile(path, "abc"));
  EXPECT_EQ("abc", readWhole(path));
}

TEST(ReplaceFileTest, FailureLeavesEverythingAsItWas) {
  TempDir dir;
  const std::string missing = dir.path() + "/missing/EDV1TOLX.GDT";
  EXPECT_EQ(ReplaceOutcome::kOpenFailed, replaceFile(missing, "abc"));

  // A directory at the result path cannot be replaced.
  const std::string folder = dir.path() + "/EDV1TOLX.GDT";
  fs::create_directory(folder);
  dir.write("EDV1TOLX.GDT/keep", "k");
  EXPECT_EQ(ReplaceOutcome::kOpenFailed, replaceFile(folder, "abc"));
  EXPECT_EQ("k", readWhole(folder + "/keep"));
  EXPECT_FALSE(fs::exists(folder + ".tmp"));
}

TEST(RemoveFileTest, GoneIsGoneAndADirectoryStays) {
  TempDir dir;
  const std::string file = dir.write("exam.xml", "x");
  EXPECT_TRUE(removeFile(file));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(removeFile(file));
  fs::create_directory(dir.path() + "/TOLXEDV1.GDT");
  EXPECT_FALSE(removeFile(dir.path() + "/TOLXEDV1.GDT"));
  EXPECT_TRUE(fs::is_directory(dir.path() + "/TOLXEDV1.GDT"));
}

TEST(CreateNewFileTest, NeverReplacesWhatIsThere) {
  TempDir dir;
  const std::string path = dir.path() + "/exam.GDT";
  EXPECT_TRUE(createNewFile(path, "record"));
  EXPECT_EQ("record", readWhole(path));
  EXPECT_FALSE(createNewFile(path, "other"));
  EXPECT_EQ("record", readWhole(path));
  EXPECT_FALSE(createNewFile(dir.path() + "/missing/exam.GDT", "record"));
}

TEST(AppendToFileTest, CreatesAppendsAndRefusesAFolder) {
  TempDir dir;
  const std::string log = dir.path() + "/run.log";
  EXPECT_TRUE(appendToFile(log, "one\r\n"));
  EXPECT_TRUE(appendToFile(log, "two\r\n"));
  EXPECT_EQ("one\r\ntwo\r\n", readWhole(log));
  uint64_t size = 0;
  EXPECT_TRUE(fileSizeOf(log, &size));
  EXPECT_EQ(10u, size);
  fs::create_directory(dir.path() + "/folder.log");
  EXPECT_FALSE(appendToFile(dir.path() + "/folder.log", "x"));
  EXPECT_FALSE(fileSizeOf(dir.path() + "/folder.log", &size));
  EXPECT_EQ(PathKind::kFolder, kindOf(dir.path() + "/folder.log"));
  EXPECT_EQ(PathKind::kFile, kindOf(log));
  EXPECT_EQ(PathKind::kMissing, kindOf(dir.path() + "/none"));
}

#ifndef _WIN32
TEST(AppendToFileTest, AFifoIsRefusedWithoutBlocking) {
  TempDir dir;
  const std::string fifo = dir.path() + "/run.log";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  EXPECT_FALSE(appendToFile(fifo, "x"));
}
#endif

TEST(RenameReplacingTest, ReplacesTheTarget) {
  TempDir dir;
  const std::string log = dir.write("run.log", "new");
  dir.write("run.log.1", "old");
  EXPECT_TRUE(renameReplacing(log, log + ".1"));
  EXPECT_EQ("new", readWhole(log + ".1"));
  EXPECT_FALSE(fs::exists(log));
  EXPECT_FALSE(renameReplacing(log, log + ".2"));
}

TEST(MoveWithoutReplacingTest, MovesOnlyOntoAFreeName) {
  TempDir dir;
  const std::string xml = dir.write("exam.xml", "export");
  fs::create_directory(dir.path() + "/arch");
  dir.write("arch/exam.xml", "archived before");
  EXPECT_EQ(MoveOutcome::kTargetTaken, moveWithoutReplacing(xml, dir.path() + "/arch/exam.xml"));
  EXPECT_EQ("export", readWhole(xml));
  EXPECT_EQ("archived before", readWhole(dir.path() + "/arch/exam.xml"));
  EXPECT_EQ(MoveOutcome::kFailed, moveWithoutReplacing(xml, dir.path() + "/none/exam.xml"));
  EXPECT_EQ("export", readWhole(xml));
  EXPECT_EQ(MoveOutcome::kMoved, moveWithoutReplacing(xml, dir.path() + "/arch/exam (2).xml"));
  EXPECT_EQ("export", readWhole(dir.path() + "/arch/exam (2).xml"));
  EXPECT_FALSE(fs::exists(xml));
}

#ifndef _WIN32
TEST(MoveWithoutReplacingTest, OntoAnotherVolumeByCopy) {
  TempDir dir;
  // /dev/shm is a memory file system, usually another volume than /tmp.
  struct stat here, there;
  if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second volume";
  const std::string xml = dir.write("exam.xml", std::string(100000, 'e'));
  const std::string target = "/dev/shm/xml2gdt-move-test-" + std::to_string(getpid()) + ".xml";
  ASSERT_EQ(MoveOutcome::kMoved, moveWithoutReplacing(xml, target));
  EXPECT_EQ(std::string(100000, 'e'), readWhole(target));
  EXPECT_FALSE(fs::exists(xml));
  const std::string second = dir.write("exam.xml", "second");
  EXPECT_EQ(MoveOutcome::kTargetTaken, moveWithoutReplacing(second, target));
  EXPECT_EQ("second", readWhole(second));
  fs::remove(target);
}
#endif
