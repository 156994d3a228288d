#include "app/watch_reload.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "tests/temp_dir.h"

// The reload takes an archive or report folder by the run's rule: one whose
// kind cannot be read is tried, a missing one or a file is refused.
TEST(WatchReloadTest, TakesTheArchiveAndReportFoldersByTheRunsRule) {
  TempDir dir;
  const std::string config = joinPath(dir.path(), "config.txt");
  const std::string file = dir.write("file", "x");
  struct Case {
    const char* setting;
    std::string folder;
    bool taken;
  } cases[] = {
      {"archive folder", dir.path(), true},
      {"report folder", dir.path(), true},
      {"archive folder", joinPath(dir.path(), "missing"), false},
      {"report folder", file, false},
#ifndef _WIN32
      // A name longer than the system takes: its kind cannot be read.
      {"archive folder", joinPath(dir.path(), std::string(300, 'n')), true},
      {"report folder", joinPath(dir.path(), std::string(300, 'n')), true},
#endif
  };
  for (const Case& c : cases) {
    dir.write("config.txt", dir.path() + "\r\n" + joinPath(dir.path(), "in.gdt") + "\r\n" +
                                joinPath(dir.path(), "out.gdt") + "\r\nall output\r\n" + c.setting +
                                " = " + c.folder + "\r\npairing = request first\r\n");
    const std::optional<ConverterSettings> fresh =
        reloadedSettings(defaultSettings(dir.path()), config);
    EXPECT_EQ(c.taken, fresh.has_value()) << c.setting << " " << c.folder;
  }
}

// A watcher needs the practice's order: a config.txt without it is not taken.
TEST(WatchReloadTest, NeedsThePairing) {
  TempDir dir;
  const std::string config = joinPath(dir.path(), "config.txt");
  const std::string lines = dir.path() + "\r\n" + joinPath(dir.path(), "in.gdt") + "\r\n" +
                            joinPath(dir.path(), "out.gdt") + "\r\nall output\r\n";
  dir.write("config.txt", lines);
  EXPECT_FALSE(reloadedSettings(defaultSettings(dir.path()), config));
  dir.write("config.txt", lines + "pairing = export first\r\n");
  const std::optional<ConverterSettings> fresh =
      reloadedSettings(defaultSettings(dir.path()), config);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(Pairing::kExportFirst, fresh->named.pairing);
}
