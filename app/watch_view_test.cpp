#include "app/watch_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

/// The names and sizes of a listing, sorted: "a.xml:3 b.xml:0".
std::string namesOf(const Exports& exports) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : exports.found)
    names.push_back(entry.name + ":" + std::to_string(entry.size));
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text;
}

FolderNews news(bool reportsAll, bool unknown, std::vector<std::string> names = {}) {
  FolderNews told;
  told.reportsAll = reportsAll;
  told.changes.unknown = unknown;
  told.changes.names = std::move(names);
  return told;
}

/// Waits longer than the grain of a folder's last-write time, so that the
/// next entry made or removed moves it. A file written anew leaves it.
void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

// Where every change is reported, a look reads only the entries named (and
// those watched); nothing named, nothing read; not known which, all.
TEST(ExportListingTest, WhereEveryChangeIsReportedOnlyTheEntriesNamedAreRead) {
  TempDir dir;
  const std::string folder = dir.path();
  dir.write("a.xml", "aaa");
  dir.write("b.xml", "b");
  ExportListing listing;
  EXPECT_EQ("a.xml:3 b.xml:1", namesOf(listing.list(folder, news(true, true), false, {}, 0)));
  EXPECT_TRUE(listing.changed());
  EXPECT_EQ("a.xml:3 b.xml:1", namesOf(listing.list(folder, news(true, false), false, {}, 10)));
  EXPECT_FALSE(listing.changed());

  // Written anew, not named: not read again; watched, it is.
  dir.write("a.xml", "aaaa");
  EXPECT_EQ("a.xml:3 b.xml:1", namesOf(listing.list(folder, news(true, false), false, {}, 20)));
  EXPECT_FALSE(listing.changed());
  EXPECT_EQ("a.xml:4 b.xml:1",
            namesOf(listing.list(folder, news(true, false), false, {"a.xml"}, 30)));
  EXPECT_TRUE(listing.changed());

  // Named: made, removed, renamed away; an entry of no export is left out.
  tick();
  dir.write("c.xml", "cc");
  fs::remove(folder + "/b.xml");
  fs::rename(folder + "/a.xml", folder + "/a.xml.not-converted");
  const Exports& named = listing.list(
      folder, news(true, false, {"c.xml", "b.xml", "a.xml", "a.xml.not-converted"}), false, {}, 40);
  EXPECT_EQ("c.xml:2", namesOf(named));
  EXPECT_TRUE(listing.changed());
  EXPECT_EQ(joinPath(folder, "c.xml"), named.newestPath);

  // The folder's time moved, and nothing named: all read.
  tick();
  dir.write("d.xml", "");
  EXPECT_EQ("c.xml:2 d.xml:0", namesOf(listing.list(folder, news(true, false), false, {}, 50)));
  // In view, or not known which changed: all read.
  dir.write("c.xml", "ccc");
  EXPECT_EQ("c.xml:3 d.xml:0", namesOf(listing.list(folder, news(true, false), true, {}, 60)));
  dir.write("c.xml", "c");
  EXPECT_EQ("c.xml:1 d.xml:0", namesOf(listing.list(folder, news(true, true), false, {}, 70)));
}

// Where changes are not all reported (a share): all read when the folder's
// time moves, and at least every kListingTrustMs.
TEST(ExportListingTest, WhereNotEveryChangeIsReportedTheFolderIsReadAgainInTime) {
  TempDir dir;
  const std::string folder = dir.path();
  dir.write("a.xml", "a");
  ExportListing listing;
  EXPECT_EQ("a.xml:1", namesOf(listing.list(folder, news(false, true), false, {}, 0)));
  // Not known which changed: no reason to read all here.
  dir.write("a.xml", "aa");
  EXPECT_EQ("a.xml:1", namesOf(listing.list(folder, news(false, true), false, {}, 1000)));
  EXPECT_EQ("a.xml:2",
            namesOf(listing.list(folder, news(false, true), false, {}, kListingTrustMs)));
  tick();
  dir.write("b.xml", "b");
  EXPECT_EQ("a.xml:2 b.xml:1",
            namesOf(listing.list(folder, news(false, true), false, {}, kListingTrustMs + 10)));
  // A folder gone is read on every look, and so when it is back.
  fs::remove_all(folder + "/");
  EXPECT_FALSE(listing.list(folder, news(false, true), false, {}, kListingTrustMs + 20).readable);
  fs::create_directory(folder);
  EXPECT_TRUE(listing.list(folder, news(false, true), false, {}, kListingTrustMs + 30).readable);
}
