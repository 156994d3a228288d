#include "app/watch_decision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(SettlingTest, SettledOnceUnchangedForTheSettleTime) {
  Settling settling;
  FileTime written;
  written.major = 100;
  EXPECT_EQ(1000, settling.observe(10, written, 5000, 1000));
  EXPECT_EQ(400, settling.observe(10, written, 5600, 1000));
  // A write (size or time) starts the wait again.
  EXPECT_EQ(1000, settling.observe(20, written, 5700, 1000));
  FileTime later = written;
  later.minor = 1;
  EXPECT_EQ(1000, settling.observe(20, later, 5800, 1000));
  EXPECT_EQ(0, settling.observe(20, later, 6800, 1000));
  EXPECT_EQ(0, settling.observe(20, later, 9000, 1000));
  settling.reset();
  EXPECT_EQ(100, settling.observe(20, later, 9000, 100));
}

namespace {

// Times in the tables are milliseconds from one moment; a look at 5000 is
// 5 s after it, a file written at -60000 a minute before it.
const FileTime kBase = currentTime();
FileTime at(int64_t ms) { return timeAfter(kBase, ms); }

const int64_t kMinute = 60 * 1000;
const int64_t kValid = 10 * kMinute;  // request valid for, in the tables
const int64_t kGrace = 5000;          // export grace, in the tables

/// An export named `name`, last written at `writtenMs`.
SeenExport X(const std::string& name, int64_t writtenMs, uint64_t size = 100) {
  return {name, {size, at(writtenMs)}};
}

/// A request for `patient`, last written at `writtenMs`; `text` tells
/// requests for one patient with other bytes apart.
struct Request {
  std::string patient;
  int64_t writtenMs;
  std::string text;
};
std::optional<Request> R(const std::string& patient, int64_t writtenMs,
                         const std::string& text = "") {
  return Request{patient, writtenMs, text};
}
const std::optional<Request> kNoRequest;

using Kind = WatchNote::Kind;
const WatchAction kIdle = WatchAction::kIdle;
const WatchAction kSettle = WatchAction::kSettle;
const WatchAction kAside = WatchAction::kSetAside;
const WatchAction kConvert = WatchAction::kConvert;

/// One look of a watcher's life: what it finds, and what must be decided:
/// the action (with kConvert or kSettle the export, with kSetAside the first
/// export and why) and the lines, in order.
struct Step {
  int64_t atMs;
  std::vector<SeenExport> exports;
  std::optional<Request> request;
  WatchAction action;
  std::string exportName = "";
  std::vector<Kind> notes = {};
  std::optional<AsideReason> aside = std::nullopt;
  NotUsedBecause because = NotUsedBecause::kAlreadyUsed;  // of a kRequestNotUsed line
};

std::string kindName(Kind kind) { return std::to_string(static_cast<int>(kind)); }

bool sameExports(const std::vector<SeenExport>& a, const std::vector<SeenExport>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !sameVersion(a[i].version, b[i].version)) return false;
  return true;
}

/// A decision as text, to compare two.
std::string textOf(const WatchDecision& decision) {
  std::string text = std::to_string(static_cast<int>(decision.action)) + " " +
                     std::to_string(decision.waitMs) + " " + decision.exportName + " " +
                     decision.boundPatient.value_or("-") + " |";
  for (const WatchNote& note : decision.notes)
    text += " " + kindName(note.kind) + "/" + note.exportName + "/" +
            std::to_string(static_cast<int>(note.because));
  text += " |";
  for (const AsideOrder& order : decision.setAside)
    text += " " + order.name + "/" + std::to_string(static_cast<int>(order.reason));
  return text;
}

/// Runs looks through decide() under one set of rules and checks each
/// decision; after a kConvert the test says how the conversion ended. Each
/// look is decided twice: with a memory that is told nothing of the looks
/// before (decided anew), and with one that is told when the exports are
/// as at the look before, as a watcher tells it: the two decide alike.
class Watching {
 public:
  explicit Watching(Pairing pairing) {
    rules.pairing = pairing;
    rules.settleMs = 1000;
    rules.requestValidMs = kValid;
    rules.exportGraceMs = kGrace;
  }

  WatchDecision look(const Step& step) {
    Look look;
    look.nowMs = step.atMs;
    look.now = at(step.atMs);
    look.exportsListed = true;
    look.requestFolderThere = true;
    look.exports = step.exports;
    look.requestThere = step.request.has_value();
    if (step.request) {
      const std::string bytes = "3000" + step.request->patient + step.request->text;
      look.request = {bytes.size(), at(step.request->writtenMs)};
      look.requestBytes = bytes;
      look.requestPatient = step.request->patient;
    }
    return decideBoth(look);
  }

  /// Decides `look` with both memories.
  WatchDecision decideBoth(Look look) {
    look.exportsAsBefore = false;
    last = decide(look, rules, &memory);
    look.exportsAsBefore = looked && sameExports(look.exports, lastLook.exports);
    const WatchDecision quiet = decide(look, rules, &quietMemory);
    EXPECT_EQ(textOf(last), textOf(quiet)) << "look at " << look.nowMs << ", exports as before";
    lastLook = look;
    looked = true;
    return last;
  }

  /// The recovery put back `exports` and, when `request`, the request.
  void restored(const std::vector<std::string>& exports, bool request) {
    std::vector<std::string> paths = exports;
    if (request) paths.push_back("TOLXEDV1.GDT");
    noteRestored(paths, "TOLXEDV1.GDT", &memory);
    noteRestored(paths, "TOLXEDV1.GDT", &quietMemory);
  }

  void expect(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      const WatchDecision decision = look(step);
      const std::string where = "look at " + std::to_string(step.atMs);
      EXPECT_EQ(step.action, decision.action) << where;
      std::string wanted, got;
      for (Kind kind : step.notes) wanted += kindName(kind) + " ";
      for (const WatchNote& note : decision.notes) got += kindName(note.kind) + " ";
      EXPECT_EQ(wanted, got) << where << ": the lines";
      for (const WatchNote& note : decision.notes) {
        if (note.kind == Kind::kRequestNotUsed) {
          EXPECT_EQ(step.because, note.because) << where;
        }
      }
      if (step.action == kAside) {
        ASSERT_FALSE(decision.setAside.empty()) << where;
        EXPECT_EQ(step.exportName, decision.setAside[0].name) << where;
        if (step.aside) {
          EXPECT_EQ(*step.aside, decision.setAside[0].reason) << where;
        }
        for (const AsideOrder& order : decision.setAside) {
          noteSetAside(order.name, true, &memory);
          noteSetAside(order.name, true, &quietMemory);
        }
      } else if (step.action == kConvert || step.action == kSettle) {
        EXPECT_EQ(step.exportName, decision.exportName) << where;
      }
    }
  }

  /// How the conversion of the last decision ended.
  void delivered() { end(true, false, true, false); }
  void failed(bool reachedHandOff) { end(false, true, reachedHandOff, false); }
  void deliveredAside() { end(false, false, false, true); }

  PairingRules rules;
  WatchMemory memory;
  WatchMemory quietMemory;  // told when the exports are as before
  WatchDecision last;
  Look lastLook;
  bool looked = false;

 private:
  void end(bool delivered, bool stayed, bool reachedHandOff, bool aside) {
    ASSERT_EQ(kConvert, last.action);
    Attempt attempt;
    attempt.exportName = last.exportName;
    attempt.delivered = delivered;
    attempt.exportStayed = stayed;
    for (const SeenExport& seen : lastLook.exports)
      if (seen.name == last.exportName) attempt.exportVersion = seen.version;
    attempt.request = lastLook.request;
    attempt.patient = lastLook.requestPatient;
    attempt.reachedHandOff = reachedHandOff;
    attempt.deliveredAside = aside;
    noteAttempt(attempt, &memory);
    noteAttempt(attempt, &quietMemory);
  }
};

}  // namespace

// Request first: the request, then the examination written after it; the
// device writing the export again 2 s after its conversion gives the next
// patient nothing: that copy came with no request open, and the next
// conversion sets it aside.
TEST(RequestFirstTest, EachExportWrittenAfterItsRequestIsThatRequests) {
  Watching w(Pairing::kRequestFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {5000, {X("a.xml", 4900)}, R("5001", 900), kSettle, "a.xml"},
      {6000, {X("a.xml", 4900)}, R("5001", 900), kConvert, "a.xml"},
  });
  w.delivered();
  w.expect({
      // The inputs are gone; the device writes the same export again.
      {6100, {}, kNoRequest, kIdle},
      {8000, {X("a.xml", 7900)}, kNoRequest, kIdle, "", {Kind::kExportWithoutRequest}},
      {9000, {X("a.xml", 7900)}, kNoRequest, kIdle},
      // The next patient's request: not paired with the copy, said once.
      {20000,
       {X("a.xml", 7900)},
       R("5002", 19900),
       kIdle,
       "",
       {Kind::kRequestNotUsed},
       {},
       NotUsedBecause::kAfterExport},
      {22000, {X("a.xml", 7900)}, R("5002", 19900), kIdle},
      // That patient's own examination is converted; the copy goes with it.
      {30000, {X("a.xml", 7900), X("b.xml", 29900)}, R("5002", 19900), kSettle, "b.xml"},
      {31000, {X("a.xml", 7900), X("b.xml", 29900)}, R("5002", 19900), kConvert, "b.xml"},
  });
}

// Export first: the examination, then its request. The copy the device
// writes 2 s after a conversion waits, and the next patient's request takes
// that patient's own, newer export; with the ledger the run sets the copy
// aside, and the request takes the next newest.
TEST(ExportFirstTest, TheNextRequestTakesTheNewestExportWaiting) {
  Watching w(Pairing::kExportFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("a.xml", 900)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {3000, {X("a.xml", 900)}, kNoRequest, kIdle},
      {5000, {X("a.xml", 900)}, R("5001", 4900), kSettle, "a.xml"},
      {6000, {X("a.xml", 900)}, R("5001", 4900), kConvert, "a.xml"},
  });
  w.delivered();
  const std::vector<SeenExport> both = {X("a.xml", 7900), X("b.xml", 40000)};
  w.expect({
      {6100, {}, kNoRequest, kIdle},
      {8000, {X("a.xml", 7900)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {40100, both, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {45000, both, R("5002", 44900), kSettle, "b.xml"},
      {46000, both, R("5002", 44900), kConvert, "b.xml"},
  });
  // The same with the copy the newest waiting: the run finds it delivered
  // already, and the request takes the one before it.
  Watching ledger(Pairing::kExportFirst);
  const std::vector<SeenExport> copyLast = {X("b.xml", 900), X("a.xml", 2000)};
  ledger.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("b.xml", 900)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {2100, copyLast, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {5000, copyLast, R("5002", 4900), kSettle, "a.xml"},
      {6000, copyLast, R("5002", 4900), kConvert, "a.xml"},
  });
  ledger.deliveredAside();
  ledger.expect({
      {6100, {X("b.xml", 900)}, R("5002", 4900), kSettle, "b.xml"},
      {7100, {X("b.xml", 900)}, R("5002", 4900), kConvert, "b.xml"},
  });
}

// A request rests for its settle time before it is used, like the export.
TEST(RequestFirstTest, TheRequestSettlesToo) {
  Watching w(Pairing::kRequestFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {1200, {X("a.xml", 1100)}, R("5001", 900), kSettle, "a.xml"},
      // The practice software writes the same request once more.
      {1500, {X("a.xml", 1100)}, R("5001", 1400), kSettle, "a.xml"},
      {2300, {X("a.xml", 1100)}, R("5001", 1400), kSettle, "a.xml"},
      {2500, {X("a.xml", 1100)}, R("5001", 1400), kConvert, "a.xml"},
  });
}

// Request first: exports written after one request are its, the oldest
// converted (the others go with that conversion); with an export dated far
// ahead of the clock, or one that came in the request's own look, it is not
// paired: a tie is not after.
TEST(RequestFirstTest, TheOldestAfterTheRequestAndNeverATieOrAFutureDate) {
  Watching w(Pairing::kRequestFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {2000, {X("b.xml", 1900)}, R("5001", 900), kSettle, "b.xml"},
      {2500, {X("b.xml", 1900), X("a.xml", 2400)}, R("5001", 900), kSettle, "b.xml"},
      {3000, {X("b.xml", 1900), X("a.xml", 2400)}, R("5001", 900), kConvert, "b.xml"},
  });
  Watching tie(Pairing::kRequestFirst);
  tie.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("a.xml", 990)}, R("5001", 900), kIdle, "", {Kind::kExportTie}},
      {5000, {X("a.xml", 990)}, R("5001", 900), kIdle},
      {9000,
       {X("a.xml", 990), X("future.xml", 3 * kMinute)},
       R("5001", 900),
       kIdle,
       "",
       {Kind::kExportInFuture}},
      {12000, {X("a.xml", 990), X("future.xml", 3 * kMinute)}, R("5001", 900), kIdle},
  });
}

// Export first: a request that finds no export waiting is answered by one
// within the grace (a device finishing its file as the request is written).
// After the grace it closes, and an export that comes then, within `request
// valid for` of it, may be that patient's or the next one's: set aside.
TEST(ExportFirstTest, AnExportWithinTheGraceAnswersAndALateOneIsSetAside) {
  Watching w(Pairing::kExportFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {4000, {X("a.xml", 3900)}, R("5001", 900), kSettle, "a.xml"},
      {5000, {X("a.xml", 3900)}, R("5001", 900), kConvert, "a.xml"},
  });
  Watching late(Pairing::kExportFirst);
  late.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {5000, {}, R("5001", 900), kIdle},
      {6100, {}, R("5001", 900), kIdle, "", {Kind::kRequestUnanswered}},
      {8000, {}, R("5001", 900), kIdle},
      {9000,
       {X("a.xml", 8900)},
       R("5001", 900),
       kAside,
       "a.xml",
       {},
       AsideReason::kAfterClosedRequest},
      {9100, {}, R("5001", 900), kIdle},
      // Long after it, an export waits again: the request there is not used.
      {kValid + 2000,
       {X("b.xml", kValid + 1900)},
       R("5001", 900),
       kIdle,
       "",
       {Kind::kRequestNotUsed},
       {},
       NotUsedBecause::kBeforeExport},
      {kValid + 4000, {X("b.xml", kValid + 1900)}, R("5001", 900), kIdle},
  });
  // Nor does an export dated far ahead of the clock: it is never after.
  Watching future(Pairing::kExportFirst);
  future.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {2000, {X("a.xml", 3 * kMinute)}, R("5001", 900), kIdle, "", {Kind::kExportInFuture}},
      {7000, {X("a.xml", 3 * kMinute)}, R("5001", 900), kIdle, "", {Kind::kRequestUnanswered}},
  });
  // A tie answers nothing: the export came in the request's look.
  Watching tie(Pairing::kExportFirst);
  tie.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("a.xml", 950)}, R("5001", 900), kIdle, "", {Kind::kExportTie}},
      {7000, {X("a.xml", 950)}, R("5001", 900), kIdle, "", {Kind::kRequestUnanswered}},
      {9000, {X("a.xml", 950)}, R("5001", 900), kIdle},
  });
}

// A request older than `request valid for` closes: it takes no export
// written after it (request first) or before it (export first), and says so.
TEST(PairingTest, ARequestTooOldIsNotUsed) {
  Watching first(Pairing::kRequestFirst);
  first.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {kValid + 500, {}, R("5001", 900), kIdle},
      {kValid + 1100, {}, R("5001", 900), kIdle, "", {Kind::kRequestTooOld}},
      {kValid + 5000,
       {X("a.xml", kValid + 4900)},
       R("5001", 900),
       kIdle,
       "",
       {Kind::kExportWithoutRequest, Kind::kRequestNotUsed},
       {},
       NotUsedBecause::kTooOld},
      {kValid + 7000, {X("a.xml", kValid + 4900)}, R("5001", 900), kIdle},
  });
  Watching second(Pairing::kExportFirst);
  second.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("a.xml", 900)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      // The request comes when the export has waited too long: it went.
      {kValid + 1100, {X("a.xml", 900)}, kNoRequest, kAside, "a.xml", {}, AsideReason::kTooOld},
      {kValid + 1200, {}, kNoRequest, kIdle},
  });
  // Already there at a start, by its last write.
  Watching start(Pairing::kExportFirst);
  start.expect({
      {0,
       {X("a.xml", -kValid - 5000)},
       R("5001", -kValid - 1000),
       kAside,
       "a.xml",
       {Kind::kRequestTooOldThere},
       AsideReason::kTooOld},
      {100, {}, R("5001", -kValid - 1000), kIdle},
      {200,
       {X("b.xml", 150)},
       R("5001", -kValid - 1000),
       kIdle,
       "",
       {Kind::kRequestNotUsed},
       {},
       NotUsedBecause::kTooOld},
  });
}

// An export of no request that waits longer than `request valid for` is set
// aside, in either order; one already there counts from its last write.
TEST(PairingTest, AnExportTooOldIsSetAside) {
  Watching first(Pairing::kRequestFirst);
  first.expect({
      {0,
       {X("old.xml", -kValid - 1000), X("left.xml", -kMinute)},
       kNoRequest,
       kAside,
       "old.xml",
       {Kind::kExportAlreadyThere, Kind::kExportAlreadyThere},
       AsideReason::kTooOld},
      {100, {X("left.xml", -kMinute)}, kNoRequest, kIdle},
      {1000,
       {X("left.xml", -kMinute), X("a.xml", 900)},
       kNoRequest,
       kIdle,
       "",
       {Kind::kExportWithoutRequest}},
      {kValid - kMinute + 500,
       {X("left.xml", -kMinute), X("a.xml", 900)},
       kNoRequest,
       kAside,
       "left.xml",
       {},
       AsideReason::kTooOld},
      {kValid + 1100, {X("a.xml", 900)}, kNoRequest, kAside, "a.xml", {}, AsideReason::kTooOld},
  });
}

// A request the watcher reads while it is being written (empty, or half
// written) and again once complete is one request, in either order: its
// export is converted for it, not set aside as replaced.
TEST(PairingTest, ARequestReadWhileBeingWrittenIsOneRequest) {
  Watching second(Pairing::kExportFirst);
  second.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("a.xml", 900)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {3000, {X("a.xml", 900)}, R("", 2950), kSettle, "a.xml"},
      {3100, {X("a.xml", 900)}, R("5001", 3050), kSettle, "a.xml"},
      {4100, {X("a.xml", 900)}, R("5001", 3050), kConvert, "a.xml"},
  });
  EXPECT_EQ("5001", second.last.boundPatient.value_or(""));
  Watching first(Pairing::kRequestFirst);
  first.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("", 950), kIdle},
      {1050, {X("a.xml", 1020)}, R("50", 1040), kSettle, "a.xml"},
      {1100, {X("a.xml", 1020)}, R("5001", 1090), kSettle, "a.xml"},
      {2100, {X("a.xml", 1020)}, R("5001", 1090), kConvert, "a.xml"},
  });
  EXPECT_EQ("5001", first.last.boundPatient.value_or(""));
}

// A request replaced by one with other bytes while its export settles: the
// export was the old request's, so it goes aside, in either order, once the
// new request has settled. A rewrite byte for byte keeps the request and its
// export.
TEST(PairingTest, ARequestReplacedWhileItsExportSettles) {
  Watching first(Pairing::kRequestFirst);
  first.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {2000, {X("a.xml", 1900)}, R("5001", 900), kSettle, "a.xml"},
      {2300, {X("a.xml", 1900)}, R("5002", 2200), kIdle},
      {3300,
       {X("a.xml", 1900)},
       R("5002", 2200),
       kAside,
       "a.xml",
       {},
       AsideReason::kRequestReplaced},
      {3400, {}, R("5002", 2200), kIdle},
  });
  Watching second(Pairing::kExportFirst);
  second.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("a.xml", 900), X("b.xml", 950, 50)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {1200, {X("a.xml", 900), X("b.xml", 1150)}, R("5001", 1100), kSettle, "b.xml"},
      // The request has settled; the device writes its export once more.
      {2200, {X("a.xml", 900), X("b.xml", 2150)}, R("5001", 1100), kSettle, "b.xml"},
      // Other bytes over it: they replace it once they have settled.
      {2500, {X("a.xml", 900), X("b.xml", 2150)}, R("5001", 2400, "x"), kIdle},
      {3500,
       {X("a.xml", 900), X("b.xml", 2150)},
       R("5001", 2400, "x"),
       kAside,
       "a.xml",
       {},
       AsideReason::kRequestReplaced},
  });
  EXPECT_EQ(2u, second.last.setAside.size());  // the one passed over goes as well
  Watching rewritten(Pairing::kRequestFirst);
  rewritten.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {2000, {X("a.xml", 1900)}, R("5001", 900), kSettle, "a.xml"},
      {2300, {X("a.xml", 1900)}, R("5001", 2200), kSettle, "a.xml"},
      {3300, {X("a.xml", 1900)}, R("5001", 2200), kConvert, "a.xml"},
  });
}

// A request that has settled, written again byte for byte while its export
// settles (the staff send it once more, a watcher restarted): a look that
// reads it half-way ("50" of "5001") sees no other request. The export stays
// its examination.
TEST(PairingTest, ARequestWrittenAgainAndReadHalfWayIsTheSameRequest) {
  Watching first(Pairing::kRequestFirst);
  first.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {3000, {X("a.xml", 2900)}, R("5001", 900), kSettle, "a.xml"},
      {3200, {X("a.xml", 2900)}, R("50", 3150), kIdle},
      {3400, {X("a.xml", 2900)}, R("5001", 3350), kSettle, "a.xml"},
      {4400, {X("a.xml", 2900)}, R("5001", 3350), kConvert, "a.xml"},
  });
  EXPECT_EQ("5001", first.last.boundPatient.value_or(""));
}

// A request that closes before its export was converted (too old while the
// device still writes) sets the export aside.
TEST(RequestFirstTest, ARequestThatClosesTakesItsUnconvertedExportAside) {
  Watching w(Pairing::kRequestFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {kValid, {X("a.xml", kValid - 100, 10)}, R("5001", 900), kSettle, "a.xml"},
      {kValid + 600, {X("a.xml", kValid + 500, 20)}, R("5001", 900), kSettle, "a.xml"},
      {kValid + 1100,
       {X("a.xml", kValid + 500, 20)},
       R("5001", 900),
       kAside,
       "a.xml",
       {Kind::kRequestTooOld},
       AsideReason::kRequestClosed},
  });
}

// A watcher (re)started between the request and the export: the request
// already there is open from its last write, and the export that comes is
// its examination (request first); under export first the export already
// there waits for the request that comes.
TEST(PairingTest, ARestartBetweenRequestAndExport) {
  Watching first(Pairing::kRequestFirst);
  first.expect({
      {0, {}, R("5001", -30000), kIdle, "", {Kind::kRequestAlreadyThere}},
      {2000, {X("a.xml", 1900)}, R("5001", -30000), kSettle, "a.xml"},
      {3000, {X("a.xml", 1900)}, R("5001", -30000), kConvert, "a.xml"},
  });
  Watching second(Pairing::kExportFirst);
  second.expect({
      {0, {X("a.xml", -30000)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {2000, {X("a.xml", -30000)}, R("5001", 1900), kSettle, "a.xml"},
      {3000, {X("a.xml", -30000)}, R("5001", 1900), kConvert, "a.xml"},
  });
}

// Exports and a request already there at a start (a watcher killed between
// an export's arrival and its conversion, say) are placed by their last
// writes: request first, the oldest written after the request is its;
// export first, the newest written before it. The others are already
// there; equal times are a tie.
TEST(PairingTest, FilesAlreadyThereAtAStart) {
  const std::vector<SeenExport> exports = {X("before.xml", -50000), X("after1.xml", -20000),
                                           X("after2.xml", -10000)};
  Watching first(Pairing::kRequestFirst);
  first.expect({
      {0,
       exports,
       R("5001", -40000),
       kSettle,
       "after1.xml",
       {Kind::kExportAlreadyThere, Kind::kRequestAlreadyThere}},
      {1000, exports, R("5001", -40000), kConvert, "after1.xml"},
  });
  Watching second(Pairing::kExportFirst);
  const std::vector<SeenExport> waiting = {X("old.xml", -50000), X("new.xml", -30000)};
  second.expect({
      {0, waiting, R("5001", -28000), kSettle, "new.xml", {Kind::kRequestAlreadyThere}},
      {1000, waiting, R("5001", -28000), kConvert, "new.xml"},
  });
  // Under export first the request, long past its grace, closes as well.
  for (Pairing pairing : {Pairing::kRequestFirst, Pairing::kExportFirst}) {
    Watching tie(pairing);
    const Kind request =
        pairing == Pairing::kRequestFirst ? Kind::kRequestAlreadyThere : Kind::kRequestUnanswered;
    tie.expect({
        {0, {X("a.xml", -20000)}, R("5001", -20000), kIdle, "", {Kind::kExportTie, request}},
        {2000, {X("a.xml", -20000)}, R("5001", -20000), kIdle},
    });
  }
  // Request first: an export already there with no request, and one dated
  // in the future, are never converted; today's export is.
  Watching left(Pairing::kRequestFirst);
  left.expect({
      {0,
       {X("left.xml", -kMinute), X("future.xml", 86400000)},
       kNoRequest,
       kIdle,
       "",
       {Kind::kExportAlreadyThere, Kind::kExportAlreadyThere}},
      {1000, {X("left.xml", -kMinute), X("future.xml", 86400000)}, R("5001", 900), kIdle},
      {2000,
       {X("left.xml", -kMinute), X("future.xml", 86400000), X("today.xml", 1900)},
       R("5001", 900),
       kSettle,
       "today.xml"},
      {3000,
       {X("left.xml", -kMinute), X("future.xml", 86400000), X("today.xml", 1900)},
       R("5001", 900),
       kConvert,
       "today.xml"},
  });
}

// Lines about an export that waits, and why the request there is not used,
// are printed once per situation, not at every look.
TEST(PairingTest, EachLineAboutAWaitingExportOnce) {
  Watching w(Pairing::kExportFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {X("a.xml", 900)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {3000, {X("a.xml", 900)}, kNoRequest, kIdle},
      {5000, {X("a.xml", 900)}, kNoRequest, kIdle},
      {6000, {X("a.xml", 900), X("b.xml", 5900)}, kNoRequest, kIdle, "", {Kind::kExportWaiting}},
      {8000, {X("a.xml", 900), X("b.xml", 5900)}, kNoRequest, kIdle},
  });
}

// An export whose conversion failed for patient 5001 (held by another
// program, say) stays bound to 5001: it is tried again only for 5001, and set
// aside when a request for 5002 comes; that patient's own export is then
// converted.
TEST(PairingTest, AFailedExportStaysBoundToItsPatient) {
  Watching w(Pairing::kRequestFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
      {2000, {X("a.xml", 1900)}, R("5001", 900), kSettle, "a.xml"},
      {3000, {X("a.xml", 1900)}, R("5001", 900), kConvert, "a.xml"},
  });
  w.failed(true);
  w.expect({
      // Nothing changed: no retry.
      {3100, {X("a.xml", 1900)}, R("5001", 900), kIdle},
      {6000, {X("a.xml", 1900)}, R("5001", 900), kIdle},
      // 5001's request written anew: tried again, for 5001.
      {7000, {X("a.xml", 1900)}, R("5001", 6900), kSettle, "a.xml"},
      {8000, {X("a.xml", 1900)}, R("5001", 6900), kConvert, "a.xml"},
  });
  EXPECT_EQ("5001", w.last.boundPatient.value_or(""));
  w.failed(true);
  w.expect({
      // The request for 5002 settles: the export goes aside, never converted for 5002.
      {9000, {X("a.xml", 1900)}, R("5002", 8900), kIdle},
      {10000,
       {X("a.xml", 1900)},
       R("5002", 8900),
       kAside,
       "a.xml",
       {},
       AsideReason::kBoundElsewhere},
      {10100, {}, R("5002", 8900), kIdle},
      {11000, {X("b.xml", 10900)}, R("5002", 8900), kSettle, "b.xml"},
      {12000, {X("b.xml", 10900)}, R("5002", 8900), kConvert, "b.xml"},
  });
  EXPECT_EQ("5002", w.last.boundPatient.value_or(""));
}

// A request whose hand-off failed belongs to that examination: the next
// export is not paired with it. A broken export that could not even be read
// uses up nothing: the request takes the next export after it.
TEST(PairingTest, ARequestAHandOffFailedWithIsUsed) {
  for (bool reachedHandOff : {true, false}) {
    Watching w(Pairing::kRequestFirst);
    w.expect({
        {0, {}, kNoRequest, kIdle},
        {1000, {}, R("5001", 900), kIdle},
        {2000, {X("a.xml", 1900)}, R("5001", 900), kSettle, "a.xml"},
        {3000, {X("a.xml", 1900)}, R("5001", 900), kConvert, "a.xml"},
    });
    w.failed(reachedHandOff);
    if (reachedHandOff) {
      w.expect({
          {4000,
           {X("a.xml", 1900), X("b.xml", 3900)},
           R("5001", 900),
           kIdle,
           "",
           {Kind::kExportWithoutRequest, Kind::kRequestNotUsed}},
          {6000, {X("a.xml", 1900), X("b.xml", 3900)}, R("5001", 900), kIdle},
      });
    } else {
      w.expect({
          {4000, {X("a.xml", 1900), X("b.xml", 3900)}, R("5001", 900), kSettle, "b.xml"},
          {5000, {X("a.xml", 1900), X("b.xml", 3900)}, R("5001", 900), kConvert, "b.xml"},
      });
    }
  }
}

// Inputs the watcher's own recovery put back are paired with each other
// first, in either order, whatever their times; another export there is
// already there.
TEST(PairingTest, InputsPutBackByTheRecoveryArePaired) {
  for (Pairing pairing : {Pairing::kRequestFirst, Pairing::kExportFirst}) {
    Watching w(pairing);
    w.restored({"a.xml"}, true);
    const std::vector<SeenExport> exports = {X("a.xml", -kValid - 5000), X("left.xml", -1000)};
    const WatchDecision first = w.look({0, exports, R("5001", -kValid - 1000), kSettle});
    EXPECT_EQ(kSettle, first.action);
    EXPECT_EQ("a.xml", first.exportName);
    w.expect({{1000, exports, R("5001", -kValid - 1000), kConvert, "a.xml"}});
  }
}

// A folder that goes and comes back is looked at as at a start: what is in
// it is placed by its last writes.
TEST(PairingTest, AFolderThatComesBackIsLookedAtAsAtAStart) {
  Watching w(Pairing::kRequestFirst);
  w.expect({
      {0, {}, kNoRequest, kIdle},
      {1000, {}, R("5001", 900), kIdle},
  });
  Look gone;
  gone.nowMs = 2000;
  gone.now = at(2000);
  gone.requestFolderThere = true;
  EXPECT_EQ(kIdle, w.decideBoth(gone).action);
  w.expect({
      {5000,
       {X("before.xml", 500), X("after.xml", 3000)},
       R("5001", 900),
       kSettle,
       "after.xml",
       {Kind::kExportAlreadyThere}},
      {6000, {X("before.xml", 500), X("after.xml", 3000)}, R("5001", 900), kConvert, "after.xml"},
  });
}

// Looks that find the same, one after another, are decided as looks anew:
// an export of no request, and one waiting for a request, go aside once
// older than `request valid for`, to the look.
TEST(PairingTest, LooksThatFindTheSameKeepTheRulesOfTime) {
  for (Pairing pairing : {Pairing::kRequestFirst, Pairing::kExportFirst}) {
    Watching w(pairing);
    const Kind line =
        pairing == Pairing::kRequestFirst ? Kind::kExportWithoutRequest : Kind::kExportWaiting;
    const std::vector<SeenExport> one = {X("a.xml", 900)};
    std::vector<Step> steps = {
        {0, {}, kNoRequest, kIdle},
        {1000, one, kNoRequest, kIdle, "", {line}},
    };
    for (int64_t ms = 3000; ms <= 1000 + kValid; ms += 30000)
      steps.push_back({ms, one, kNoRequest, kIdle});
    steps.push_back({1000 + kValid, one, kNoRequest, kIdle});
    steps.push_back(
        {1000 + kValid + 5, one, kNoRequest, kAside, "a.xml", {}, AsideReason::kTooOld});
    w.expect(steps);
  }
}
