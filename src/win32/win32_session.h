// The user, the process's rights and the text conversion through the
// Win32 API.
#pragma once

#include "platform/session.h"

namespace scrsetup::win32 {

class Win32Session : public Session {
 public:
  std::string UserName() override;
  // A member of the Administrators group whose token holds it (an
  // elevated one where the system splits tokens).
  bool IsAdministrator() override;
  // The token's user compared with S-1-5-18; Windows 9x has no tokens.
  bool IsLocalSystem() override;
  std::string Utf8FromAnsi(const std::string& text) override;
};

}  // namespace scrsetup::win32
