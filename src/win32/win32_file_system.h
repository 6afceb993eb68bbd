// Files and folders through the Win32 API (ANSI calls).
#pragma once

#include "platform/file_system.h"

namespace scrsetup::win32 {

// Methods pass the path as given to ANSI Win32 calls and report failure as false, nullptr, nullopt
// or an empty or fallback text.
class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<File> OpenForReading(const std::string& path, ShareMode share) override;
  std::unique_ptr<File> OpenForUpdate(const std::string& path) override;
  std::unique_ptr<File> CreateForWriting(const std::string& path) override;
  std::unique_ptr<File> CreateNew(const std::string& path) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool CanCreateIn(const std::string& folder) override;
  bool MakeFolder(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  bool RemoveFile(const std::string& path) override;
  bool CopyFileReplacing(const std::string& from, const std::string& to) override;
  // A reparse point is kLink before the folder bit is looked at, so a linked folder is never
  // kFolder.
  PathKind KindOf(const std::string& path) override;
  // The names, each ended by a NUL, without "." and "..". It is nullopt when the search cannot
  // start or stops on an error other than the end of the list.
  std::optional<std::string> FolderEntries(const std::string& folder) override;
  bool RemoveLink(const std::string& path) override;
  bool DeleteAtRestart(const std::string& path) override;
  std::string TempFolder() override;
  std::string WindowsFolder() override;
  std::string SystemFolder() override;
  std::string Wow64SystemFolder() override;
  std::string FullPath(const std::string& path) override;
  std::string ShortPath(const std::string& path) override;
  std::string LongPath(const std::string& path) override;
  std::string ProgramPath() override;
  // The volume serial number and the file index as 24 hexadecimal digits, or empty when the file
  // cannot be opened or queried.
  std::string FileIdentity(const std::string& path) override;
};

}  // namespace scrsetup::win32
