/*
 * Answers questions about the current user and process through Win32: the user's name, whether the
 * process token is in the built-in Administrators group, whether it runs as LocalSystem, and
 * conversion of ANSI text to UTF-8. Each call works on its own and keeps no state between calls.
 */
#include "win32/win32_session.h"

#include <windows.h>

#include <vector>

#include "win32/later_calls.h"
#include "win32/scoped_handle.h"

namespace scrsetup::win32 {

std::string Win32Session::UserName() {
  char name[257];
  DWORD size = sizeof(name);
  // Any failure, including a name too long for the buffer, gives the empty string.
  if (!GetUserNameA(name, &size)) return "";
  return name;
}

bool Win32Session::IsAdministrator() {
  static const SID_IDENTIFIER_AUTHORITY kAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  // Two sub-authorities after the NT authority: the built-in domain, then its Administrators alias
  // (S-1-5-32-544).
  if (!AllocateAndInitializeSid(const_cast<SID_IDENTIFIER_AUTHORITY*>(&kAuthority), 2,
                                SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &administrators)) {
    return false;
  }
  // CheckTokenMembership, from Windows 2000 on; looked up so older systems
  // still start (they count as no administrator here).
  using CheckMembership = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);
  const auto check = LaterCall<CheckMembership>("advapi32.dll", "CheckTokenMembership");
  BOOL member = FALSE;
  // A null token checks the caller's own token. A missing function or a failed check counts as no
  // administrator.
  if (!check || !check(nullptr, administrators, &member)) member = FALSE;
  // The SID is freed on every path once it has been allocated.
  FreeSid(administrators);
  return member != FALSE;
}

bool Win32Session::IsLocalSystem() {
  HANDLE opened = nullptr;
  // (HANDLE)-1 is the process's own pseudo handle, the documented constant
  // GetCurrentProcess returns: no import spent on asking for it.
  HANDLE self = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));
  if (!OpenProcessToken(self, TOKEN_QUERY, &opened)) return false;
  const ScopedKernelHandle token(opened);
  union {
    TOKEN_USER user;
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } info;
  DWORD size = 0;
  // The union gives room for TOKEN_USER and the SID its pointer refers to, which the call writes
  // into the same buffer after the structure.
  if (!GetTokenInformation(token.get(), TokenUser, &info, sizeof(info), &size)) return false;
  // S-1-5-18 fits the SID structure as declared: one sub-authority.
  static const SID kLocalSystem{SID_REVISION, 1, SECURITY_NT_AUTHORITY,
                                {SECURITY_LOCAL_SYSTEM_RID}};
  return EqualSid(info.user.User.Sid, const_cast<SID*>(&kLocalSystem)) != 0;
}

std::string Win32Session::Utf8FromAnsi(const std::string& text) {
  if (text.empty()) return text;
  const int length = static_cast<int>(text.size());
  // Each conversion runs twice: once to measure, then once to write. The lengths are explicit, so
  // no terminator enters either result.
  const int wide_length = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  // If measuring fails in either step, the input comes back unchanged rather than empty.
  if (wide_length <= 0) return text;
  std::vector<wchar_t> wide(static_cast<size_t>(wide_length));
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), wide_length);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return text;
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace scrsetup::win32
