// Times the history's calls on a history of 100,000 examinations, 1,000 of
// them one patient's, each with the measured values of the record's three
// tables (37 per examination). Prints the median of repeated runs of each.
//
// Usage: history_bench [FOLDER] [RUNS]
//   FOLDER: where history.db is made (default: a temporary folder, removed
//   afterwards); an existing history.db there of 100,000 examinations is
//   used as it is. RUNS: timed runs per call (default 51).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/history.h"
#include "measure/keratometry.h"
#include "measure/refraction.h"
#include "measure/tonometry.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/temp_dir.h"

namespace {

const int kExaminations = 100000;
const int kOfThePatient = 1000;
const int kPatients = 5000;  // the others share the rest, about 20 each
const char kPatient[] = "100042";
const char kModel[] = "TONOREF III";

/// The measured quantities' identifiers, in table order.
template <typename Block>
void addMeasured(std::vector<std::string>* tests) {
  for (const Quantity<Block>& quantity : quantityTable<Block>())
    if (quantity.kind == QuantityKind::kMeasured) tests->push_back(quantity.id);
}

/// The `index`-th examination of the fill: every 100th the patient's, the
/// others spread over kPatients; 155 minutes apart from 1996 to mid-2025, so
/// that the patient's 1,000 span those years too.
HistoryExamination examinationAt(int index, const std::vector<std::string>& tests) {
  HistoryExamination exam;
  exam.patient = index % (kExaminations / kOfThePatient) == 0
                     ? kPatient
                     : std::to_string(200000 + index % kPatients);
  // Years of 12 months of 30 days: every field stays a real date and time.
  const long long minutes = 155LL * index;
  const long long days = minutes / (24 * 60);
  exam.examined = LocalTime{1996 + static_cast<int>(days / 360),
                            static_cast<int>(days / 30 % 12) + 1,
                            static_cast<int>(days % 30) + 1,
                            static_cast<int>(minutes / 60 % 24),
                            static_cast<int>(minutes % 60),
                            index % 60,
                            0};
  exam.model = index % 7 == 0 ? "OTHER MODEL" : kModel;
  exam.serial = "1234" + std::to_string(index % 3);
  exam.identity = exam.serial + " " + historyTimeText(exam.examined);
  exam.exportName = "exam-" + std::to_string(index) + ".xml";
  exam.reportName = exam.patient + "_" + std::to_string(index) + ".pdf";
  for (size_t t = 0; t < tests.size(); ++t) {
    const double number = 10 + static_cast<double>((index + t * 7) % 200) / 10;
    char text[16];
    std::snprintf(text, sizeof(text), "%.2f", number);
    exam.values.push_back({tests[t], text, number});
  }
  return exam;
}

/// The median in milliseconds of `runs` runs of `call`; false when a run failed.
bool medianMs(int runs, const std::function<bool()>& call, double* median) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!call()) return false;
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  *median = times[times.size() / 2];
  return true;
}

/// Fills `history` with the bench's examinations unless it holds them.
bool fill(const HistoryFile& history, const std::vector<std::string>& tests) {
  const HistoryFigures figures = history.figures();
  if (figures.examinations.value_or(0) >= kExaminations) return true;
  const auto start = std::chrono::steady_clock::now();
  const int batch = 2000;
  for (int first = 0; first < kExaminations; first += batch) {
    std::vector<HistoryExamination> exams;
    for (int index = first; index < first + batch; ++index)
      exams.push_back(examinationAt(index, tests));
    const HistoryStatus status = history.keep(exams);
    if (!status.ok()) {
      std::fprintf(stderr, "history_bench: filling failed: %s\n", status.detail.c_str());
      return false;
    }
  }
  std::printf("filled %d examinations (%zu values each) in %.1f s\n", kExaminations, tests.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<TempDir> scratch;
  std::string folder = argc > 1 ? argv[1] : "";
  if (folder.empty()) {
    scratch.reset(new TempDir);
    folder = scratch->path();
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 51;
  if (runs < 1) {
    std::fprintf(stderr, "usage: history_bench [FOLDER] [RUNS]\n");
    return 2;
  }
  std::vector<std::string> tests;
  addMeasured<Refraction>(&tests);
  addMeasured<Keratometry>(&tests);
  addMeasured<Tonometry>(&tests);

  const HistoryFile history(joinPath(folder, "history.db"));
  const HistoryFile missing(joinPath(folder, "none.db"));
  if (!fill(history, tests)) return 1;
  uint64_t size = 0;
  fileSizeOf(history.path(), &size);
  std::printf("history %s: %.1f MiB, %d examinations, %d of patient %s\n", history.path().c_str(),
              static_cast<double>(size) / (1024 * 1024), kExaminations, kOfThePatient, kPatient);

  // The examination being converted: after all of the patient's.
  const LocalTime now{2026, 6, 1, 9, 41, 12, 0};
  std::vector<HistoryExamination> found;
  std::vector<HistoryPoint> points;
  int kept = 0;
  struct Call {
    const char* name;
    std::function<bool()> run;
  };
  const std::vector<Call> calls = {
      {"probe", [&] { return history.probe() == HistoryFileState::kUsable; }},
      {"earlier, 8 newest of the patient's",
       [&] { return history.earlier(kPatient, now, 8, &found).ok() && found.size() == 8; }},
      {"chart series, 5 years, up to 30 points",
       [&] {
         return history.series(kPatient, kModel, now, "TM_R_IOP", "TM_L_IOP", 30, &points).ok() &&
                points.size() == 30;
       }},
      {"a report's lookups: probe, earlier, series",
       [&] {
         return history.probe() == HistoryFileState::kUsable &&
                history.earlier(kPatient, now, 8, &found).ok() &&
                history.series(kPatient, kModel, now, "TM_R_IOP", "TM_L_IOP", 30, &points).ok();
       }},
      {"the same on a history not made yet",
       [&] {
         return missing.probe() == HistoryFileState::kMissing &&
                missing.earlier(kPatient, now, 8, &found).ok() &&
                missing.series(kPatient, kModel, now, "TM_R_IOP", "TM_L_IOP", 30, &points).ok();
       }},
      {"keep one examination (flushed)",
       [&] {
         HistoryExamination exam = examinationAt(kExaminations + kept, tests);
         exam.patient = "300000";
         ++kept;
         return history.keep({exam}).ok();
       }},
      {"list, the patient's 1,000",
       [&] { return history.list(kPatient, &found).ok() && found.size() == kOfThePatient; }},
      {"figures (counts every examination)",
       [&] { return history.figures().examinations.has_value(); }},
  };
  std::printf("medians of %d runs:\n", runs);
  for (const Call& call : calls) {
    double median = 0;
    if (!medianMs(runs, call.run, &median)) {
      std::fprintf(stderr, "history_bench: %s failed\n", call.name);
      return 1;
    }
    std::printf("  %-44s %9.3f ms\n", call.name, median);
  }
  std::vector<HistoryExamination> removed;
  history.forgetAll("300000", &removed);
  return 0;
}
