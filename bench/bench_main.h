#pragma once
// The main() of every benchmark program: runs the benchmarks with the console reporter, then
// prints one line per comparison the program names: the ratio of a benchmark's median real time
// to its baseline's, with both medians and the spread of their repetitions. A comparison whose
// benchmark failed (a time-out, a failed transfer) prints the error instead of a ratio.
// A benchmark that reports an error (SkipWithError) or no time ends the program with status 1
// after one "failed NAME: reason" line each, so that scripts/bench and the test suite's smoke run
// notice it.
//
// Debian's libbenchmark is compiled without NDEBUG, so its context header warns that the library
// "was built as DEBUG". That only keeps the library's own argument checks; the timed loops are
// inline code of these programs, compiled in Release. The line is left out so that it does not
// read as a fault of this build.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace bench {

// `subject` against `baseline`, both benchmark function names ("BM_ClientAsync").
struct Comparison {
  std::string subject, baseline;
};

// The console reporter without the library's "built as DEBUG" line (see above), keeping which
// benchmarks failed.
class QuietConsoleReporter : public benchmark::ConsoleReporter {
 public:
  QuietConsoleReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  bool ReportContext(const Context& context) override {
    std::ostream& out = GetOutputStream();
    std::ostream& err = GetErrorStream();
    std::ostringstream captured;
    SetOutputStream(&captured);
    SetErrorStream(&captured);
    bool ok = ConsoleReporter::ReportContext(context);
    SetOutputStream(&out);
    SetErrorStream(&err);
    std::istringstream lines(captured.str());
    for (std::string line; std::getline(lines, line);)
      if (line.find("Library was built as DEBUG") == std::string::npos) err << line << '\n';
    return ok;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) failures_.emplace(r.benchmark_name(), r.error_message);
      else if (r.run_type == Run::RT_Iteration && !(r.iterations > 0 && r.GetAdjustedRealTime() > 0))
        failures_.emplace(r.benchmark_name(), "no figure");
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints a line for each failed benchmark; the program's exit status.
  int finish() const {
    for (const auto& [name, reason] : failures_) std::printf("failed %s: %s\n", name.c_str(), reason.c_str());
    std::fflush(stdout);
    return failures_.empty() ? 0 : 1;
  }

 private:
  std::map<std::string, std::string> failures_;
};

class RatioReporter : public QuietConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      Figures& f = figures_[r.run_name.function_name];
      if (r.error_occurred) f.error = r.error_message;
      else if (r.run_type == Run::RT_Iteration) f.times.push_back(r.GetAdjustedRealTime());
      else if (r.aggregate_name == "median") f.reportedMedian = r.GetAdjustedRealTime();
      f.unit = benchmark::GetTimeUnitString(r.time_unit);
    }
    QuietConsoleReporter::ReportRuns(runs);
  }
  void printRatios(const std::vector<Comparison>& comparisons) {
    for (const auto& c : comparisons) {
      if (!figures_.count(c.subject) && !figures_.count(c.baseline)) continue;  // filtered out
      const Figures& s = figures_[c.subject];
      const Figures& b = figures_[c.baseline];
      std::printf("ratio %s / %s: ", c.subject.c_str(), c.baseline.c_str());
      if (!s.error.empty() || !b.error.empty()) {
        std::printf("no figure (%s)\n",
                    (!s.error.empty() ? c.subject + ": " + s.error : c.baseline + ": " + b.error).c_str());
      } else if (s.median() <= 0 || b.median() <= 0) {
        std::printf("no figure (not run)\n");
      } else {
        std::printf("%.3fx (medians %.3g %s / %.3g %s over %zu / %zu repetitions; ranges %s / %s)\n",
                    s.median() / b.median(), s.median(), s.unit.c_str(), b.median(), b.unit.c_str(), s.count(),
                    b.count(), s.range().c_str(), b.range().c_str());
      }
    }
    std::fflush(stdout);
  }

 private:
  struct Figures {
    std::vector<double> times;
    double reportedMedian = 0;
    std::string unit, error;
    std::size_t count() const { return times.empty() ? 1 : times.size(); }
    double median() const {
      if (times.empty()) return reportedMedian;
      std::vector<double> t = times;
      std::sort(t.begin(), t.end());
      std::size_t n = t.size();
      return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    std::string range() const {
      if (times.empty()) return "-";
      auto [lo, hi] = std::minmax_element(times.begin(), times.end());
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.3g-%.3g", *lo, *hi);
      return buf;
    }
  };
  std::map<std::string, Figures> figures_;
};

inline int runBenchmarks(int argc, char** argv, const std::vector<Comparison>& comparisons = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.printRatios(comparisons);
  return reporter.finish();
}

}  // namespace bench
