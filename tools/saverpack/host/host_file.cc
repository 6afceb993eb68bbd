// Implements StdioFile and the whole-file helpers over <cstdio>, on top of a private set of
// per-host primitives (seek, tell, truncate, open, move, identity) picked by _WIN32 and used by
// the shared code below. _FILE_OFFSET_BITS comes before every include so off_t, fseeko and ftello
// are 64-bit on 32-bit Linux too. Reading opens a stream and then refuses anything but a regular
// file; creating takes a descriptor opened with exclusive create and wraps it in a stream.
// Failures report through errno, which the helpers set or keep before returning.
#define _FILE_OFFSET_BITS 64

#include "saverpack/host/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <optional>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <io.h>

#include "saverpack/host/wide_text_win32.h"
#else
#include <unistd.h>
#endif

namespace saverpack {
namespace {

// One fread/fwrite moves at most this much, so a count always fits size_t.
constexpr int64_t kMaxTransfer = 1 << 30;

#ifdef _WIN32
// _fseeki64 and _ftelli64 take 64-bit offsets, where fseek's long is 32 bits on Windows.
int SeekTo(std::FILE* stream, int64_t offset, int origin) {
  return _fseeki64(stream, offset, origin);
}
int64_t Tell(std::FILE* stream) { return _ftelli64(stream); }
bool CutAt(std::FILE* stream, int64_t length) { return _chsize_s(_fileno(stream), length) == 0; }
// 0 for a regular file, otherwise the errno that says why it cannot be read as one.
int NotRegularError(std::FILE* stream) {
  // A folder gives EISDIR; any other kind that is not a regular file gives EINVAL.
  struct _stat64 status;
  if (_fstat64(_fileno(stream), &status) != 0) return errno;
  if ((status.st_mode & _S_IFMT) == _S_IFREG) return 0;
  return (status.st_mode & _S_IFMT) == _S_IFDIR ? EISDIR : EINVAL;
}
// Paths are UTF-8 inside the tool; the wide functions take any character.
std::FILE* OpenStreamForReading(const std::string& path) {
  return _wfopen(WideFromUtf8(path).c_str(), L"rb");
}
int OpenNewDescriptor(const std::string& path) {
  // _O_CREAT with _O_EXCL fails when the path exists; _O_BINARY keeps newlines untranslated.
  return _wopen(WideFromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                _S_IREAD | _S_IWRITE);
}
bool Remove(const std::string& path) { return _wremove(WideFromUtf8(path).c_str()) == 0; }
std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(WideFromUtf8(path));
}
std::FILE* StreamForDescriptor(int descriptor) { return _fdopen(descriptor, "wb"); }
void CloseDescriptor(int descriptor) { _close(descriptor); }

// errno for the Win32 errors a replacing move commonly ends in.
int ErrnoFor(DWORD error) {
  // Any code not listed becomes EIO.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}
bool MoveReplacing(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING lets it overwrite `to`; on failure the Win32 error is mapped into
  // errno so SystemErrorText can describe it.
  if (MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  errno = ErrnoFor(GetLastError());
  return false;
}
// The volume and file index of `path` (through links), as one key.
std::optional<std::array<DWORD, 3>> FileIdentity(const std::string& path) {
  // No access rights plus FILE_FLAG_BACKUP_SEMANTICS lets folders open too, and the share flags
  // keep other open handles from blocking it; the handle is closed before returning either way.
  HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return std::array<DWORD, 3>{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                              information.nFileIndexLow};
}
bool Folder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#else
int SeekTo(std::FILE* stream, int64_t offset, int origin) {
  return fseeko(stream, static_cast<off_t>(offset), origin);
}
int64_t Tell(std::FILE* stream) { return ftello(stream); }
bool CutAt(std::FILE* stream, int64_t length) {
  return ftruncate(fileno(stream), static_cast<off_t>(length)) == 0;
}
int NotRegularError(std::FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return errno;
  if (S_ISREG(status.st_mode)) return 0;
  return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
}
// Opened without waiting: a named pipe with no writer would hold the open
// forever, and is refused as no regular file right after.
std::FILE* OpenStreamForReading(const std::string& path) {
  // The nonblocking flag is cleared again right after, so reads then wait for data as usual.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  std::FILE* stream = fdopen(descriptor, "rb");
  // Closes the descriptor when fdopen fails so it does not leak.
  if (stream == nullptr) close(descriptor);
  return stream;
}
int OpenNewDescriptor(const std::string& path) {
  // 0666 is further reduced by the process umask.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
bool MoveReplacing(const std::string& from, const std::string& to) {
  // rename replaces an existing `to` in one step; across file systems it fails with EXDEV.
  return std::rename(from.c_str(), to.c_str()) == 0;
}
bool Remove(const std::string& path) { return std::remove(path.c_str()) == 0; }
std::filesystem::path NativePath(const std::string& path) { return std::filesystem::path(path); }
std::FILE* StreamForDescriptor(int descriptor) { return fdopen(descriptor, "wb"); }
void CloseDescriptor(int descriptor) { close(descriptor); }
// The device and inode of `path` (through links), as one key.
std::optional<std::array<uintmax_t, 2>> FileIdentity(const std::string& path) {
  struct stat status;
  // stat follows links, so a link and its target give the same key.
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::array<uintmax_t, 2>{static_cast<uintmax_t>(status.st_dev),
                                  static_cast<uintmax_t>(status.st_ino)};
}
bool Folder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
#endif

}  // namespace

// Closes without reporting the result; a caller that needs to know whether the data was written
// calls Close first.
StdioFile::~StdioFile() {
  if (stream_ != nullptr) std::fclose(stream_);
}

// Seeks to the end and back, -1 if any step fails. Example: at 10 in a 100-byte file, Tell gives
// 10, the end gives 100, the seek returns to 10, and 100 is returned.
int64_t StdioFile::Size() {
  if (stream_ == nullptr) return -1;
  int64_t position = Tell(stream_);
  if (position < 0 || SeekTo(stream_, 0, SEEK_END) != 0) return -1;
  int64_t size = Tell(stream_);
  if (SeekTo(stream_, position, SEEK_SET) != 0) return -1;
  return size;
}

int64_t StdioFile::Position() { return stream_ != nullptr ? Tell(stream_) : -1; }

bool StdioFile::Seek(int64_t offset) {
  return stream_ != nullptr && offset >= 0 && SeekTo(stream_, offset, SEEK_SET) == 0;
}

int64_t StdioFile::Read(void* buffer, int64_t count) {
  if (stream_ == nullptr || count < 0) return -1;
  // A request above 1 GiB is cut to 1 GiB, so a caller must loop: a 3 GiB count reads at most
  // 1073741824 bytes.
  size_t want = static_cast<size_t>(count < kMaxTransfer ? count : kMaxTransfer);
  size_t got = std::fread(buffer, 1, want, stream_);
  // A short read without a stream error is the end of the file and returns the bytes got, 0 at the
  // end.
  if (got < want && std::ferror(stream_)) return -1;
  return static_cast<int64_t>(got);
}

int64_t StdioFile::Write(const void* data, int64_t count) {
  if (stream_ == nullptr || count < 0) return -1;
  size_t want = static_cast<size_t>(count < kMaxTransfer ? count : kMaxTransfer);
  size_t done = std::fwrite(data, 1, want, stream_);
  // A partial write returns the count done; only nothing written for a nonzero request gives -1.
  if (done == 0 && want > 0) return -1;
  return static_cast<int64_t>(done);
}

bool StdioFile::Flush() { return stream_ != nullptr && std::fflush(stream_) == 0; }

bool StdioFile::Truncate(int64_t length) {
  // Flushing first writes buffered bytes before the cut; written later they could extend the file
  // past `length` again.
  return stream_ != nullptr && std::fflush(stream_) == 0 && CutAt(stream_, length);
}

// fclose reports errors of the last buffered write; stream_ becomes null so the destructor and
// later calls do not touch the closed stream.
bool StdioFile::Close() {
  if (stream_ == nullptr) return false;
  bool written = std::fclose(stream_) == 0;
  stream_ = nullptr;
  return written;
}

std::unique_ptr<StdioFile> OpenForReading(const std::string& path) {
  std::FILE* stream = OpenStreamForReading(path);
  if (stream == nullptr) return nullptr;
  auto file = std::make_unique<StdioFile>(stream);
  // file.reset closes the stream, which may change errno, so the reason is stored after it.
  if (int error = NotRegularError(stream); error != 0) {
    file.reset();
    errno = error;
    return nullptr;
  }
  return file;
}

// If wrapping fails, the descriptor is closed and the just-created file removed, with errno kept
// across both so the caller sees why.
std::unique_ptr<StdioFile> CreateNewFile(const std::string& path) {
  int descriptor = OpenNewDescriptor(path);
  if (descriptor < 0) return nullptr;
  std::FILE* stream = StreamForDescriptor(descriptor);
  if (stream == nullptr) {
    int error = errno;
    CloseDescriptor(descriptor);
    RemoveFile(path);
    errno = error;
    return nullptr;
  }
  return std::make_unique<StdioFile>(stream);
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
  return MoveReplacing(from, to);
}

bool RemoveFile(const std::string& path) { return Remove(path); }

bool IsFolder(const std::string& path) { return Folder(path); }

// Already existing as a folder is no error; otherwise the error's value goes into errno.
bool CreateFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(NativePath(path), error);
  if (!error) return true;
  errno = error.value();
  return false;
}

bool SameFile(const std::string& a, const std::string& b) {
  // A missing first file gives false; a missing second gives nullopt, which never equals a present
  // first.
  const auto first = FileIdentity(a);
  return first && first == FileIdentity(b);
}

// Describes the current errno, so call it before anything else can change errno.
std::string SystemErrorText() { return std::strerror(errno); }

}  // namespace saverpack
