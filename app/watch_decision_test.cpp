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

const int kSettleMs = 1000;

/// A file's version from its size and a last-write time in seconds.
Version version(uint64_t size, int64_t seconds) {
  Version v;
  v.size = size;
  v.lastWrite.major = seconds;
  return v;
}

/// One step of a watcher's life: what a look finds, and what must be decided.
struct Step {
  int64_t atMs;
  std::vector<SeenExport> exports;
  std::optional<Version> request;      // none: no request file
  std::optional<std::string> patient;  // the number the request names
  WatchAction action;
  std::string exportName;  // kConvert, kWaitForRequest: the export; kSetAside: the first one
};

/// Runs the looks of `steps` through decide() and checks each decision;
/// after a kConvert, `attempt` says how it ended.
class Watching {
 public:
  WatchDecision look(const Step& step) {
    Look look;
    look.nowMs = step.atMs;
    look.exportsListed = true;
    look.requestFolderThere = true;
    look.exports = step.exports;
    look.requestThere = step.request.has_value();
    if (step.request) look.request = *step.request;
    look.requestPatient = step.patient;
    return decide(look, kSettleMs, &memory);
  }

  void expect(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const WatchDecision decision = look(steps[i]);
      EXPECT_EQ(steps[i].action, decision.action) << "step " << i;
      if (steps[i].action == WatchAction::kSetAside) {
        ASSERT_FALSE(decision.setAside.empty()) << "step " << i;
        EXPECT_EQ(steps[i].exportName, decision.setAside[0]) << "step " << i;
        noteSetAside(decision.setAside[0], true, &memory);
      } else if (!steps[i].exportName.empty()) {
        EXPECT_EQ(steps[i].exportName, decision.exportName) << "step " << i;
      }
      last = decision;
    }
  }

  /// The looks up to `converting`, the first conversion: nothing, then its
  /// export and request settling.
  void reach(const Step& converting) {
    expect({{0, {}, std::nullopt, std::nullopt, WatchAction::kIdle, ""},
            {100, converting.exports, converting.request, converting.patient, WatchAction::kSettle,
             converting.exportName},
            converting});
  }

  /// The conversion of the last decision ended: delivered or not, for
  /// `patient` (the export then bound to it), the export still there.
  void attempt(bool delivered, const Step& seen, std::optional<std::string> patient,
               bool reachedHandOff = true) {
    Attempt attempt;
    attempt.reachedHandOff = reachedHandOff;
    attempt.exportName = last.exportName;
    attempt.delivered = delivered;
    attempt.exportStayed = !delivered;
    for (const SeenExport& e : seen.exports)
      if (e.name == last.exportName) attempt.exportVersion = e.version;
    attempt.request = *seen.request;
    attempt.patient = patient;
    noteAttempt(attempt, &memory);
  }

  WatchMemory memory;
  WatchDecision last;
};

const SeenExport kLeftOver{"left.xml", version(100, 50)};
const SeenExport kExam{"exam.xml", version(200, 1000)};
const SeenExport kExam2{"exam2.xml", version(300, 1100)};
const Version kRequestA = version(60, 900);
const Version kRequestB = version(61, 950);

}  // namespace

TEST(WatchDecisionTest, AnExportAlreadyThereIsNeverConverted) {
  Watching w;
  const WatchDecision first = w.look({0, {kLeftOver}, kRequestA, "5001", WatchAction::kIdle, ""});
  EXPECT_EQ(std::vector<std::string>({"left.xml"}), first.alreadyThere);
  EXPECT_TRUE(first.requestAlreadyThere);
  EXPECT_EQ(WatchAction::kIdle, first.action);
  w.expect({
      // The request already there is not used either: the new export waits.
      {100, {kLeftOver, kExam}, kRequestA, "5001", WatchAction::kSettle, "exam.xml"},
      {1200, {kLeftOver, kExam}, kRequestA, "5001", WatchAction::kWaitForRequest, "exam.xml"},
      // The practice system writes the request anew.
      {1300, {kLeftOver, kExam}, kRequestB, "5001", WatchAction::kSettle, "exam.xml"},
      {2400, {kLeftOver, kExam}, kRequestB, "5001", WatchAction::kConvert, "exam.xml"},
  });
  EXPECT_FALSE(w.last.boundPatient);
}

// The newest by arrival, not by date: a left-over dated in the future never
// wins; among exports of the same look the later date does.
TEST(WatchDecisionTest, TheExportThatAppearedLastIsConverted) {
  const SeenExport future{"future.xml", version(100, 999999)};
  Watching w;
  w.expect({
      {0, {}, std::nullopt, std::nullopt, WatchAction::kIdle, ""},
      {100, {future}, std::nullopt, std::nullopt, WatchAction::kSettle, "future.xml"},
      {1200, {future}, std::nullopt, std::nullopt, WatchAction::kWaitForRequest, "future.xml"},
      {1300, {future, kExam}, std::nullopt, std::nullopt, WatchAction::kSettle, "exam.xml"},
      {2400, {future, kExam}, kRequestA, "5001", WatchAction::kSettle, "exam.xml"},
      {3500, {future, kExam}, kRequestA, "5001", WatchAction::kConvert, "exam.xml"},
  });
  Watching same;
  same.expect({
      {0, {}, std::nullopt, std::nullopt, WatchAction::kIdle, ""},
      {100, {kExam2, kExam}, kRequestA, "5001", WatchAction::kSettle, "exam2.xml"},
      {1200, {kExam2, kExam}, kRequestA, "5001", WatchAction::kConvert, "exam2.xml"},
  });
}

TEST(WatchDecisionTest, WaitingForARequestIsShownOnce) {
  Watching w;
  w.look({0, {}, std::nullopt, std::nullopt, WatchAction::kIdle, ""});
  w.look({100, {kExam}, std::nullopt, std::nullopt, WatchAction::kSettle, ""});
  EXPECT_TRUE(w.look({1200, {kExam}, std::nullopt, std::nullopt, {}, ""}).showWaiting);
  EXPECT_FALSE(w.look({3200, {kExam}, std::nullopt, std::nullopt, {}, ""}).showWaiting);
}

// A request is used for one hand-off only: the same version, back again,
// is not paired with the next export.
TEST(WatchDecisionTest, ARequestIsUsedOnce) {
  Watching w;
  const Step converting{1100, {kExam}, kRequestA, "5001", WatchAction::kConvert, "exam.xml"};
  w.reach(converting);
  w.attempt(true, converting, "5001");
  w.expect({
      {1200, {kExam2}, kRequestA, "5001", WatchAction::kSettle, "exam2.xml"},
      {2300, {kExam2}, kRequestA, "5001", WatchAction::kWaitForRequest, "exam2.xml"},
  });
}

// An export that failed for patient 5001 (held by another program, say)
// is tried again only for 5001, and set aside when 5002's request comes.
TEST(WatchDecisionTest, AFailedExportStaysBoundToItsPatient) {
  Watching w;
  const Step tried{1100, {kExam}, kRequestA, "5001", WatchAction::kConvert, "exam.xml"};
  w.reach(tried);
  w.attempt(false, tried, "5001");
  w.expect({
      // Nothing changed: no retry.
      {1200, {kExam}, kRequestA, "5001", WatchAction::kIdle, ""},
      {4000, {kExam}, kRequestA, "5001", WatchAction::kIdle, ""},
      // 5001's request written anew: tried again, for 5001.
      {4100, {kExam}, kRequestB, "5001", WatchAction::kSettle, "exam.xml"},
      {5200, {kExam}, kRequestB, "5001", WatchAction::kConvert, "exam.xml"},
  });
  EXPECT_EQ("5001", w.last.boundPatient.value_or(""));
  w.attempt(false, {5200, {kExam}, kRequestB, "5001", {}, ""}, "5001");
  const Version nextPatient = version(62, 990);
  w.expect({
      // The request for 5002 settles: the export goes aside, never converted for 5002.
      {5300, {kExam}, nextPatient, "5002", WatchAction::kIdle, ""},
      {6400, {kExam}, nextPatient, "5002", WatchAction::kSetAside, "exam.xml"},
      {6400, {}, nextPatient, "5002", WatchAction::kIdle, ""},
      // 5002's own examination arrives.
      {6500, {kExam2}, nextPatient, "5002", WatchAction::kSettle, "exam2.xml"},
      {7600, {kExam2}, nextPatient, "5002", WatchAction::kConvert, "exam2.xml"},
  });
  EXPECT_FALSE(w.last.boundPatient);
}

// A request whose hand-off failed (it could not be taken, say) is not
// paired with the next export: that one waits for a request of its own. A
// broken export that could not be read uses up no request.
TEST(WatchDecisionTest, ARequestAConversionFailedWithIsNotPairedAgain) {
  Watching w;
  const Step tried{1100, {kExam}, kRequestA, "5001", WatchAction::kConvert, "exam.xml"};
  w.reach(tried);
  w.attempt(false, tried, "5001");
  w.expect({
      {1200, {kExam, kExam2}, kRequestA, "5001", WatchAction::kSettle, "exam2.xml"},
      {2300, {kExam, kExam2}, kRequestA, "5001", WatchAction::kWaitForRequest, "exam2.xml"},
      // The request written anew: the export that appeared last is converted.
      {2400, {kExam, kExam2}, kRequestB, "5001", WatchAction::kSettle, "exam2.xml"},
      {3500, {kExam, kExam2}, kRequestB, "5001", WatchAction::kConvert, "exam2.xml"},
  });
  // The same when the export it failed for is gone.
  Watching gone;
  gone.reach(tried);
  Attempt vanished;
  vanished.reachedHandOff = true;
  vanished.exportName = "exam.xml";
  vanished.request = kRequestA;
  vanished.patient = "5001";
  noteAttempt(vanished, &gone.memory);
  gone.expect({
      {1200, {kExam2}, kRequestA, "5001", WatchAction::kSettle, "exam2.xml"},
      {2300, {kExam2}, kRequestA, "5001", WatchAction::kWaitForRequest, "exam2.xml"},
  });
  Watching broken;
  broken.reach(tried);
  broken.attempt(false, tried, "5001", false);
  broken.expect({
      {1200, {kExam, kExam2}, kRequestA, "5001", WatchAction::kSettle, "exam2.xml"},
      {2300, {kExam, kExam2}, kRequestA, "5001", WatchAction::kConvert, "exam2.xml"},
  });
}

// A conversion that failed without a patient binds the export to no one: it
// waits, as before, and is tried again when the export or the request changes.
TEST(WatchDecisionTest, AnExportFailedWithoutAPatientWaitsForAChange) {
  Watching w;
  const Step tried{1100, {kExam}, kRequestA, "", WatchAction::kConvert, "exam.xml"};
  w.reach(tried);
  w.attempt(false, tried, std::nullopt);
  const SeenExport rewritten{"exam.xml", version(210, 1200)};
  w.expect({
      {1200, {kExam}, kRequestA, "", WatchAction::kIdle, ""},
      {1300, {rewritten}, kRequestA, "", WatchAction::kSettle, "exam.xml"},
      {2400, {rewritten}, kRequestA, "", WatchAction::kConvert, "exam.xml"},
  });
}

// Inputs the watcher's own recovery put back count as new and are paired.
TEST(WatchDecisionTest, InputsPutBackByRecoveryArePaired) {
  Watching w;
  w.memory.restoredExports.insert("exam.xml");
  w.memory.requestRestored = true;
  const WatchDecision first = w.look({0, {kLeftOver, kExam}, kRequestA, "5001", {}, ""});
  EXPECT_EQ(std::vector<std::string>({"left.xml"}), first.alreadyThere);
  EXPECT_FALSE(first.requestAlreadyThere);
  w.expect({{1100, {kLeftOver, kExam}, kRequestA, "5001", WatchAction::kConvert, "exam.xml"}});
}

TEST(WatchDecisionTest, AFolderThatComesBackHoldsOnlyExportsAlreadyThere) {
  Watching w;
  w.expect({{0, {}, std::nullopt, std::nullopt, WatchAction::kIdle, ""}});
  Look gone;
  gone.nowMs = 100;
  gone.requestFolderThere = true;
  EXPECT_EQ(WatchAction::kIdle, decide(gone, kSettleMs, &w.memory).action);
  const WatchDecision back = w.look({200, {kExam}, kRequestA, "5001", {}, ""});
  EXPECT_EQ(std::vector<std::string>({"exam.xml"}), back.alreadyThere);
  w.expect({{5000, {kExam}, kRequestB, "5001", WatchAction::kIdle, ""}});
}
