// The log of one run ("-log FILE"): what an administrator reads afterwards
// to learn what an unattended run did, and what a checking tool parses.
//
// One line per step, UTF-8, each ended by CR LF, fields separated by one
// TAB (a TAB, CR or LF inside a field is written as a blank):
//
//   STEP <TAB> OUTCOME <TAB> SUBJECT [<TAB> DETAIL]...
//
//   start    install|uninstall  package=PATH  version=V  mode=M  user=U
//                               scope=machine|user  language=LLLL  codepage=N
//   folder   created|removed    FOLDER
//   file     created|replaced|deleted|scheduled|kept   PATH
//   registry written|removed    ROOT\KEY  [VALUE]     (ROOT: HKLM or HKCU;
//                               without VALUE the key with all under it)
//   link     created|removed    LINK.lnk
//   process  ended|kept         ID  IMAGE
//   verb     run|skipped        VERB  PATH
//   earlier  found|older|removed  FOLDER  version=V
//   earlier  foreign            UNINSTALLER   (named by the machine, not ours:
//                               never followed, replaced or deleted)
//   earlier  beside             ROOT\TITLE  key=ScrSetup.TITLE   (another
//                               program's entry holds the title's key; ours
//                               goes under the key beside it)
//   leftover removed|missing|kept|refused  TEXT  PATH   (a per-user
//                               leftover the package lists,
//                               package/leftovers.h, and where it lies for
//                               this user; kept: it or a part of it could
//                               not be removed, or a folder on the way is a
//                               link, never followed; refused: the text
//                               names no leftover, PATH empty)
//   package  damaged            PACKAGE  WHAT  (what the damaged package
//                               lacks: PackageDamage below)
//   log      refused            PATH  not-a-log
//   exit     CODE
//
// "scheduled" is a deletion left to the next restart; "kept" a file or
// process that could be neither removed nor scheduled. mode is one of
// wizard, silent, quiet, preview. A log that cannot be opened or written
// is dropped without a word: it never changes what the run does.
//
// The log is written only to a file that is missing, empty or a log
// already. Any other file of that name (the package itself, a file the run
// installs, replaces or deletes) is never touched: the log then goes to
// RefusedLogPath(PATH), its first line "log refused PATH not-a-log", or,
// when that too names another file, nowhere.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/session.h"

namespace scrsetup {

// Steps and outcomes, as the lines spell them.
namespace log_words {
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kFolder = "folder";
inline constexpr std::string_view kFile = "file";
inline constexpr std::string_view kRegistry = "registry";
inline constexpr std::string_view kLink = "link";
inline constexpr std::string_view kProcess = "process";
inline constexpr std::string_view kVerb = "verb";
inline constexpr std::string_view kEarlier = "earlier";
inline constexpr std::string_view kExit = "exit";
inline constexpr std::string_view kLog = "log";
inline constexpr std::string_view kPackage = "package";
inline constexpr std::string_view kLeftover = "leftover";
inline constexpr std::string_view kScreensaver = "screensaver";

inline constexpr std::string_view kInstall = "install";
inline constexpr std::string_view kUninstall = "uninstall";
inline constexpr std::string_view kCreated = "created";
inline constexpr std::string_view kReplaced = "replaced";
inline constexpr std::string_view kDeleted = "deleted";
inline constexpr std::string_view kScheduled = "scheduled";
inline constexpr std::string_view kKept = "kept";
inline constexpr std::string_view kWritten = "written";
inline constexpr std::string_view kRemoved = "removed";
inline constexpr std::string_view kEnded = "ended";
inline constexpr std::string_view kRun = "run";
inline constexpr std::string_view kSkipped = "skipped";
inline constexpr std::string_view kFound = "found";
inline constexpr std::string_view kOlder = "older";
inline constexpr std::string_view kForeign = "foreign";
inline constexpr std::string_view kRefused = "refused";
inline constexpr std::string_view kDamaged = "damaged";
inline constexpr std::string_view kBeside = "beside";
inline constexpr std::string_view kMissing = "missing";
inline constexpr std::string_view kSystemFolder = "system-folder";
inline constexpr std::string_view kInstallationFolder = "installation-folder";
inline constexpr std::string_view kNumbered = "numbered";
}  // namespace log_words

// Where the log goes when its own path names a file that is not a log:
// the path followed by ".log".
[[nodiscard]] std::string RefusedLogPath(const std::string& path);

class RunLog {
 public:
  // No log: every line is dropped.
  RunLog() = default;
  // Appends to `path`, creating it when missing; to RefusedLogPath(path)
  // when another file has that name (see above). A path that cannot be
  // opened gives a log that drops every line.
  RunLog(FileSystem& files, Session& session, const std::string& path);
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Writes one line: `step`, `outcome` and the further fields, each given
  // in the ANSI code page. A failed write drops the log for the rest of
  // the run.
  void Line(std::string_view step, std::string_view outcome,
            std::initializer_list<std::string_view> fields = {});
  bool Open() const { return file_ != nullptr; }

 private:
  std::unique_ptr<File> file_;
  Session* session_ = nullptr;
};

}  // namespace scrsetup
