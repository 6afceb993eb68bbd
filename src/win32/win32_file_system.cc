#include "win32/win32_file_system.h"

#include <windows.h>

#include "win32/later_calls.h"
#include "win32/scoped_handle.h"

namespace scrsetup::win32 {
namespace {

class Win32File : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}

  // GetFileSize and SetFilePointer rather than their Ex forms, which
  // Windows 95, 98, Me and NT 4.0 lack. A low half of all ones is a valid
  // answer as well as the failure mark: the last error tells them apart.
  int64_t Size() override {
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(handle_.get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    return static_cast<int64_t>(high) << 32 | low;
  }
  int64_t Position() override { return MovePointer(0, FILE_CURRENT); }
  bool Seek(int64_t offset) override { return offset >= 0 && MovePointer(offset, FILE_BEGIN) >= 0; }
  // A failure is -1 as a signed count: "? done : -1" would give the DWORD
  // 0xFFFFFFFF, which reads as four gigabytes transferred.
  int64_t Read(void* buffer, int64_t count) override {
    DWORD done = 0;
    DWORD want = static_cast<DWORD>(count > kMaxTransfer ? kMaxTransfer : count);
    if (!ReadFile(handle_.get(), buffer, want, &done, nullptr)) return -1;
    return done;
  }
  int64_t Write(const void* data, int64_t count) override {
    DWORD done = 0;
    DWORD want = static_cast<DWORD>(count > kMaxTransfer ? kMaxTransfer : count);
    if (!WriteFile(handle_.get(), data, want, &done, nullptr)) return -1;
    return done;
  }

 private:
  // Moves the file pointer; its new place, or -1.
  int64_t MovePointer(int64_t distance, DWORD method) {
    LONG high = static_cast<LONG>(distance >> 32);
    SetLastError(NO_ERROR);
    const DWORD low =
        SetFilePointer(handle_.get(), static_cast<LONG>(distance & 0xFFFFFFFF), &high, method);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return static_cast<int64_t>(static_cast<DWORD>(high)) << 32 | low;
  }

  static constexpr int64_t kMaxTransfer = 1 << 30;
  ScopedFileHandle handle_;
};

std::unique_ptr<File> Open(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32File>(handle);
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Calls `query(buffer, size)` for a text of up to MAX_PATH characters; the
// text, or `fallback` when the call fails or the text does not fit.
template <typename Query>
std::string QueryText(Query query, const std::string& fallback) {
  char buffer[MAX_PATH + 1];
  DWORD length = query(buffer, static_cast<DWORD>(sizeof(buffer)));
  if (length == 0 || length >= sizeof(buffer)) return fallback;
  return std::string(buffer, length);
}

}  // namespace

std::unique_ptr<File> Win32FileSystem::OpenForReading(const std::string& path, ShareMode share) {
  DWORD share_flags =
      share == ShareMode::kReadWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
  return Open(path, GENERIC_READ, share_flags, OPEN_EXISTING);
}

std::unique_ptr<File> Win32FileSystem::OpenForUpdate(const std::string& path) {
  return Open(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
}

std::unique_ptr<File> Win32FileSystem::CreateForWriting(const std::string& path) {
  return Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
}

std::unique_ptr<File> Win32FileSystem::CreateNew(const std::string& path) {
  return Open(path, GENERIC_WRITE, 0, CREATE_NEW);
}

bool Win32FileSystem::MoveReplacing(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  // Windows 95, 98 and Me have no MoveFileExA: delete, then rename.
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
  if (!DeleteFileA(to.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  return MoveFileA(from.c_str(), to.c_str());
}

bool Win32FileSystem::FileExists(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::FolderExists(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32FileSystem::CanCreateIn(const std::string& folder) {
  // A new file of a name no one else uses, gone again as it is closed.
  char name[32];
  wsprintfA(name, "\\~scr%lx%lx.tmp", GetCurrentProcessId(), GetTickCount());
  const ScopedFileHandle probe(CreateFileA((folder + name).c_str(), GENERIC_WRITE | DELETE, 0,
                                           nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                           nullptr));
  return probe.valid();
}

bool Win32FileSystem::MakeFolder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr);
}

bool Win32FileSystem::RemoveEmptyFolder(const std::string& path) {
  return RemoveDirectoryA(path.c_str());
}

bool Win32FileSystem::RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()); }

bool Win32FileSystem::CopyFileReplacing(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE);
}

PathKind Win32FileSystem::KindOf(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::kLink;
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kFolder : PathKind::kFile;
}

std::optional<std::string> Win32FileSystem::FolderEntries(const std::string& folder) {
  WIN32_FIND_DATAA found;
  ScopedFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!search.valid()) return std::nullopt;
  std::string names;
  do {
    // "." and ".." name the folder itself and its parent.
    const char* name = found.cFileName;
    if (name[0] != '.' || (name[1] != '\0' && (name[1] != '.' || name[2] != '\0'))) {
      names.append(name).push_back('\0');
    }
  } while (FindNextFileA(search.get(), &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
  return names;
}

// A link to a folder is removed as a folder is, a link to a file as a
// file is (the first call fails for the other kind); neither follows it.
bool Win32FileSystem::RemoveLink(const std::string& path) {
  return RemoveDirectoryA(path.c_str()) || DeleteFileA(path.c_str());
}

bool Win32FileSystem::DeleteAtRestart(const std::string& path) {
  return MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

std::string Win32FileSystem::TempFolder() {
  return QueryText([](char* buffer, DWORD size) { return GetTempPathA(size, buffer); }, "");
}

std::string Win32FileSystem::WindowsFolder() {
  return QueryText(
      [](char* buffer, DWORD size) { return static_cast<DWORD>(GetWindowsDirectoryA(buffer, size)); },
      "");
}

std::string Win32FileSystem::SystemFolder() {
  return QueryText(
      [](char* buffer, DWORD size) { return static_cast<DWORD>(GetSystemDirectoryA(buffer, size)); },
      "");
}

std::string Win32FileSystem::Wow64SystemFolder() {
  // A 64-bit program runs natively. GetSystemWow64DirectoryA, from Windows
  // XP on, is looked up so older systems still start; on 32-bit Windows it
  // fails, as there is no such folder.
  if constexpr (sizeof(void*) == 8) return "";
  using Wow64FolderCall = UINT(WINAPI*)(LPSTR, UINT);
  const auto wow64_folder = LaterKernelCall<Wow64FolderCall>("GetSystemWow64DirectoryA");
  if (!wow64_folder) return "";
  return QueryText(
      [&](char* buffer, DWORD size) { return static_cast<DWORD>(wow64_folder(buffer, size)); }, "");
}

std::string Win32FileSystem::FullPath(const std::string& path) {
  return QueryText(
      [&](char* buffer, DWORD size) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); },
      path);
}

std::string Win32FileSystem::ShortPath(const std::string& path) {
  return QueryText(
      [&](char* buffer, DWORD size) { return GetShortPathNameA(path.c_str(), buffer, size); }, path);
}

std::string Win32FileSystem::LongPath(const std::string& path) {
  // GetLongPathNameA, from Windows 98 and 2000 on; looked up so older
  // systems still start. Where it is missing the path stays as given.
  using LongPathCall = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
  const auto long_path = LaterKernelCall<LongPathCall>("GetLongPathNameA");
  if (!long_path) return path;
  return QueryText([&](char* buffer, DWORD size) { return long_path(path.c_str(), buffer, size); },
                   path);
}

std::string Win32FileSystem::ProgramPath() {
  return QueryText(
      [](char* buffer, DWORD size) { return GetModuleFileNameA(nullptr, buffer, size); }, "");
}

std::string Win32FileSystem::FileIdentity(const std::string& path) {
  // Opened for no access and shared with everyone, so a running program's
  // own file answers too; Windows 95, 98 and Me refuse FILE_SHARE_DELETE.
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE opened = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 2 && opened == INVALID_HANDLE_VALUE; ++attempt) {
    opened = CreateFileA(path.c_str(), 0, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    share &= ~static_cast<DWORD>(FILE_SHARE_DELETE);
  }
  const ScopedFileHandle handle(opened);
  BY_HANDLE_FILE_INFORMATION information;
  if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &information)) return "";
  // The volume's serial number and the file's index, in hexadecimal.
  std::string identity;
  for (DWORD part : {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                     information.nFileIndexLow}) {
    for (int shift = 28; shift >= 0; shift -= 4) identity += "0123456789abcdef"[(part >> shift) & 15];
  }
  return identity;
}

}  // namespace scrsetup::win32
