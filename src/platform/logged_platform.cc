/*
 * Wraps the platform's file system, registry and shell in forwarding decorators that write a log
 * line for the changes they make, while queries and the other interfaces pass straight through to
 * the inner platform. Most logged calls run on the inner object first and are logged only when it
 * reports success, so a failed change leaves no line. Shell verbs are the exception and are logged
 * before they run. Registry keys opened or created through Keys come back wrapped in LoggedKey,
 * which carries the key's full name for its lines. LoggedPlatform owns the three wrappers and
 * hands out a Platform whose references point at them.
 */
#include "platform/logged_platform.h"

namespace scrsetup {

namespace w = log_words;

// Any root other than kLocalMachine is named "HKCU".
std::string_view RootName(RegistryRoot root) {
  return root == RegistryRoot::kLocalMachine ? "HKLM" : "HKCU";
}

namespace {

// Compares the last four bytes, with A to Z lowered, against ".lnk". A path shorter than four
// bytes is never a link, and "Desktop\Saver.LNK" counts as one.
bool IsLink(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return end == ".lnk";
}

// The step a file's line belongs to: links are logged as links.
std::string_view FileStep(const std::string& path) { return IsLink(path) ? w::kLink : w::kFile; }

// Forwards every key call to the inner key. Only value writes and deletions that succeed are
// logged, as a registry line naming the key and the value; reads and name listings stay unlogged.
class LoggedKey final : public RegistryKey {
 public:
  LoggedKey(std::unique_ptr<RegistryKey> inner, RunLog& log, std::string name)
      : inner_(std::move(inner)), log_(log), name_(std::move(name)) {}
  ValueRead ReadString(const std::string& name, std::string* value) override {
    return inner_->ReadString(name, value);
  }
  bool WriteString(const std::string& name, const std::string& value) override {
    return Logged(inner_->WriteString(name, value), w::kWritten, name);
  }
  bool WriteDword(const std::string& name, uint32_t value) override {
    return Logged(inner_->WriteDword(name, value), w::kWritten, name);
  }
  std::vector<std::string> ValueNames() override { return inner_->ValueNames(); }
  bool DeleteValue(const std::string& name) override {
    return Logged(inner_->DeleteValue(name), w::kRemoved, name);
  }

 private:
  // Returns `done` unchanged so each override can hand back the inner result in one expression.
  bool Logged(bool done, std::string_view outcome, const std::string& value) {
    if (done) log_.Line(w::kRegistry, outcome, {name_, value});
    return done;
  }
  std::unique_ptr<RegistryKey> inner_;
  RunLog& log_;
  std::string name_;
};

}  // namespace

// Logs only calls that change the file system. Opening, creating temporaries, queries and folder
// lookups forward unchanged.
class LoggedPlatform::Files final : public FileSystem {
 public:
  Files(FileSystem& inner, RunLog& log) : inner_(inner), log_(log) {}
  std::unique_ptr<File> OpenForReading(const std::string& path, ShareMode share) override {
    return inner_.OpenForReading(path, share);
  }
  std::unique_ptr<File> OpenForUpdate(const std::string& path) override {
    return inner_.OpenForUpdate(path);
  }
  // Files written in place are temporaries (StagedFile); they are logged
  // when they take their final name.
  std::unique_ptr<File> CreateForWriting(const std::string& path) override {
    return inner_.CreateForWriting(path);
  }
  std::unique_ptr<File> CreateNew(const std::string& path) override {
    return inner_.CreateNew(path);
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    // Asked before the move because afterwards `to` always exists and every move would read as a
    // replacement. A move onto no file logs "created".
    const bool replacing = inner_.FileExists(to);
    const bool moved = inner_.MoveReplacing(from, to);
    if (moved) log_.Line(FileStep(to), replacing ? w::kReplaced : w::kCreated, {to});
    return moved;
  }
  bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
  bool FolderExists(const std::string& path) override { return inner_.FolderExists(path); }
  bool CanCreateIn(const std::string& folder) override { return inner_.CanCreateIn(folder); }
  bool MakeFolder(const std::string& path) override {
    return Logged(inner_.MakeFolder(path), w::kFolder, w::kCreated, path);
  }
  bool RemoveEmptyFolder(const std::string& path) override {
    return Logged(inner_.RemoveEmptyFolder(path), w::kFolder, w::kRemoved, path);
  }
  PathKind KindOf(const std::string& path) override { return inner_.KindOf(path); }
  std::optional<std::string> FolderEntries(const std::string& folder) override {
    return inner_.FolderEntries(folder);
  }
  bool RemoveLink(const std::string& path) override {
    return Logged(inner_.RemoveLink(path), w::kLink, w::kRemoved, path);
  }
  bool RemoveFile(const std::string& path) override {
    // A ".lnk" file is logged as a link removed, any other file as a file deleted.
    return Logged(inner_.RemoveFile(path), FileStep(path),
                  IsLink(path) ? w::kRemoved : w::kDeleted, path);
  }
  bool CopyFileReplacing(const std::string& from, const std::string& to) override {
    // Taken before the copy, for the same reason as in MoveReplacing.
    const bool replacing = inner_.FileExists(to);
    return Logged(inner_.CopyFileReplacing(from, to), FileStep(to),
                  replacing ? w::kReplaced : w::kCreated, to);
  }
  bool DeleteAtRestart(const std::string& path) override {
    // Logged as a file step even for a ".lnk" path.
    return Logged(inner_.DeleteAtRestart(path), w::kFile, w::kScheduled, path);
  }
  std::string TempFolder() override { return inner_.TempFolder(); }
  std::string WindowsFolder() override { return inner_.WindowsFolder(); }
  std::string SystemFolder() override { return inner_.SystemFolder(); }
  std::string Wow64SystemFolder() override { return inner_.Wow64SystemFolder(); }
  std::string FullPath(const std::string& path) override { return inner_.FullPath(path); }
  std::string ShortPath(const std::string& path) override { return inner_.ShortPath(path); }
  std::string LongPath(const std::string& path) override { return inner_.LongPath(path); }
  std::string ProgramPath() override { return inner_.ProgramPath(); }
  std::string FileIdentity(const std::string& path) override { return inner_.FileIdentity(path); }

 private:
  bool Logged(bool done, std::string_view step, std::string_view outcome,
              const std::string& path) {
    if (done) log_.Line(step, outcome, {path});
    return done;
  }
  FileSystem& inner_;
  RunLog& log_;
};

// Wraps each key it hands out so that changes made through that key are logged.
class LoggedPlatform::Keys final : public Registry {
 public:
  Keys(Registry& inner, RunLog& log) : inner_(inner), log_(log) {}
  std::unique_ptr<RegistryKey> Open(RegistryRoot root, const std::string& path) override {
    return Wrapped(inner_.Open(root, path), root, path);
  }
  std::unique_ptr<RegistryKey> Create(RegistryRoot root, const std::string& path) override {
    return Wrapped(inner_.Create(root, path), root, path);
  }
  bool DeleteTree(RegistryRoot root, const std::string& path) override {
    // The probe key is a temporary, closed at the end of this line before the tree is deleted. A
    // deletion reported as done for a key that was not there writes no line.
    const bool existed = inner_.Open(root, path) != nullptr;
    const bool deleted = inner_.DeleteTree(root, path);
    if (deleted && existed) log_.Line(w::kRegistry, w::kRemoved, {KeyName(root, path)});
    return deleted;
  }

 private:
  // Joins root and path as the log shows them: kCurrentUser and "Software\X" give
  // "HKCU\Software\X".
  static std::string KeyName(RegistryRoot root, const std::string& path) {
    return std::string(RootName(root)) + "\\" + path;
  }
  std::unique_ptr<RegistryKey> Wrapped(std::unique_ptr<RegistryKey> key, RegistryRoot root,
                                       const std::string& path) {
    // A failed Open or Create stays nullptr.
    if (!key) return key;
    return std::make_unique<LoggedKey>(std::move(key), log_, KeyName(root, path));
  }
  Registry& inner_;
  RunLog& log_;
};

class LoggedPlatform::ShellVerbs final : public Shell {
 public:
  ShellVerbs(Shell& inner, RunLog& log) : inner_(inner), log_(log) {}
  void Execute(const std::string& verb, const std::string& file, const std::string& parameters,
               ShowCommand show, ShellOwner owner) override {
    // Logged before running, since Execute reports no outcome. An empty verb is logged as
    // "default".
    log_.Line(w::kVerb, w::kRun, {verb.empty() ? "default" : verb, file});
    inner_.Execute(verb, file, parameters, show, owner);
  }
  std::optional<std::string> SpecialFolderPath(SpecialFolder folder, ShellOwner owner) override {
    return inner_.SpecialFolderPath(folder, owner);
  }
  std::string UserProgramFilesPath() override { return inner_.UserProgramFilesPath(); }
  // Logged where the link is made, whichever folder it goes to.
  bool WriteShortcut(const std::string& link_path, const std::string& target,
                     std::string_view arguments, const std::string& icon) override {
    const bool written = inner_.WriteShortcut(link_path, target, arguments, icon);
    // Logged only once the link is written, under the link's own path.
    if (written) log_.Line(w::kLink, w::kCreated, {link_path});
    return written;
  }
  std::optional<std::string> BrowseForFolder(const std::string& folder,
                                             const std::string& text) override {
    return inner_.BrowseForFolder(folder, text);
  }

 private:
  Shell& inner_;
  RunLog& log_;
};

// The three wrappers are members declared before platform_, so they already exist when platform_
// takes references to them. The remaining interfaces are the inner platform's own.
LoggedPlatform::LoggedPlatform(Platform& inner, RunLog& log)
    : files_(std::make_unique<Files>(inner.files, log)),
      registry_(std::make_unique<Keys>(inner.registry, log)),
      shell_(std::make_unique<ShellVerbs>(inner.shell, log)),
      platform_{*files_, *registry_, *shell_, inner.dialogs, inner.system,
                inner.app,    inner.processes, inner.session, inner.locks} {}

// Defined here, where Files, Keys and ShellVerbs are complete types, as unique_ptr's deleter
// requires.
LoggedPlatform::~LoggedPlatform() = default;

}  // namespace scrsetup
