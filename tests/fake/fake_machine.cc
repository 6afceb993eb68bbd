/*
 * An in-memory Windows machine for tests: a file system, registry, shell, dialogs, clock, wizard
 * window, application loop, process list and session, each recording what the program asked of it
 * and offering hooks and switches that make calls fail. Paths, registry keys and value names are
 * folded to ASCII lower case, so lookups ignore case, while the first spelling given is kept for
 * listings. Files live in shared entries, so open handles, moves and running processes all see and
 * lock the same bytes through open_count and deny_sharing. FakeMachine gives the file system and
 * registry a lead-byte test that follows the fake system's code page, so path splitting matches
 * the simulated locale.
 */
#include "fake/fake_machine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "lang/text.h"

namespace scrsetup::testing {

namespace {

// Paths, registry keys and value names compare without regard to ASCII case.
std::string Fold(std::string_view text) { return AsciiLower(text); }

using LeadByteTest = std::function<bool(uint8_t)>;

// Splits a Windows path into its parts, resolving "." and ".." and runs of
// separators. The first part of an absolute path is its drive ("C:"). The
// path is read by characters: a double-byte character is never a separator.
std::vector<std::string> PathParts(const std::string& path, const LeadByteTest& is_lead_byte) {
  // Parts collect in order; a ".." removes the last part but never the first, so "C:\a\.\b\..\c"
  // gives C:, a, c and "C:\.." stays C:.
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      // A leading ".." in a relative path, with nothing before it to remove, is dropped.
      if (parts.size() > 1) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (size_t at = 0; at < path.size(); ++at) {
    const char c = path[at];
    // A lead byte takes its trail byte into the same part even when that byte is "\" or "/"; a
    // lead byte as the very last byte is read as a single character.
    if (is_lead_byte(static_cast<uint8_t>(c)) && at + 1 < path.size()) {
      part += c;
      part += path[++at];
    } else if (c == '\\' || c == '/') {
      flush();
    } else {
      part += c;
    }
  }
  // The text after the last separator is a part too.
  flush();
  return parts;
}

// No leading or trailing separator is added; no parts give an empty string.
std::string JoinParts(const std::vector<std::string>& parts) {
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += '\\';
    joined += parts[i];
  }
  return joined;
}

// Only a drive-letter path counts as absolute; anything else, including "\x", is joined to the
// current folder by Absolute.
bool IsAbsolute(const std::string& path) { return path.size() >= 2 && path[1] == ':'; }

// An empty result stands for "no parent": a drive alone or an empty path has none, and
// ParentExists treats that as existing.
std::string ParentKey(const std::string& key, const LeadByteTest& is_lead_byte) {
  std::vector<std::string> parts = PathParts(key, is_lead_byte);
  if (parts.size() < 2) return std::string();
  parts.pop_back();
  return JoinParts(parts);
}

// Whether the last character of `path` is "\" (a double-byte character
// ending in the "\" byte is not).
bool EndsWithSeparator(const std::string& path, const LeadByteTest& is_lead_byte) {
  // Walks character by character so that the trail byte of a double-byte character is never
  // tested; the result is whether the last whole character was "\".
  bool separator = false;
  for (size_t at = 0; at < path.size(); ++at) {
    separator = path[at] == '\\';
    if (is_lead_byte(static_cast<uint8_t>(path[at]))) ++at;
  }
  return separator;
}

// A handle on a shared file entry, with its own position; several handles on one entry see each
// other's writes.
class FakeFile : public File {
 public:
  FakeFile(std::shared_ptr<FakeFileEntry> entry, bool readable, bool writable, bool exclusive)
      : entry_(std::move(entry)), readable_(readable), writable_(writable), exclusive_(exclusive) {
    // The count blocks updates, replacements, moves and removals while any handle is open; an
    // exclusive handle also makes OpenForReading refuse.
    ++entry_->open_count;
    if (exclusive_) entry_->deny_sharing = true;
  }
  ~FakeFile() override {
    --entry_->open_count;
    if (exclusive_) entry_->deny_sharing = false;
  }
  int64_t Size() override { return static_cast<int64_t>(entry_->data.size()); }
  int64_t Position() override { return position_; }
  // Seeking past the end is allowed; a later write there fills the gap with zero bytes.
  bool Seek(int64_t offset) override {
    if (offset < 0) return false;
    position_ = offset;
    return true;
  }
  int64_t Read(void* buffer, int64_t count) override {
    if (!readable_ || count < 0) return -1;
    // Fails every read whose range reaches past the set offset: with fail_reads_from 100, a
    // 20-byte read at 90 fails, one at 70 succeeds.
    if (entry_->fail_reads_from && position_ + count > *entry_->fail_reads_from) return -1;
    // Fails only a read that starts exactly at the set offset.
    if (entry_->fail_reads_at && position_ == *entry_->fail_reads_at) return -1;
    int64_t size = Size();
    // Reading at the end finds the end; reading from past it means the
    // installer took an offset outside the file for one inside it.
    if (position_ > size) {
      ADD_FAILURE() << "read at offset " << position_ << " of a " << size << "-byte file";
    }
    // A read is cut to what is left: 5 bytes asked at offset 8 of a 10-byte file give 2, and a
    // read at or past the end gives 0.
    int64_t available = position_ >= size ? 0 : std::min(count, size - position_);
    std::copy_n(entry_->data.data() + position_, available, static_cast<char*>(buffer));
    position_ += available;
    // With overstate_reads the count returned is one more than the bytes copied, for testing
    // callers that trust it.
    return entry_->overstate_reads ? available + 1 : available;
  }
  int64_t Write(const void* data, int64_t count) override {
    // Handles from CreateForWriting and CreateNew are write-only, so Read on them returns -1; a
    // handle from OpenForReading cannot write.
    if (!writable_ || count < 0) return -1;
    int64_t accepted = count;
    // write_capacity caps the file's size: with capacity 10 and 8 bytes already there, a 5-byte
    // write accepts 2.
    if (entry_->write_capacity) {
      int64_t room = std::max<int64_t>(0, *entry_->write_capacity - Size());
      accepted = std::min(count, room);
    }
    if (entry_->disk_room) {
      // Only bytes past the end take room on the disk.
      int64_t growth = std::max<int64_t>(0, position_ + accepted - Size());
      int64_t taken = std::min(growth, std::max<int64_t>(0, *entry_->disk_room));
      accepted = std::max<int64_t>(0, accepted - (growth - taken));
      *entry_->disk_room -= taken;
    }
    // After this resize Size() is at least position_, so the replace below cannot start past the
    // end.
    if (position_ > Size()) entry_->data.resize(position_, '\0');
    // Overwrites the existing bytes under the write and appends the rest.
    entry_->data.replace(position_, std::min<int64_t>(accepted, Size() - position_),
                         static_cast<const char*>(data), accepted);
    position_ += accepted;
    return accepted;
  }

 private:
  std::shared_ptr<FakeFileEntry> entry_;
  int64_t position_ = 0;
  bool readable_, writable_, exclusive_;
};

}  // namespace

// ---------------------------------------------------------------- files

FakeFileSystem::FakeFileSystem() {
  // Starts with the temp, Windows and system folders and SysWOW64, with all their ancestors, so an
  // installer finds them existing.
  AddFolder(temp_folder);
  AddFolder(windows_folder);
  AddFolder(system_folder);
  AddFolder("C:\\Windows\\SysWOW64");
}

// Normalised but keeps its case; only Key folds.
std::string FakeFileSystem::Absolute(const std::string& path) const {
  const std::string absolute = IsAbsolute(path) ? path : current_folder + "\\" + path;
  return JoinParts(PathParts(absolute, is_lead_byte));
}

// Short forms are matched as whole leading parts: with short "c:\progra~1" for "C:\Program Files",
// "C:\PROGRA~1\x" becomes "C:\Program Files\x" but "C:\PROGRA~10" is left alone.
std::string FakeFileSystem::Spelled(const std::string& path) const {
  std::string full = Absolute(path);
  for (const auto& [short_form, long_form] : short_names_) {
    // Folded again on each pass because an earlier replacement may have changed the path.
    const std::string folded = Fold(full);
    if (folded.compare(0, short_form.size(), short_form) == 0 &&
        (folded.size() == short_form.size() || folded[short_form.size()] == '\\')) {
      full = long_form + full.substr(short_form.size());
    }
  }
  // Below a link the system goes on in its target.
  for (const auto& [link, target] : links_) {
    const std::string folded = Fold(full);
    // Only paths strictly below a link are redirected; the link's own path stays, so KindOf can
    // still report it as a link.
    if (folded.size() > link.size() && folded.compare(0, link.size(), link) == 0 &&
        folded[link.size()] == '\\') {
      full = target + full.substr(link.size());
    }
  }
  return full;
}

std::string FakeFileSystem::Key(const std::string& path) const {
  if (path.empty()) return std::string();  // names nothing, as on Windows
  return Fold(Spelled(path));
}

// The short form is stored folded for matching; the long form keeps its spelling, as Spelled puts
// it into results.
void FakeFileSystem::AddShortName(const std::string& short_form, const std::string& long_form) {
  short_names_.emplace_back(Fold(JoinParts(PathParts(short_form, is_lead_byte))),
                            JoinParts(PathParts(long_form, is_lead_byte)));
}

bool FakeFileSystem::ParentExists(const std::string& key) const {
  std::string parent = ParentKey(key, is_lead_byte);
  return parent.empty() || folders_.count(parent) > 0;
}

// Adds the folder and each ancestor: "C:\a\b" adds "c:", "c:\a" and "c:\a\b". The path is used as
// given, not made absolute nor resolved through short names or links.
void FakeFileSystem::AddFolder(const std::string& path) {
  std::vector<std::string> parts = PathParts(path, is_lead_byte);
  for (size_t n = 1; n <= parts.size(); ++n) {
    folders_.insert(Fold(JoinParts({parts.begin(), parts.begin() + n})));
  }
}

// Replaces any file already there with a new entry and identity; handles still open on the old
// entry keep the old bytes. Its parent folders are created.
void FakeFileSystem::AddFile(const std::string& path, std::string data) {
  std::string key = Key(path);
  AddFolder(ParentKey(JoinParts(PathParts(path, is_lead_byte)), is_lead_byte));
  auto entry = std::make_shared<FakeFileEntry>();
  entry->data = std::move(data);
  entry->identity = ++identities_;
  files_[key] = entry;
  spelling_[key] = JoinParts(PathParts(path, is_lead_byte));
}

void FakeFileSystem::AddLink(const std::string& link, const std::string& target) {
  const std::string path = JoinParts(PathParts(link, is_lead_byte));
  AddFolder(ParentKey(path, is_lead_byte));
  links_[Fold(path)] = JoinParts(PathParts(target, is_lead_byte));
}

bool FakeFileSystem::HasFile(const std::string& path) const { return files_.count(Key(path)) > 0; }

bool FakeFileSystem::HasFolder(const std::string& path) const {
  return folders_.count(Key(path)) > 0;
}

// A missing file records a test failure and gives an empty text, so the test can go on.
const std::string& FakeFileSystem::Contents(const std::string& path) const {
  static const std::string kMissing;
  auto found = files_.find(Key(path));
  EXPECT_NE(found, files_.end()) << "no file " << path;
  return found == files_.end() ? kMissing : found->second->data;
}

// A missing file records a test failure and is then created empty, so the caller always gets an
// entry it may change.
FakeFileEntry& FakeFileSystem::Entry(const std::string& path) {
  auto found = files_.find(Key(path));
  if (found == files_.end()) {
    ADD_FAILURE() << "no file " << path;
    AddFile(path, "");
    found = files_.find(Key(path));
  }
  return *found->second;
}

// Each file under the spelling it was created or moved with, not its folded key.
std::vector<std::string> FakeFileSystem::AllFiles() const {
  std::vector<std::string> all;
  for (const auto& [key, entry] : files_) all.push_back(spelling_.at(key));
  return all;
}

// The share mode is not looked at: readers never block each other, and only an open exclusive
// handle refuses.
std::unique_ptr<File> FakeFileSystem::OpenForReading(const std::string& path, ShareMode) {
  auto found = files_.find(Key(path));
  if (found == files_.end() || found->second->deny_sharing) return nullptr;
  return std::make_unique<FakeFile>(found->second, true, false, false);
}

std::unique_ptr<File> FakeFileSystem::OpenForUpdate(const std::string& path) {
  auto found = files_.find(Key(path));
  // Any open handle, a reader's or a running process's included, refuses the update.
  if (found == files_.end() || found->second->read_only || found->second->open_count > 0) {
    return nullptr;
  }
  return std::make_unique<FakeFile>(found->second, true, true, true);
}

// A file may be created only where no refusal is set for it or its folder, no folder has its name
// and its parent folder exists.
bool FakeFileSystem::MayCreateFile(const std::string& key) const {
  return !refuse_create_.count(key) && !refuse_create_in_.count(ParentKey(key, is_lead_byte)) &&
         !folders_.count(key) && ParentExists(key);
}

std::shared_ptr<FakeFileEntry> FakeFileSystem::NewEntry(const std::string& key,
                                                        const std::string& path) {
  auto entry = std::make_shared<FakeFileEntry>();
  entry->identity = ++identities_;
  // A file made in a folder with a write limit takes that limit as its disk room.
  if (auto limit = write_limits_.find(ParentKey(key, is_lead_byte)); limit != write_limits_.end()) {
    entry->disk_room = limit->second;
  }
  files_[key] = entry;
  spelling_[key] = Absolute(path);
  return entry;
}

std::unique_ptr<File> FakeFileSystem::CreateForWriting(const std::string& path) {
  std::string key = Key(path);
  if (!MayCreateFile(key)) return nullptr;
  auto found = files_.find(key);
  if (found != files_.end()) {
    // Replacing truncates: the old bytes are returned to the disk room before the entry is
    // cleared, and the entry keeps its identity.
    if (found->second->read_only || found->second->open_count > 0) return nullptr;
    if (found->second->disk_room) *found->second->disk_room += static_cast<int64_t>(found->second->data.size());
    found->second->data.clear();
    return std::make_unique<FakeFile>(found->second, false, true, true);
  }
  return std::make_unique<FakeFile>(NewEntry(key, path), false, true, true);
}

std::unique_ptr<File> FakeFileSystem::CreateNew(const std::string& path) {
  std::string key = Key(path);
  // Unlike CreateForWriting, an existing file makes it fail.
  if (!MayCreateFile(key) || files_.count(key)) return nullptr;
  return std::make_unique<FakeFile>(NewEntry(key, path), false, true, true);
}

bool FakeFileSystem::MoveReplacing(const std::string& from, const std::string& to) {
  // The hook runs before any check, so it sees failed moves as well.
  if (on_move) on_move(from, to);
  std::string from_key = Key(from), to_key = Key(to);
  auto source = files_.find(from_key);
  if (source == files_.end() || source->second->open_count > 0 || refuse_create_.count(to_key) ||
      folders_.count(to_key) || !ParentExists(to_key)) {
    return false;
  }
  // A replaced target must be writable and closed; its bytes go back to its disk room.
  if (auto target = files_.find(to_key); target != files_.end()) {
    if (target->second->read_only || target->second->open_count > 0) return false;
    if (target->second->disk_room) *target->second->disk_room += static_cast<int64_t>(target->second->data.size());
  }
  // The source entry itself moves, so open-count, identity and contents follow the file to its new
  // name.
  std::shared_ptr<FakeFileEntry> entry = source->second;
  files_.erase(source);
  spelling_.erase(from_key);
  files_[to_key] = entry;
  spelling_[to_key] = Absolute(to);
  return true;
}

bool FakeFileSystem::FileExists(const std::string& path) { return HasFile(path); }

bool FakeFileSystem::FolderExists(const std::string& path) { return HasFolder(path); }

// True only for an existing folder where creating is not refused.
bool FakeFileSystem::CanCreateIn(const std::string& folder) {
  const std::string key = Key(folder);
  return folders_.count(key) && !refuse_create_in_.count(key);
}

// Makes one level only: the parent must already exist, and nothing, file or folder, may have the
// name.
bool FakeFileSystem::MakeFolder(const std::string& path) {
  std::string key = Key(path);
  if (refuse_create_.count(key) || refuse_create_in_.count(ParentKey(key, is_lead_byte)) ||
      folders_.count(key) || files_.count(key) || !ParentExists(key)) {
    return false;
  }
  folders_.insert(key);
  return true;
}

bool FakeFileSystem::RemoveEmptyFolder(const std::string& path) {
  std::string key = Key(path);
  if (!folders_.count(key)) return false;
  // The trailing "\" keeps "c:\ab" from counting as inside "c:\a".
  std::string prefix = key + "\\";
  auto inside = [&](const std::string& other) { return other.rfind(prefix, 0) == 0; };
  if (std::any_of(files_.begin(), files_.end(), [&](const auto& f) { return inside(f.first); }) ||
      std::any_of(folders_.begin(), folders_.end(), inside) ||
      std::any_of(links_.begin(), links_.end(), [&](const auto& l) { return inside(l.first); })) {
    return false;
  }
  folders_.erase(key);
  return true;
}

PathKind FakeFileSystem::KindOf(const std::string& path) {
  const std::string key = Key(path);
  // A link is reported before any file or folder of the same name.
  if (links_.count(key)) return PathKind::kLink;
  if (files_.count(key)) return PathKind::kFile;
  return folders_.count(key) ? PathKind::kFolder : PathKind::kMissing;
}

std::optional<std::string> FakeFileSystem::FolderEntries(const std::string& folder) {
  // Every request is recorded, also for folders that do not exist.
  listed_folders.push_back(folder);
  std::string key = Key(folder);
  // Listing a link lists its target.
  if (auto link = links_.find(key); link != links_.end()) key = Key(link->second);
  if (!folders_.count(key)) return std::nullopt;
  std::string names;
  auto add_child = [&](const std::string& other) {
    // Only direct children: names after the folder's "\" that hold no further "\". Each name is a
    // folded key, so it comes out lower case, followed by a NUL: "a.txt\0sub\0". An empty folder
    // gives an empty text, a missing one nothing.
    if (other.size() > key.size() + 1 && other.compare(0, key.size() + 1, key + "\\") == 0 &&
        other.find('\\', key.size() + 1) == std::string::npos) {
      names.append(other.substr(key.size() + 1)).push_back('\0');
    }
  };
  for (const auto& [file, entry] : files_) add_child(file);
  for (const std::string& other : folders_) add_child(other);
  for (const auto& [link, target] : links_) add_child(link);
  return names;
}

bool FakeFileSystem::RemoveLink(const std::string& path) { return links_.erase(Key(path)) > 0; }

// Read-only or open files are not removed; removing returns their bytes to the disk room.
bool FakeFileSystem::RemoveFile(const std::string& path) {
  auto found = files_.find(Key(path));
  if (found == files_.end() || found->second->read_only || found->second->open_count > 0) {
    return false;
  }
  if (found->second->disk_room) {
    *found->second->disk_room += static_cast<int64_t>(found->second->data.size());
  }
  spelling_.erase(found->first);
  files_.erase(found);
  return true;
}

bool FakeFileSystem::CopyFileReplacing(const std::string& from, const std::string& to) {
  // Recorded before any check, so failed copies appear too.
  copies.emplace_back(from, to);
  auto source = files_.find(Key(from));
  if (source == files_.end()) return false;
  // The bytes are taken before the target is opened, since CreateForWriting clears the target and
  // it may be the source itself.
  std::string data = source->second->data;
  std::unique_ptr<File> target = CreateForWriting(to);
  if (!target || target->Write(data.data(), static_cast<int64_t>(data.size())) !=
                     static_cast<int64_t>(data.size())) {
    return false;
  }
  // As CopyFile does, the file's alternate data streams ("FILE:NAME", the
  // mark of the web among them) go with it.
  const std::string streams = Key(from) + ":";
  for (const std::string& path : AllFiles()) {
    if (Key(path).rfind(streams, 0) == 0 && path.size() > from.size()) {
      AddFile(to + path.substr(from.size()), Contents(path));
    }
  }
  return true;
}

// Identities count up as entries are made; a moved file keeps its own, and a missing file gives an
// empty text.
std::string FakeFileSystem::FileIdentity(const std::string& path) {
  auto found = files_.find(Key(path));
  return found == files_.end() ? "" : std::to_string(found->second->identity);
}

// Only records the path; the file stays until a test acts on the list.
bool FakeFileSystem::DeleteAtRestart(const std::string& path) {
  if (refuse_restart_deletion) return false;
  scheduled_deletions.push_back(path);
  return true;
}

// "C:" becomes "C:\" and "C:\a\" keeps its "\", while "C:\a\.." becomes "C:". Short names and
// links are not resolved here.
std::string FakeFileSystem::FullPath(const std::string& path) {
  std::string full = Absolute(path);
  // As on Windows, a trailing "\" stays, and a drive root keeps its own.
  if (!path.empty() && (EndsWithSeparator(path, is_lead_byte) || full.size() == 2)) full += '\\';
  return full;
}

// Without the hook every path is its own short form.
std::string FakeFileSystem::ShortPath(const std::string& path) {
  return short_path ? short_path(path) : path;
}

// A path that names nothing comes back unchanged; otherwise its long spelling, with a trailing "\"
// kept.
std::string FakeFileSystem::LongPath(const std::string& path) {
  if (!FileExists(path) && !FolderExists(path)) return path;
  std::string spelled = Spelled(path);
  if (!path.empty() && path.back() == '\\' && spelled.back() != '\\') spelled += '\\';
  return spelled;
}

// ---------------------------------------------------------------- registry

namespace {

// Holds only root and path and finds the key again on each call, so after the key is deleted reads
// report it missing and writes fail.
class FakeKey : public RegistryKey {
 public:
  FakeKey(FakeRegistry& registry, RegistryRoot root, std::string path)
      : registry_(registry), root_(root), path_(std::move(path)) {}

  ValueRead ReadString(const std::string& name, std::string* value) override {
    FakeRegistry::Key* key = registry_.Find(root_, path_);
    auto* entry = key ? Lookup(*key, name) : nullptr;
    if (!entry) return ValueRead::kMissing;
    // A DWORD value read as a string gives kWrongType, not a converted number.
    if (entry->second.type != FakeValue::kString && entry->second.type != FakeValue::kExpandString) {
      return ValueRead::kWrongType;
    }
    *value = entry->second.data.substr(0, entry->second.data.find('\0'));
    return ValueRead::kString;
  }
  bool WriteString(const std::string& name, const std::string& value) override {
    return Write(name, FakeValue{FakeValue::kString, value, 0});
  }
  bool WriteDword(const std::string& name, uint32_t value) override {
    return Write(name, FakeValue{FakeValue::kDword, "", value});
  }
  std::vector<std::string> ValueNames() override { return registry_.ValueNames(root_, path_); }
  // Names match without regard to case; a missing value or a denied machine root gives false.
  bool DeleteValue(const std::string& name) override {
    FakeRegistry::Key* key = registry_.Find(root_, path_);
    if (!key || Denied()) return false;
    auto& values = key->values;
    auto found = std::find_if(values.begin(), values.end(),
                              [&](const auto& v) { return Fold(v.first) == Fold(name); });
    if (found == values.end()) return false;
    values.erase(found);
    return true;
  }

 private:
  // Only writes and deletes under the machine root are denied; reads still work.
  bool Denied() const {
    return root_ == RegistryRoot::kLocalMachine && registry_.deny_local_machine;
  }
  static std::pair<std::string, FakeValue>* Lookup(FakeRegistry::Key& key, const std::string& name) {
    for (auto& value : key.values) {
      if (Fold(value.first) == Fold(name)) return &value;
    }
    return nullptr;
  }
  bool Write(const std::string& name, FakeValue value) {
    FakeRegistry::Key* key = registry_.Find(root_, path_);
    if (!key || Denied()) return false;
    // An existing value keeps its name's spelling and its place in the list; a new one goes at the
    // end.
    if (auto* existing = Lookup(*key, name)) {
      existing->second = std::move(value);
    } else {
      key->values.emplace_back(name, std::move(value));
    }
    return true;
  }

  FakeRegistry& registry_;
  RegistryRoot root_;
  std::string path_;
};

}  // namespace

// "hklm" or "hkcu" followed by the folded, normalised parts: "Software\\.\\X" under the user gives
// "hkcu\software\x", and an empty path names the root.
std::string FakeRegistry::KeyName(RegistryRoot root, const std::string& path) const {
  std::string name = root == RegistryRoot::kLocalMachine ? "hklm" : "hkcu";
  for (const std::string& part : PathParts(path, is_lead_byte)) {
    name += '\\';
    name += Fold(part);
  }
  return name;
}

FakeRegistry::Key* FakeRegistry::Find(RegistryRoot root, const std::string& path) {
  auto found = keys_.find(KeyName(root, path));
  return found == keys_.end() ? nullptr : &found->second;
}

void FakeRegistry::SetString(RegistryRoot root, const std::string& path, const std::string& name,
                             const std::string& value) {
  SetValue(root, path, name, FakeValue{FakeValue::kString, value, 0});
}

void FakeRegistry::SetValue(RegistryRoot root, const std::string& path, const std::string& name,
                            FakeValue value) {
  // Test setup is never denied: the flag is lifted for the call and then restored.
  bool denied = deny_local_machine;
  deny_local_machine = false;
  (void)Create(root, path)->DeleteValue(name);
  Find(root, path)->values.emplace_back(name, std::move(value));
  deny_local_machine = denied;
}

bool FakeRegistry::HasKey(RegistryRoot root, const std::string& path) const {
  return keys_.count(KeyName(root, path)) > 0;
}

// A missing key and a missing value both give nothing.
std::optional<FakeValue> FakeRegistry::Value(RegistryRoot root, const std::string& path,
                                             const std::string& name) const {
  auto key = keys_.find(KeyName(root, path));
  if (key == keys_.end()) return std::nullopt;
  for (const auto& value : key->second.values) {
    if (Fold(value.first) == Fold(name)) return value.second;
  }
  return std::nullopt;
}

std::vector<std::string> FakeRegistry::ValueNames(RegistryRoot root, const std::string& path) const {
  std::vector<std::string> names;
  auto key = keys_.find(KeyName(root, path));
  if (key != keys_.end()) {
    for (const auto& value : key->second.values) names.push_back(value.first);
  }
  return names;
}

// Open never creates: a missing key gives nullptr.
std::unique_ptr<RegistryKey> FakeRegistry::Open(RegistryRoot root, const std::string& path) {
  if (!HasKey(root, path)) return nullptr;
  return std::make_unique<FakeKey>(*this, root, path);
}

std::unique_ptr<RegistryKey> FakeRegistry::Create(RegistryRoot root, const std::string& path) {
  std::string name = KeyName(root, path);
  if (!keys_.count(name)) {
    // Only making a new machine key is refused; an existing one still opens, though writes through
    // it fail.
    if (root == RegistryRoot::kLocalMachine && deny_local_machine) return nullptr;
    std::vector<std::string> parts = PathParts(path, is_lead_byte);
    // n starts at 0 so the root and every ancestor exist as keys of their own, as HasKey and Open
    // expect.
    for (size_t n = 0; n <= parts.size(); ++n) {
      keys_.try_emplace(KeyName(root, JoinParts({parts.begin(), parts.begin() + n})));
    }
  }
  return std::make_unique<FakeKey>(*this, root, path);
}

bool FakeRegistry::DeleteTree(RegistryRoot root, const std::string& path) {
  std::string name = KeyName(root, path);
  if (!keys_.count(name) || (root == RegistryRoot::kLocalMachine && deny_local_machine)) {
    return false;
  }
  std::string prefix = name + "\\";
  for (auto it = keys_.begin(); it != keys_.end();) {
    // The "\" in the prefix keeps "hkcu\ab" from being deleted with "hkcu\a".
    it = (it->first == name || it->first.rfind(prefix, 0) == 0) ? keys_.erase(it) : std::next(it);
  }
  return true;
}

// ---------------------------------------------------------------- shell

FakeShell::FakeShell(FakeFileSystem& files) : files_(files) {
  special_folders[SpecialFolder::kDesktop] = "C:\\Users\\Tester\\Desktop";
  special_folders[SpecialFolder::kPrograms] =
      "C:\\Users\\Tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
  special_folders[SpecialFolder::kCommonPrograms] =
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
  special_folders[SpecialFolder::kCommonDesktop] = "C:\\Users\\Public\\Desktop";
  special_folders[SpecialFolder::kProgramFiles] = "C:\\Program Files";
  special_folders[SpecialFolder::kLocalAppData] = "C:\\Users\\Tester\\AppData\\Local";
  special_folders[SpecialFolder::kAppData] = "C:\\Users\\Tester\\AppData\\Roaming";
  // Every folder set here exists in the fake file system from the start.
  for (const auto& [id, path] : special_folders) files_.AddFolder(*path);
}

void FakeShell::Execute(const std::string& verb, const std::string& file,
                        const std::string& parameters, ShowCommand show, ShellOwner owner) {
  // Nothing is started; the request is only recorded.
  requests.push_back({verb, file, parameters, show, owner});
}

std::optional<std::string> FakeShell::SpecialFolderPath(SpecialFolder folder, ShellOwner owner) {
  folder_requests.emplace_back(folder, owner);
  auto found = special_folders.find(folder);
  // A folder a test removes from the map, or sets to nothing, is reported as unknown.
  return found == special_folders.end() ? std::nullopt : found->second;
}

bool FakeShell::WriteShortcut(const std::string& link_path, const std::string& target,
                              std::string_view arguments, const std::string& icon) {
  if (fail_links) return false;
  // The shortcut is a file holding "[link] " and the target, so it takes part in file checks,
  // refusals and disk room.
  std::unique_ptr<File> link = files_.CreateForWriting(link_path);
  if (!link) return false;
  std::string content = "[link] " + target;
  (void)link->Write(content.data(), static_cast<int64_t>(content.size()));
  // Details are keyed by the folded path as given, not made absolute.
  const std::string key = Fold(link_path);
  link_targets[key] = target;
  // Rewriting a shortcut without arguments drops those of the earlier one.
  link_arguments.erase(key);
  if (!arguments.empty()) link_arguments[key] = std::string(arguments);
  link_icons[key] = icon;
  return true;
}

std::optional<std::string> FakeShell::BrowseForFolder(const std::string& folder,
                                                      const std::string& text) {
  browse_calls.emplace_back(folder, text);
  return browse_answer;
}

// ---------------------------------------------------------------- dialogs, system

MessageAnswer FakeDialogs::ShowMessage(const std::string& text, const std::string& caption,
                                       MessageButtons buttons, MessageIcon icon) {
  // The hook runs after recording, so it sees this message as the last one shown.
  shown.push_back({text, caption, buttons, icon});
  if (on_show) on_show(shown.back());
  // An OK-only box does not take a queued answer; other boxes take the next one, or Yes when none
  // is queued.
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  if (answers.empty()) return MessageAnswer::kYes;
  MessageAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

void FakeSystemInfo::Sleep(uint32_t milliseconds) {
  // Only the fake clock moves; there is no real wait.
  now += milliseconds;
  ++sleeps;
  if (on_sleep) on_sleep();
}

uint32_t FakeSystemInfo::Random(uint32_t bound) {
  uint32_t value = 0;
  if (!random_numbers.empty()) {
    value = random_numbers.front();
    random_numbers.pop_front();
  }
  // The queued number is taken even when bound is 0; with 7 queued and bound 5 the result is 2,
  // and with none queued it is 0.
  return bound == 0 ? 0 : value % bound;
}

bool FakeSystemInfo::IsLeadByte(uint8_t byte) {
  // Follows code_page at the time of each call, so a test may change it between steps.
  return IsLeadByteOfCodePage(static_cast<uint32_t>(code_page), byte);
}

// ---------------------------------------------------------------- window

FakeWizardWindow::FakeWizardWindow(WizardEvents& wizard_events) : events(wizard_events) {
  // The window as designed: Back hidden, Next disabled, "I do not accept" selected.
  visible[Control::btnBack] = false;
  // Next stays off until the licence is accepted.
  enabled[Control::btnNext] = false;
  checked[Control::rbNotAccept] = true;
}

void FakeWizardWindow::ClickRadio(Control control) {
  // Both radios are set first, as one group, so the event handler sees the new choice.
  checked[Control::rbAccept] = control == Control::rbAccept;
  checked[Control::rbNotAccept] = control == Control::rbNotAccept;
  events.rbAcceptClick();
}

void FakeWizardWindow::SetProgress(int position, int maximum) {
  // Only a new value reaches the bar (ProgressPacer): the window passes
  // each on as it comes. A copy begins by setting it to 0, which a second
  // attempt (after a folder error) repeats.
  if (!progress_log.empty() && position != 0 && position == progress && maximum == progress_max) {
    // The first call and any repeat of 0 pass; repeating the same nonzero position with the same
    // maximum is a test failure.
    ADD_FAILURE() << "the progress bar set again to " << position;
  }
  progress = position;
  progress_max = maximum;
  progress_log.push_back(position);
}

namespace {

// What the program holds of a fake window: the window itself stays with the
// application, so tests can look at it after the run.
class WindowHandle : public WizardWindow {
 public:
  // Owns nothing: the window lives in FakeApplication::windows_, so it outlives this handle and
  // stays readable after the run.
  explicit WindowHandle(FakeWizardWindow& window) : window_(window) {}
  void SetColours(const WizardColours& colours) override { window_.SetColours(colours); }
  void SetCaption(const std::string& text) override { window_.SetCaption(text); }
  void SetText(Control control, const std::string& text) override { window_.SetText(control, text); }
  std::string Text(Control control) override { return window_.Text(control); }
  void SetVisible(Control control, bool on) override { window_.SetVisible(control, on); }
  void SetEnabled(Control control, bool on) override { window_.SetEnabled(control, on); }
  bool IsChecked(Control control) override { return window_.IsChecked(control); }
  bool CanClick(Control control) override { return window_.CanClick(control); }
  void Focus(Control control) override { window_.Focus(control); }
  void ShowPage(WizardPage page) override { window_.ShowPage(page); }
  void SetProgress(int position, int maximum) override { window_.SetProgress(position, maximum); }
  void RepaintProgress() override { window_.RepaintProgress(); }
  void SetWindowEnabled(bool on) override { window_.SetWindowEnabled(on); }
  void Close() override { window_.Close(); }
  void HideForExit() override { window_.HideForExit(); }

 private:
  FakeWizardWindow& window_;
};

}  // namespace

std::unique_ptr<WizardWindow> FakeApplication::CreateWizardWindow(WizardEvents& events) {
  // Each call adds a window; `window` points at the newest.
  windows_.push_back(std::make_unique<FakeWizardWindow>(events));
  window = windows_.back().get();
  return std::make_unique<WindowHandle>(*window);
}

void FakeApplication::RunMessageLoop() {
  loop_ran = true;
  // Returns at once: the window counts as shown only when showing is asked for and the program has
  // not ended first.
  shown = show_main_window && !terminated;
  if (on_message_loop && !terminated) on_message_loop();
}

void FakeApplication::ProcessMessages() {
  ++message_passes;
  if (on_process_messages) on_process_messages();
}

// ---------------------------------------------------------------- processes

uint32_t FakeProcesses::RunFrom(const std::string& path, int lingers) {
  const uint32_t id = next_id_++;
  // A running program holds its file: updates, replacements and removals fail until it ends. Entry
  // records a failure and creates the file when it is missing.
  ++files_.Entry(path).open_count;
  running.push_back(FakeProcess{id, path, true, lingers, [this, path] {
                                  // When the file is gone by the end, nothing is released, and
                                  // Entry is not asked to recreate it.
                                  if (files_.HasFile(path)) --files_.Entry(path).open_count;
                                }});
  return id;
}

std::vector<RunningProcess> FakeProcesses::List() {
  ++lists;
  std::vector<RunningProcess> list;
  for (const FakeProcess& process : running) list.push_back({process.id, process.image});
  for (auto it = going_.begin(); it != going_.end();) {
    // A going process is listed for `lingers` more listings: with 2 it shows twice, and on the
    // third listing its end runs and it drops out.
    if (it->lingers-- > 0) {
      list.push_back({it->id, it->image});
      ++it;
    } else {
      if (it->on_end) it->on_end();
      it = going_.erase(it);
    }
  }
  return list;
}

bool FakeProcesses::End(uint32_t id) {
  // Every request is recorded, including ones that fail.
  ended.push_back(id);
  auto found = std::find_if(running.begin(), running.end(),
                            [id](const FakeProcess& process) { return process.id == id; });
  // A process marked not endable keeps running, and false is returned.
  if (found == running.end() || !found->endable) return false;
  FakeProcess process = std::move(*found);
  running.erase(found);
  // A lingering process moves to the going list and ends in later listings; any other ends at
  // once.
  if (process.lingers > 0) {
    going_.push_back(std::move(process));
  } else if (process.on_end) {
    process.on_end();
  }
  return true;
}

std::string FakeSession::Utf8FromAnsi(const std::string& text) {
  std::string utf8;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Each byte is read as the code point of the same value, without regard to code page: 0xE9
    // becomes C3 A9.
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

FakeMachine::FakeMachine() {
  // Path splitting in files and registry follows the fake system's code page at each call.
  files.is_lead_byte = [this](uint8_t byte) { return system.IsLeadByte(byte); };
  registry.is_lead_byte = files.is_lead_byte;
}

}  // namespace scrsetup::testing
