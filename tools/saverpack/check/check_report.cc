/*
 * Holds check results and formats them. Check lines are ok, FAILED, warning or not checked, and
 * only FAILED fails the report. The text and JSON forms write the same checks, runs and stage
 * times in the same order, both through Passed for the result. They differ in spelling "failed",
 * in number precision, and in the text form omitting an empty "kept".
 */
#include "saverpack/check/check_report.h"

#include <cstdio>

#include "saverpack/inspect/report_format.h"

namespace saverpack {
namespace {

// One decimal place: 12.06 gives "12.1 s".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f s", seconds);
  return text;
}

// `text` with every line after the first indented by `indent`.
std::string Indented(const std::string& text, const std::string& indent) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

}  // namespace

// Warnings and unchecked lines do not fail the report. A report with no checks passes.
bool CheckReport::Passed() const {
  for (const CheckLine& line : checks) {
    if (line.status == CheckStatus::kFailed) return false;
  }
  return true;
}

// Add records only ok or failed. Warnings must be pushed as a CheckLine.
void CheckReport::Add(const std::string& stage, const std::string& name, bool ok,
                      const std::string& evidence) {
  checks.push_back({stage, name, ok ? CheckStatus::kOk : CheckStatus::kFailed, evidence});
}

std::string_view StatusWord(CheckStatus status) {
  switch (status) {
    case CheckStatus::kOk:
      return "ok";
    case CheckStatus::kFailed:
      return "FAILED";
    case CheckStatus::kWarning:
      return "warning";
    case CheckStatus::kNotChecked:
      return "not checked";
  }
  // Reached only for a value outside the four named statuses.
  return "";
}

std::string FormatCheckText(const CheckReport& report) {
  std::string text = "Package: " + report.package + "\n\nChecks:\n";
  for (const CheckLine& line : report.checks) {
    std::string word(StatusWord(line.status));
    // Padded to 11 characters, the length of "not checked", so every stage starts in the same
    // column. "FAILED" becomes "FAILED" followed by five spaces.
    word.resize(11, ' ');
    text += "  " + word + " " + line.stage + ": " + line.name;
    if (!line.evidence.empty()) text += ": " + Indented(line.evidence, "                ");
    text += "\n";
  }
  text += "\nRuns:\n";
  for (const RunLine& run : report.runs) {
    // exit_code is text and is written as is, so the text and JSON forms show the same value.
    text += "  " + run.stage + ": " + run.command + ": exit code " + run.exit_code + " (" +
            Seconds(run.seconds) + ")" + (run.log.empty() ? "" : ", log " + run.log) + "\n";
  }
  text += "\nStages:\n";
  // The total adds up the stage times only, not the run times.
  double total = 0;
  for (const StageTime& stage : report.stages) {
    text += "  " + stage.stage + ": " + Seconds(stage.seconds) + "\n";
    total += stage.seconds;
  }
  text += "  total: " + Seconds(total) + "\n";
  if (!report.kept.empty()) text += "\nKept: " + report.kept + "\n";
  text += report.Passed() ? "\nResult: every check holds\n" : "\nResult: FAILED\n";
  return text;
}

std::string FormatCheckJson(const CheckReport& report) {
  std::string json = "{\n  \"package\": " + JsonString(report.package) +
                     ",\n  \"passed\": " + (report.Passed() ? "true" : "false") +
                     ",\n  \"checks\": [";
  // The first element is preceded by a newline only, and later ones by ",\n", so no comma trails
  // the last element.
  const char* separator = "\n";
  for (const CheckLine& line : report.checks) {
    json += std::string(separator) + "    {\"stage\": " + JsonString(line.stage) +
            ", \"check\": " + JsonString(line.name) + ", \"status\": " +
            JsonString(line.status == CheckStatus::kFailed ? "failed" : StatusWord(line.status)) +
            ", \"evidence\": " + JsonString(line.evidence) + "}";
    separator = ",\n";
  }
  json += "\n  ],\n  \"runs\": [";
  separator = "\n";
  for (const RunLine& run : report.runs) {
    json += std::string(separator) + "    {\"stage\": " + JsonString(run.stage) +
            ", \"command\": " + JsonString(run.command) + ", \"exit_code\": " +
            JsonString(run.exit_code) + ", \"seconds\": " + std::to_string(run.seconds) +
            ", \"log\": " + JsonString(run.log) + "}";
    separator = ",\n";
  }
  json += "\n  ],\n  \"stages\": [";
  separator = "\n";
  for (const StageTime& stage : report.stages) {
    json += std::string(separator) + "    {\"stage\": " + JsonString(stage.stage) +
            ", \"seconds\": " + std::to_string(stage.seconds) + "}";
    separator = ",\n";
  }
  // "kept" is always present in the JSON, even empty, while the text form omits it.
  json += "\n  ],\n  \"kept\": " + JsonString(report.kept) + "\n}\n";
  return json;
}

}  // namespace saverpack
