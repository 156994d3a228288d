/*
 * Runs the file functions against real files, with a TempDir made by each test. Most tests take
 * one function through its outcomes and then read the files back, so that a refusal is also shown
 * to have changed nothing. The FIFO tests and the move onto a second volume are built only off
 * Windows. The last test chains the operations in one folder with non-ASCII names; its steps build
 * on the files left by the steps before.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/dir_scan.h"
#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

TEST(ReadRegularFileTest, OutcomeByWhatIsAtThePath) {
  TempDir dir;
  // Five bytes put the limits below on both sides of the boundary: a limit of 5 still reads the
  // file, a limit of 4 is too small.
  const std::string file = dir.write("exam.xml", "12345");
  fs::create_directory(dir.path() + "/sub.xml");
  // The path with "/below" uses a file as if it were a folder. That must count as missing, not as
  // a failure.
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
    // The string is new in each round, so an empty one shows that a refused read handed over no
    // bytes.
    EXPECT_EQ(c.outcome == ReadOutcome::kRead ? "12345" : "", bytes) << c.path;
  }
}

#ifndef _WIN32
TEST(ReadRegularFileTest, SpecialFilesAreRefusedWithoutBlocking) {
  TempDir dir;
  const std::string fifo = dir.path() + "/exam.xml";
  // Mode 0600 lets the owner read and write, so the refusal comes from the kind of file and not
  // from its permissions.
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::string bytes;
  FileIdentity identity;
  // A FIFO without a writer would block a plain open for ever.
  EXPECT_EQ(ReadOutcome::kNotRegular, readRegularFile(fifo, 100, &bytes, &identity));
  // Reading this device gives end of file at once, so without a check of its kind it would pass
  // for an empty regular file.
  EXPECT_EQ(ReadOutcome::kNotRegular, readRegularFile("/dev/null", 100, &bytes, &identity));

  const std::string file = dir.write("real.xml", "x");
  fs::create_symlink(file, dir.path() + "/link.xml");
  // The link is followed to a regular file whose one byte just fits the limit of 1.
  EXPECT_EQ(ReadOutcome::kRead, readRegularFile(dir.path() + "/link.xml", 1, &bytes, &identity));
  EXPECT_EQ("x", bytes);
}
#endif

TEST(FileIdentityTest, SameFileThroughAnotherName) {
  TempDir dir;
  const std::string file = dir.write("TOLXEDV1.GDT", "r");
  // Same bytes and same size as the first file: only the identity can tell the two apart.
  const std::string other = dir.write("other.gdt", "r");
  // A hard link is a second name for the same file, so device and index agree although the paths
  // differ.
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
  // Two default identities have equal device and index, both 0; only the known flags keep them
  // from counting as the same file.
  EXPECT_FALSE(sameFile(FileIdentity(), FileIdentity()));
}

TEST(WriteNewFileTest, WritesAllBytesAndNeverReplaces) {
  TempDir dir;
  const std::string path = dir.path() + "/EDV1TOLX.GDT.tmp";
  // With pieces of 65536 bytes, as on Windows, this takes two writes: 65536 and then 4464. A wrong
  // offset for the second would show in the comparison.
  const std::string record(70000, 'r');  // more than one write
  EXPECT_EQ(WriteOutcome::kWritten, writeNewFile(path, record));
  EXPECT_EQ(record, readWhole(path));
  EXPECT_EQ(WriteOutcome::kOpenFailed, writeNewFile(path, "abc"));
  // A failed write deletes the file it made; this shows that a refused open leaves the older file
  // alone.
  EXPECT_EQ(record, readWhole(path));
  // A missing parent folder is not created on the way.
  EXPECT_EQ(WriteOutcome::kOpenFailed, writeNewFile(dir.path() + "/missing/x.tmp", "abc"));
  // A directory at the path is never written into.
  fs::create_directory(dir.path() + "/EDV1TOLX.GDT");
  EXPECT_EQ(WriteOutcome::kOpenFailed, writeNewFile(dir.path() + "/EDV1TOLX.GDT", "abc"));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/EDV1TOLX.GDT"));
}

TEST(RemoveFileTest, GoneIsGoneAndADirectoryStays) {
  TempDir dir;
  const std::string file = dir.write("exam.xml", "x");
  EXPECT_TRUE(removeFile(file));
  EXPECT_FALSE(fs::exists(file));
  // The second call finds nothing to delete and still succeeds, since what counts is that the name
  // is gone.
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
  // An occupied name and a missing folder both come back as plain false; writeNewFile is the one
  // to call when the reason matters.
  EXPECT_FALSE(createNewFile(dir.path() + "/missing/exam.GDT", "record"));
}

TEST(AppendToFileTest, CreatesAppendsAndRefusesAFolder) {
  TempDir dir;
  const std::string log = dir.path() + "/run.log";
  EXPECT_TRUE(appendToFile(log, "one\r\n"));
  // The first call created the log; this one must add at its end and not start it over.
  EXPECT_TRUE(appendToFile(log, "two\r\n"));
  EXPECT_EQ("one\r\ntwo\r\n", readWhole(log));
  uint64_t size = 0;
  EXPECT_TRUE(fileSizeOf(log, &size));
  // Each line is three letters plus \r\n, so 5 + 5 = 10 bytes: line ends are written as given.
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
  // A plain open for writing waits until some reader opens the FIFO, and none does here: an append
  // that blocked would hang the test instead of failing it.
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
  // The rename above took the source away, so there is nothing left to rename.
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
  // The source is there and only the target's folder is not, so the answer is kFailed; kMissing
  // speaks of the source alone.
  EXPECT_EQ(MoveOutcome::kFailed, moveWithoutReplacing(xml, dir.path() + "/none/exam.xml"));
  EXPECT_EQ("export", readWhole(xml));
  EXPECT_EQ(MoveOutcome::kMoved, moveWithoutReplacing(xml, dir.path() + "/arch/exam (2).xml"));
  EXPECT_EQ("export", readWhole(dir.path() + "/arch/exam (2).xml"));
  // The source name is free from here on, which the next move relies on.
  EXPECT_FALSE(fs::exists(xml));
  // Another run took it first.
  EXPECT_EQ(MoveOutcome::kMissing, moveWithoutReplacing(xml, dir.path() + "/exam.xml.taken-1"));
}

#ifndef _WIN32
TEST(MoveWithoutReplacingTest, OntoAnotherVolumeByCopy) {
  TempDir dir;
  // /dev/shm is a memory file system, usually another volume than /tmp.
  struct stat here, there;
  // On a single volume the move would be a plain rename and the copy would never run, so the test
  // is skipped.
  if (stat(dir.path().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second volume";
  const std::string xml = dir.write("exam.xml", std::string(100000, 'e'));
  // The examination's time, to the nanosecond, survives the copy.
  const struct timespec examined[2] = {{1765791672, 123456789}, {1765791672, 123456789}};
  // Setting a fixed old time first makes a copy that took the current time instead stand out.
  ASSERT_EQ(0, utimensat(AT_FDCWD, xml.c_str(), examined, 0));
  FileTime before;
  ASSERT_TRUE(lastWriteOf(xml, &before));
  // The target lies outside the TempDir: the process id keeps runs at the same time apart, and the
  // test deletes the file itself at its end.
  const std::string target = "/dev/shm/xml2gdt-move-test-" + std::to_string(getpid()) + ".xml";
  ASSERT_EQ(MoveOutcome::kMoved, moveWithoutReplacing(xml, target));
  EXPECT_EQ(std::string(100000, 'e'), readWhole(target));
  FileTime after;
  ASSERT_TRUE(lastWriteOf(target, &after));
  EXPECT_EQ(0, compareFileTimes(before, after));
  EXPECT_FALSE(fs::exists(xml));
  // The part file was renamed to the target, so its own name must be gone.
  EXPECT_FALSE(fs::exists(copyPartPathOf(target)));
  // The first move freed this name; the new content shows that a refused move keeps its source.
  const std::string second = dir.write("exam.xml", "second");
  EXPECT_EQ(MoveOutcome::kTargetTaken, moveWithoutReplacing(second, target));
  EXPECT_EQ("second", readWhole(second));
  fs::remove(target);
}
#endif

TEST(NonAsciiPathTest, EveryFileOperationInAFolderNamedGeraete) {
  TempDir dir;
  // Paths are UTF-8 on Windows; on Linux these bytes are the names.
  const std::string geraete = "Ger\xC3\xA4te";
  // The literal is split because a hex escape takes in every hex digit that follows: the "f" of
  // "fung" would become part of \xBC.
  const std::string pruefung =
      "Pr\xC3\xBC"
      "fung.xml";
  const std::string folder = joinPath(dir.path(), geraete);
  const std::string archive = joinPath(folder, "Archiv-\xC3\x9F");
  // u8path marks the bytes as UTF-8; on Windows a plain narrow string would be read in the code
  // page of the system.
  ASSERT_TRUE(fs::create_directory(fs::u8path(folder)));
  ASSERT_TRUE(fs::create_directory(fs::u8path(archive)));
  EXPECT_EQ(PathKind::kFolder, kindOf(folder));

  // Create and read.
  const std::string xml = joinPath(folder, pruefung);
  EXPECT_TRUE(createNewFile(xml, "<Data/>"));
  EXPECT_FALSE(createNewFile(xml, "other"));
  EXPECT_EQ(PathKind::kFile, kindOf(xml));
  uint64_t size = 0;
  EXPECT_TRUE(fileSizeOf(xml, &size));
  EXPECT_EQ(7u, size);
  std::string bytes;
  FileIdentity read;
  EXPECT_EQ(ReadOutcome::kRead, readRegularFile(xml, 100, &bytes, &read));
  EXPECT_EQ("<Data/>", bytes);
  FileIdentity found;
  EXPECT_EQ(IdentityOutcome::kFound, identityOf(xml, &found));
  EXPECT_TRUE(sameFile(read, found));

  // The listing gives the name as UTF-8.
  std::vector<FolderEntry> entries;
  // The system lists "." and ".." on Windows: only the file is wanted.
  EXPECT_TRUE(listFolder(
      folder, [](const std::string& name) { return name.find(".xml") != std::string::npos; },
      &entries));
  // The archive folder stands here too, but its name has no ".xml" and the filter drops it.
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(pruefung, entries[0].name);

  // Write, rename over, append, rename.
  const std::string result = joinPath(folder, "Ergebnis-\xC3\xB6.gdt");
  EXPECT_EQ(WriteOutcome::kWritten, writeNewFile(result, "first"));
  EXPECT_EQ(WriteOutcome::kWritten, writeNewFile(temporaryPathOf(result), "second"));
  // The result already holds "first", so this rename has to replace it, and it uses up the
  // temporary file.
  EXPECT_TRUE(renameReplacing(temporaryPathOf(result), result));
  EXPECT_EQ(ReadOutcome::kRead, readRegularFile(result, 100, &bytes, &found));
  EXPECT_EQ("second", bytes);
  // The read above left the identity of the result in `found`. Without setting it back to that of
  // the export, the check below would compare the result with itself and answer kOneOf.
  EXPECT_EQ(IdentityOutcome::kFound, identityOf(xml, &found));
  EXPECT_EQ(ReplaceTarget::kClear, replaceTargetOf(result, read, found));
  EXPECT_EQ(PathKind::kMissing, kindOf(temporaryPathOf(result)));
  const std::string log = joinPath(folder, "Protokoll-\xC3\xA9.log");
  EXPECT_TRUE(appendToFile(log, "one "));
  EXPECT_TRUE(appendToFile(log, "two"));
  EXPECT_TRUE(renameReplacing(log, result));
  EXPECT_EQ(ReadOutcome::kRead, readRegularFile(result, 100, &bytes, &found));
  EXPECT_EQ("one two", bytes);

  // Move without replacing, then delete.
  const std::string moved = joinPath(archive, pruefung);
  EXPECT_EQ(MoveOutcome::kMoved, moveWithoutReplacing(xml, moved));
  EXPECT_EQ(PathKind::kMissing, kindOf(xml));
  EXPECT_EQ(ReadOutcome::kRead, readRegularFile(moved, 100, &bytes, &found));
  EXPECT_EQ("<Data/>", bytes);
  // The move freed the name, so the export can be made anew to meet the target that is now taken.
  EXPECT_TRUE(createNewFile(xml, "again"));
  EXPECT_EQ(MoveOutcome::kTargetTaken, moveWithoutReplacing(xml, moved));
  EXPECT_TRUE(removeFile(xml));
  EXPECT_EQ(PathKind::kMissing, kindOf(xml));

  // The names on the disk are the Unicode ones, not bytes of a code page.
#ifdef _WIN32
  const fs::path wide = fs::path(dir.path()) / L"Ger\u00e4te";
  EXPECT_TRUE(fs::is_regular_file(wide / L"Archiv-\u00df" /
                                  L"Pr\u00fc"
                                  L"fung.xml"));
  EXPECT_TRUE(fs::is_regular_file(wide / L"Ergebnis-\u00f6.gdt"));
#else
  EXPECT_TRUE(fs::is_regular_file(archive + "/" + pruefung));
  EXPECT_TRUE(fs::is_regular_file(result));
#endif
  // The archive folder and the result remain: the temporary file and the log were renamed onto the
  // result, and the export was moved, made again and deleted.
  EXPECT_EQ(2, std::distance(fs::directory_iterator(fs::u8path(folder)), fs::directory_iterator()));
}
