// What the installation and the uninstallation work with: the machine, the
// run flags, the package's language table and record, where the package
// ends in the running file, its check block (a setup package's; an
// uninstaller has none) and the run's log. The wizard window owns what it refers to for the
// whole run and hands a RunContext to each step once the package is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/language_table.h"
#include "package/check_block.h"
#include "package/setup_record.h"
#include "platform/path_rules.h"
#include "platform/platform.h"
#include "platform/run_flags.h"
#include "platform/run_log.h"

namespace scrsetup {

struct RunContext {
  Platform& platform;
  const RunFlags& flags;
  const LanguageTable& language;
  const SetupRecord& record;
  int64_t PackageEnd;
  const CheckBlockRead& check;
  // The run's log, for the steps' decisions; the changes they make to the
  // machine are logged by the platform itself (LoggedPlatform).
  RunLog& log;

  std::string Translate(std::string_view english) const { return language.Translate(english); }
  // The translation of a message holding "%s", with the Title in its place
  // (FillPlaceholder).
  std::string TranslateWithTitle(std::string_view english) const {
    return FillPlaceholder(Translate(english), english, Title());
  }
  // The path helpers, with the system's lead bytes.
  PathRules Paths() const { return PathRules(platform.system); }
  // The Title field as text: used unchanged in captions, names and keys.
  std::string Title() const { return FieldText(record.Title); }
};

}  // namespace scrsetup
