// What `saverpack check` found: one line per check (ok, FAILED, a warning
// that does not fail the check, or not checked, with its evidence), every run of the package or its
// uninstaller with its exit code, and the time each stage took. Shown as
// text, one line each, or as one JSON document with the same content.
#pragma once

#include <string>
#include <vector>

namespace saverpack {

enum class CheckStatus { kOk, kFailed, kWarning, kNotChecked };

struct CheckLine {
  std::string stage;     // "standard user", "administrator", ...
  std::string name;      // what was checked
  CheckStatus status = CheckStatus::kOk;
  std::string evidence;  // what was seen, one or more lines
};

struct RunLine {
  std::string stage;
  std::string command;   // the command line as run
  std::string exit_code; // "0", "3010", "killed after 120 s"
  double seconds = 0;
  std::string log;       // the run's -log file, "" when it wrote none
};

struct StageTime {
  std::string stage;
  double seconds = 0;
};

struct CheckReport {
  std::string package;
  std::vector<CheckLine> checks;
  std::vector<RunLine> runs;
  std::vector<StageTime> stages;
  std::string kept;  // where the prefix and logs were kept, "" when not

  // Whether every check holds (a check that could not be made does not fail).
  bool Passed() const;
  // Adds a check line.
  void Add(const std::string& stage, const std::string& name, bool ok, const std::string& evidence);
};

// "ok", "FAILED", "warning" or "not checked".
std::string_view StatusWord(CheckStatus status);

std::string FormatCheckText(const CheckReport& report);
std::string FormatCheckJson(const CheckReport& report);

}  // namespace saverpack
