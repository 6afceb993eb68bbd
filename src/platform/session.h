// Who the run is: the user's name, whether the process has an
// administrator's rights or is the system's own account, and how the user's 8-bit texts read in UTF-8 (the
// log's encoding).
#pragma once

#include <string>

namespace scrsetup {

class Session {
 public:
  virtual ~Session() = default;
  // The name of the user the process runs as; empty when unknown.
  [[nodiscard]] virtual std::string UserName() = 0;
  // Whether the process runs with an administrator's rights (elevated):
  // such a process may, among other things, schedule a file's deletion at
  // the next restart.
  [[nodiscard]] virtual bool IsAdministrator() = 0;
  // Whether the process runs as the system's own account (LocalSystem), as
  // fleet tools run installations; false where the system has no accounts.
  [[nodiscard]] virtual bool IsLocalSystem() = 0;
  // `text`, in the system's ANSI code page, as UTF-8.
  [[nodiscard]] virtual std::string Utf8FromAnsi(const std::string& text) = 0;
};

}  // namespace scrsetup
