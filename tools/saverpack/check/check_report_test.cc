/*
 * Tests the check report on one sample holding a check of each status, a run and two stage times:
 * only a failed check fails it, and the text and JSON forms carry every line with its evidence.
 */
#include "saverpack/check/check_report.h"

#include <gtest/gtest.h>

namespace saverpack {
namespace {

// Add with false gives the failed line and with true the ok one; the not checked and warning lines
// are pushed directly, as Add takes only a bool. The stage times add up to 11.5 s.
CheckReport Sample() {
  CheckReport report;
  report.package = "Aurora-setup.exe";
  report.Add("administrator", "installation shows no window", false,
             "window \"Aurora\" of aurora.scr\nwindow \"Screen Saver\"");
  report.Add("administrator", "DisplayVersion is \"1.0\"", true, "1.0");
  report.checks.push_back({"signatures", "the package's signature", CheckStatus::kNotChecked,
                           "not verified: osslsigncode is not installed"});
  report.checks.push_back({"signatures", "the installed screensaver's signature",
                           CheckStatus::kWarning, "unsigned"});
  report.runs.push_back({"administrator", "Z:\\a.exe -quiet", "0", 1.25, ""});
  report.stages.push_back({"prefix", 9.5});
  report.stages.push_back({"administrator", 2.0});
  return report;
}

TEST(CheckReportTest, OneFailedCheckFailsTheReportAWarningOrNotCheckedOneDoesNot) {
  CheckReport report = Sample();
  EXPECT_FALSE(report.Passed());
  // The failed check is the first one added; without it only ok, warning and not checked lines
  // remain, and the report passes.
  report.checks.erase(report.checks.begin());
  EXPECT_TRUE(report.Passed());
}

TEST(CheckReportTest, TextHasALinePerCheckRunAndStageWithTheTotal) {
  const std::string text = FormatCheckText(Sample());
  // The status words share one padded column, the second evidence line is indented by 16 spaces,
  // the run's 1.25 s is expected as "1.2 s", and the total 9.5 + 2.0 comes from the stage times
  // only, not the run.
  for (const char* line : {
           "  FAILED      administrator: installation shows no window: window \"Aurora\" of "
           "aurora.scr\n                window \"Screen Saver\"\n",
           "  ok          administrator: DisplayVersion is \"1.0\": 1.0\n",
           "  not checked signatures: the package's signature: not verified: osslsigncode is not "
           "installed\n",
           "  warning     signatures: the installed screensaver's signature: unsigned\n",
           "  administrator: Z:\\a.exe -quiet: exit code 0 (1.2 s)\n",
           "  prefix: 9.5 s\n",
           "  total: 11.5 s\n",
           "Result: FAILED\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
}

TEST(CheckReportTest, JsonCarriesTheSame) {
  const std::string json = FormatCheckJson(Sample());
  // In JSON the check's name goes under "check", the status word is lower case, and the quotes,
  // newline and backslash in evidence and command are escaped.
  for (const char* part : {
           "\"passed\": false",
           "{\"stage\": \"administrator\", \"check\": \"installation shows no window\", "
           "\"status\": \"failed\", \"evidence\": \"window \\\"Aurora\\\" of aurora.scr\\nwindow "
           "\\\"Screen Saver\\\"\"}",
           "\"status\": \"not checked\"",
           "\"status\": \"warning\"",
           "\"command\": \"Z:\\\\a.exe -quiet\", \"exit_code\": \"0\"",
           "{\"stage\": \"prefix\", \"seconds\": 9.5",
       }) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\nin:\n" << json;
  }
}

}  // namespace
}  // namespace saverpack
