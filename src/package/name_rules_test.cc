/*
 * Checks the name rules through NameProblem, one text and use per case, and through
 * FindRecordNameFault on a whole SetupRecord, whose first faulty field is reported as "Field:
 * why".
 */
#include "package/name_rules.h"

#include <gtest/gtest.h>

namespace scrsetup {
namespace {

// Cases worth tracing: "trail.scr. . " fails on its last character, a space. "com1 .txt" is a
// device name because trailing spaces are cut from the stem. "\\server\share\Savers" passes
// because its first two parts are empty. A subfolder's "C:" is no drive and fails on ':'.
TEST(NameRules, RefusesWhatWindowsCannotHoldOrWhatLeavesTheFolder) {
  CodePageLeadBytes western(1252), japanese(932);
  // problem is a fragment the words must contain, and null means the text is sound for its use;
  // lead defaults to code page 1252.
  struct Case {
    std::string text;
    NameUse use;
    const char* problem;  // nullptr: sound
    LeadByteTest* lead = nullptr;
  } cases[] = {
      {"Aurora", NameUse::kTitle, nullptr},
      {"Aurora 2.0 (beta)", NameUse::kTitle, nullptr},
      {"", NameUse::kTitle, "is empty"},
      {"..", NameUse::kTitle, "has a '..' component"},
      {".", NameUse::kFileName, "has a '.' component"},
      {"a\\b", NameUse::kTitle, "holds '\\'"},
      {"C:x", NameUse::kTitle, "holds ':'"},
      {"trail.scr. . ", NameUse::kFileName, "ends in a space"},
      {"trail.", NameUse::kTitle, "ends in a dot"},
      {"tab\there", NameUse::kTitle, "holds the control character 0x09"},
      {"What?", NameUse::kTitle, "holds '?'"},
      {"a*b.scr", NameUse::kFileName, "holds '*'"},
      {"a|b", NameUse::kTitle, "holds '|'"},
      {"<b>", NameUse::kTitle, "holds '<'"},
      {"say \"hi\"", NameUse::kTitle, "holds '\"'"},
      {"a/b", NameUse::kTitle, "holds '/'"},
      {"CON", NameUse::kTitle, "is a device name"},
      {"nul.scr", NameUse::kFileName, "is a device name"},
      {"com1 .txt", NameUse::kFileName, "is a device name"},
      {"LPT9", NameUse::kTitle, "is a device name"},
      {"COM0", NameUse::kTitle, nullptr},
      {"CONSOLE", NameUse::kTitle, nullptr},
      {"", NameUse::kFolder, nullptr},
      {"  <Program Files> ", NameUse::kFolder, nullptr},
      {"C:\\Savers\\", NameUse::kFolder, nullptr},
      {"<Windows>\\Savers", NameUse::kFolder, nullptr},
      {"\\\\server\\share\\Savers", NameUse::kFolder, nullptr},
      {"C:\\Savers\\..\\Windows", NameUse::kFolder, "has a '..' component"},
      {"C:\\Sav:ers", NameUse::kFolder, "holds ':'"},
      {"C:\\Savers\\aux", NameUse::kFolder, "is a device name"},
      {"\\Aurora\\", NameUse::kSubfolder, nullptr},
      {"Maker\\Aurora", NameUse::kSubfolder, nullptr},
      {"..\\..\\..\\Windows\\System32", NameUse::kSubfolder, "has a '..' component"},
      {"C:\\Aurora", NameUse::kSubfolder, "holds ':'"},
      {"Aurora.\\x", NameUse::kSubfolder, "ends in a dot"},
      // The second byte of a double-byte character is no separator or '|'.
      {"\x95\x5c\x8e\xa6", NameUse::kTitle, nullptr, &japanese},
      {"\x83\x7c", NameUse::kTitle, nullptr, &japanese},
      {"\x95\x5c", NameUse::kTitle, "holds '\\'", &western},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case is walked with its own lead-byte test, or as code page 1252.
    const std::optional<std::string> problem =
        NameProblem(c.text, c.use, c.lead ? *c.lead : western);
    if (c.problem == nullptr) {
      EXPECT_EQ(problem, std::nullopt);
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

// The record starts sound, then one field at a time is broken to see which fault is reported and
// how it reads.
TEST(NameRules, ARecordIsJudgedByEachNameItGivesWindows) {
  CodePageLeadBytes western(1252);
  SetupRecord record = EmptyRecord();
  SetFieldText(record.Title, "Aurora", true);
  SetFieldText(record.ScreensaverFile, "C:\\Build\\Aurora.scr", true);  // only the name is used
  SetCountedText(record.DefaultFolder, "<Program Files>");
  SetCountedText(record.DefaultSubfolder, "Aurora");
  // All four names are sound: the macro folder is passed over, and the file name is judged without
  // its "C:\Build" part.
  EXPECT_EQ(FindRecordNameFault(record, western), std::nullopt);
  // "..\.." fails at its first part, "..", giving kDotComponent in DefaultSubfolder.
  SetCountedText(record.DefaultSubfolder, "..\\..");
  std::optional<RecordNameFault> fault = FindRecordNameFault(record, western);
  ASSERT_TRUE(fault);
  EXPECT_EQ(RecordNameFaultText(*fault),
            "DefaultSubfolder: has a '..' component, which leaves the folder it names");
  // An empty subfolder is allowed, so the empty Title is the one fault, and as the first field
  // checked it is the one reported.
  SetCountedText(record.DefaultSubfolder, "");
  SetFieldText(record.Title, "", true);
  fault = FindRecordNameFault(record, western);
  ASSERT_TRUE(fault);
  // The kEmpty sentence names no text, so only the field comes before it.
  EXPECT_EQ(RecordNameFaultText(*fault), "Title: is empty");
}

}  // namespace
}  // namespace scrsetup
