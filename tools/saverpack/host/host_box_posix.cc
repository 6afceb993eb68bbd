// The box on Linux: a child that unshares the namespaces and forks the
// keeper (pid 1 of the new PID namespace), which makes the mounts, says how
// each went through a pipe, and then only reaps orphans until it is killed.
// Programs join it with util-linux's nsenter and drop to the box's user
// with setpriv.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "saverpack/host/host_box.h"
#include "saverpack/host/host_process.h"
#include "saverpack/host/interrupt_cleanup.h"

namespace saverpack {
namespace {

// The keeper's steps, each reported as 0 or the errno it failed with.
enum Step { kPrivate, kReadOnly, kOwnTmp, kWork, kXSocket, kOwnProc, kSteps };
using StepResults = std::array<int, kSteps>;

// The longest ReadAnswer waits, in milliseconds, for each chunk from a child; a child that stays
// silent past it makes Open treat the box as not kept.
constexpr int kAnswerBoundMs = 20000;
// Open adds the user protection under this text, and KeepCallersUser finds it by the same text to
// mark it missing.
constexpr char kUnprivilegedUser[] = "runs as an unprivileged user";

// Everything the children need, made before fork: after it they make only
// system calls.
struct KeeperPlan {
  // Host path of the work folder, mounted again at the same path inside. MakeFolders edits this
  // string in place and restores each character it cuts.
  std::string work;
  std::string x_socket;
  bool user_namespace = false;
  // Each map is one "inside outside count" line mapping the caller's effective id to itself; for
  // uid 1000 it is "1000 1000 1\n".
  std::string uid_map;
  std::string gid_map;
  // The pid of the process running Open. The intermediate compares its parent with it after
  // setting its death signal.
  int parent = 0;
};

// Never returns 0 for a failure: a failed call that left errno at 0 still reports EINVAL, so a 0
// in StepResults means success.
int ErrorOf(bool ok) { return ok ? 0 : (errno != 0 ? errno : EINVAL); }

// One write call; a short write counts as failure. The answers written are one int or six ints,
// below PIPE_BUF, so a pipe write of them is not split.
bool WriteAll(int fd, const void* data, size_t size) {
  return write(fd, data, size) == static_cast<ssize_t>(size);
}

// Opens without O_CREAT, since the /proc/self id-map files already exist. True only if both the
// open and the full write succeed.
bool WriteFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && WriteAll(fd, text.data(), text.size());
  if (fd >= 0) close(fd);
  return ok;
}

// Makes every folder leading to `path` (and, with `last`, `path` itself)
// on the box's own file systems; existing ones are fine.
void MakeFolders(std::string& path, bool last) {
  // Cuts the path at each '/' with a NUL so mkdir sees each prefix, then restores the character.
  // For "/tmp/a/w" with `last`, it makes /tmp, /tmp/a and /tmp/a/w; without `last` it stops before
  // the final part. mkdir errors, EEXIST included, are ignored.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    if (at == path.size() && !last) break;
    const char kept = path[at];
    path[at] = '\0';
    mkdir(path.c_str(), 01777);
    path[at] = kept;
  }
}

// A -1 from open_tree counts as a failure without calling move_mount.
int MoveTree(int tree, const std::string& target) {
  return ErrorOf(tree >= 0 && move_mount(tree, "", AT_FDCWD, target.c_str(), MOVE_MOUNT_F_EMPTY_PATH) == 0);
}

// pid 1 of the box.
[[noreturn]] void Keeper(KeeperPlan& plan, int answer) {
  // The keeper is killed if the intermediate, its parent, dies.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  StepResults results{};
  // Private propagation comes first, so the mounts below stay in this namespace and do not reach
  // the host's.
  results[kPrivate] = ErrorOf(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0);
  // Copies of what stays writable, taken before the rest turns read-only.
  const int work = open_tree(AT_FDCWD, plan.work.c_str(), OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_RECURSIVE);
  // The socket is cloned without AT_RECURSIVE, whereas the work folder's clone takes its submounts
  // along.
  const int x_socket = plan.x_socket.empty()
                           ? -1
                           : open_tree(AT_FDCWD, plan.x_socket.c_str(), OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC);
  mount_attr read_only{};
  read_only.attr_set = MOUNT_ATTR_RDONLY;
  // Makes every mount under / read-only. The clones taken above are detached, so they keep write
  // access when moved back.
  results[kReadOnly] = ErrorOf(mount_setattr(AT_FDCWD, "/", AT_RECURSIVE, &read_only, sizeof read_only) == 0);
  // /dev/shm gets the same kind of tmpfs, but its result is not recorded; kOwnTmp reports only
  // /tmp.
  results[kOwnTmp] = ErrorOf(mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777,size=64m") == 0);
  mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777,size=64m");
  // The new /tmp is empty, so a work folder under /tmp needs its folders remade before the clone
  // can be moved onto it. Mode 01777 lets any user pass through them.
  MakeFolders(plan.work, true);
  results[kWork] = MoveTree(work, plan.work);
  if (x_socket >= 0) {
    MakeFolders(plan.x_socket, false);
    // The single-file clone needs an existing file to land on, so an empty one is created at the
    // socket's path.
    close(open(plan.x_socket.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666));
    results[kXSocket] = MoveTree(x_socket, plan.x_socket);
  } else if (!plan.x_socket.empty()) {
    // A socket was asked for but could not be cloned.
    results[kXSocket] = ErrorOf(false);
  }
  // This /proc lists only the box's processes, because this process is pid 1 of the new PID
  // namespace.
  results[kOwnProc] = ErrorOf(mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0);
  // One report with all six results; Open reads exactly this many bytes.
  WriteAll(answer, results.data(), sizeof results);
  close(answer);
  // As pid 1, the keeper inherits orphans and reaps them. With no child left, waitpid fails, hence
  // the sleep instead of a busy loop; only a kill ends this loop.
  for (;;) {
    if (waitpid(-1, nullptr, __WALL) < 0) sleep(1);
  }
}

// The child that makes the namespaces; tells the keeper's pid (or minus
// the errno of unshare) through `answer` and waits for it. The keeper
// answers through `keeper_answer`.
[[noreturn]] void Intermediate(KeeperPlan& plan, int answer, int keeper_answer) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent died before the death signal was set, so getppid no longer matches the caller.
  if (getppid() != plan.parent) _exit(1);
  // The user namespace is made only when not root. A new PID namespace applies only to children,
  // which is why the keeper is forked after unshare.
  const int flags = CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWPID | (plan.user_namespace ? CLONE_NEWUSER : 0);
  int said = 0;
  if (unshare(flags) != 0) said = -ErrorOf(false);
  // An unprivileged process must deny setgroups before it may write gid_map; all three writes are
  // needed.
  if (said == 0 && plan.user_namespace &&
      !(WriteFile("/proc/self/setgroups", "deny") && WriteFile("/proc/self/uid_map", plan.uid_map) &&
        WriteFile("/proc/self/gid_map", plan.gid_map))) {
    said = -ErrorOf(false);
  }
  // The fork's child becomes pid 1 of the new PID namespace and never returns from Keeper.
  const pid_t keeper = said == 0 ? fork() : -1;
  if (keeper == 0) Keeper(plan, keeper_answer);
  // Only the keeper keeps a copy of its pipe end, so if it dies, Open's read sees end of file
  // rather than waiting out the bound.
  close(keeper_answer);
  // The answer is the keeper's host pid if positive, or minus the errno of unshare, an id-map
  // write or fork.
  if (said == 0) said = keeper > 0 ? keeper : -ErrorOf(false);
  WriteAll(answer, &said, sizeof said);
  close(answer);
  // Stays as the keeper's reaper. Once the keeper is killed, this wait returns and the
  // intermediate exits, which EndAll waits for.
  if (keeper > 0) waitpid(keeper, nullptr, 0);
  _exit(0);
}

// Reads exactly `size` bytes within the bound.
bool ReadAnswer(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  size_t got = 0;
  // Collects partial reads until `size` bytes are in. A timeout, a poll error, end of file or a
  // read error each give false.
  while (got < size) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kAnswerBoundMs) <= 0) return false;
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

std::unique_ptr<HostBox> HostBox::Open(const BoxOptions& options) {
  std::unique_ptr<HostBox> box(new HostBox);
  box->work_ = options.work;
  const bool root = geteuid() == 0;
  // As root, the box user is nobody, or fixed fallback ids if the name is not found. Otherwise no
  // owner is set and a user namespace stands in.
  if (root) {
    const passwd* nobody = getpwnam("nobody");
    box->owner_ = std::make_pair(nobody ? nobody->pw_uid : 65534u, nobody ? nobody->pw_gid : 65534u);
  }
  box->user_namespace_ = !root;
  std::string missing;
  // Both helpers are needed for Wrap's words; if either is missing, no child is forked and the box
  // is not kept.
  for (const char* tool : {"nsenter", "setpriv"}) {
    if (!FindProgram(tool)) missing += missing.empty() ? tool : std::string(" and ") + tool;
  }
  KeeperPlan plan{options.work, options.x_socket, !root,
                  std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1\n",
                  std::to_string(getegid()) + " " + std::to_string(getegid()) + " 1\n", getpid()};
  // One pipe for each child: their answers must not mix.
  int pid_pipe[2] = {-1, -1};
  int results_pipe[2] = {-1, -1};
  int keeper = 0;
  StepResults results{};
  // Every step starts as failed, so an unreported step never counts as holding.
  results.fill(EINVAL);
  // The pipes close on exec, so programs run later do not inherit them.
  if (missing.empty() && pipe2(pid_pipe, O_CLOEXEC) == 0 && pipe2(results_pipe, O_CLOEXEC) == 0) {
    const pid_t child = fork();
    if (child == 0) {
      close(pid_pipe[0]);
      close(results_pipe[0]);
      Intermediate(plan, pid_pipe[1], results_pipe[1]);
    }
    // The parent drops its write ends, so a child's exit shows up as end of file in ReadAnswer.
    close(pid_pipe[1]);
    close(results_pipe[1]);
    box->intermediate_ = child;
    // The box is kept only if a pid and all results arrived and the work folder and socket were
    // mounted. Other failed steps are reported per protection instead.
    if (child > 0 && ReadAnswer(pid_pipe[0], &keeper, sizeof keeper) && keeper > 0 &&
        ReadAnswer(results_pipe[0], results.data(), sizeof results) && results[kWork] == 0 &&
        results[kXSocket] == 0) {
      box->keeper_ = keeper;
    }
  }
  for (int fd : {pid_pipe[0], results_pipe[0]}) {
    if (fd >= 0) close(fd);
  }
  std::string why;
  if (!missing.empty()) {
    why = "not available: " + missing + " missing (Debian: apt-get install util-linux)";
  } else if (keeper <= 0) {
    why = "not available: the namespaces could not be made (" +
          (keeper < 0 ? ErrorText(-keeper) : std::string("no answer")) + ")" +
          (root ? "" : "; unprivileged user namespaces may be disabled on this host");
  } else if (box->keeper_ <= 0) {
    why = std::string("not available: the work folder or the X display could not be reached inside (") +
          ErrorText(results[kWork] != 0 ? results[kWork] : results[kXSocket]) + ")";
  }
  // Kills and reaps the intermediate if no keeper is kept; a keeper that was forked follows
  // through its death signal.
  if (box->keeper_ <= 0) box->EndAll();
  const bool boxed = box->keeper_ > 0;
  // A protection holds only in a kept box. Its detail is how it holds, or else the shared reason
  // the box is missing.
  auto add = [&](const std::string& what, bool holds, const std::string& how) {
    box->protections_.push_back({what, boxed && holds, boxed ? how : why});
  };
  add("every process it starts ends with the check", true, "a PID namespace, ended with the check");
  add("no network", true, "a network namespace with no interface up");
  add("the host's file system read-only", results[kPrivate] == 0 && results[kReadOnly] == 0,
      results[kReadOnly] == 0 ? "all of it but the work folder" : "could not: " + ErrorText(results[kReadOnly]));
  add("/tmp and /dev/shm of its own", results[kOwnTmp] == 0,
      results[kOwnTmp] == 0 ? "new, empty, 64 MB each" : "could not: " + ErrorText(results[kOwnTmp]));
  add("the host's processes hidden", results[kOwnProc] == 0,
      results[kOwnProc] == 0 ? "a /proc of its own" : "could not mount its own /proc: " + ErrorText(results[kOwnProc]));
  // The user protection does not depend on the keeper: Wrap uses setpriv to drop root even without
  // one.
  if (root) {
    box->protections_.push_back({kUnprivilegedUser, missing.empty(),
                                 missing.empty() ? "nobody (uid " + std::to_string(box->owner_->first) +
                                                       "), no capabilities, no_new_privs"
                                                 : "not available: setpriv missing"});
  } else {
    box->protections_.push_back({kUnprivilegedUser, true,
                                 "the caller's own (uid " + std::to_string(geteuid()) + "), not root"});
  }
  // Only a kept box is registered to be ended on an interrupt.
  if (boxed) box->interrupt_ = std::make_unique<EndedOnInterrupt>(box->keeper_, box->intermediate_);
  return box;
}

HostBox::~HostBox() { EndAll(); }

void HostBox::EndAll() {
  // The keeper's end ends every process of the box: the kernel kills them
  // and lets the keeper go only once they are gone, and the intermediate
  // reaps it. Without a keeper, the intermediate ends itself.
  if (keeper_ > 0) {
    kill(keeper_, SIGKILL);
  } else if (intermediate_ > 0) {
    kill(intermediate_, SIGKILL);
  }
  // Waiting on the intermediate returns only once the keeper, and with it every process of the
  // box, is gone.
  if (intermediate_ > 0) waitpid(intermediate_, nullptr, 0);
  // Reset so that a second call, such as the destructor after an explicit EndAll, kills and waits
  // for nothing.
  keeper_ = intermediate_ = -1;
  interrupt_.reset();
}

std::vector<std::string> HostBox::Wrap(const std::vector<std::string>& command,
                                       const std::string& folder) const {
  std::vector<std::string> words;
  // Without a keeper, the command runs on the host through setpriv alone.
  if (keeper_ > 0) {
    words = {"nsenter", "--target", std::to_string(keeper_)};
    // Joins the user namespace only when Open made one, that is, when not root.
    if (user_namespace_) words.insert(words.end(), {"--user", "--preserve-credentials"});
    words.insert(words.end(), {"--mount", "--net", "--pid", "--wd=" + (folder.empty() ? work_ : folder), "--"});
  }
  words.push_back("setpriv");
  // As root, the command switches to nobody and drops supplementary groups and all inheritable and
  // bounding capabilities; --no-new-privs applies in every case. For example, {"wine","a.exe"}
  // becomes nsenter --target <pid> --mount --net --pid --wd=<work> -- setpriv ... --no-new-privs
  // -- wine a.exe.
  if (owner_) {
    words.insert(words.end(), {"--reuid=" + std::to_string(owner_->first), "--regid=" + std::to_string(owner_->second),
                               "--clear-groups", "--inh-caps=-all", "--bounding-set=-all"});
  }
  words.insert(words.end(), {"--no-new-privs", "--"});
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

std::optional<std::string> HostBox::GiveWorkFolder() const {
  if (geteuid() != 0) return std::nullopt;  // the caller's own, as they stay
  // The box's user reaches the work folder at its own path.
  for (std::filesystem::path folder = std::filesystem::path(work_).parent_path(); owner_ && folder.has_relative_path();
       folder = folder.parent_path()) {
    struct stat info {};
    const bool passes = stat(folder.c_str(), &info) == 0 &&
                        (info.st_mode & (info.st_uid == owner_->first ? S_IXUSR : S_IXOTH)) != 0;
    if (!passes) {
      return "the programs run as an unprivileged user (uid " + std::to_string(owner_->first) +
             "), which cannot pass through '" + folder.string() +
             "' to the work folder; give --keep a folder every user may reach (or none)";
    }
  }
  // Hands the folder, then everything under it, to the box's user; a walk error stops the walk
  // without a report.
  Give(work_);
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator walk(work_, error), end; !error && walk != end;
       walk.increment(error)) {
    Give(walk->path().string());
  }
  return std::nullopt;
}

void HostBox::KeepCallersUser(const std::string& why) {
  // Clearing owner_ first makes Give hand the files back to root instead of the box's user.
  owner_.reset();
  GiveWorkFolder();
  for (BoxProtection& protection : protections_) {
    if (protection.what == kUnprivilegedUser) protection = {kUnprivilegedUser, false, "not available: " + why};
  }
}

void HostBox::Give(const std::string& path) const {
  if (owner_) {
    // lchown changes a symbolic link itself, not its target; results are ignored.
    lchown(path.c_str(), owner_->first, owner_->second);
  } else if (geteuid() == 0) {
    lchown(path.c_str(), 0, getegid());
  }
}

std::string HostBox::HostPathOf(const std::string& box_path) const {
  // The keeper's /proc/<pid>/root shows its mount namespace, so the box's /tmp/x is
  // /proc/<pid>/root/tmp/x on the host.
  return keeper_ > 0 ? "/proc/" + std::to_string(keeper_) + "/root" + box_path : "";
}

}  // namespace saverpack
