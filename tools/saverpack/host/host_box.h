// A box for programs the tool runs but does not trust (`saverpack check`
// runs a stranger's package in it): every program started through it runs
// in one set of Linux namespaces kept by a small keeper process.
//
//   - a PID namespace: ending the keeper ends every process in the box,
//     Windows or native, however it was started;
//   - a network namespace with no interface up: no network;
//   - a mount namespace in which the host's file system is read-only, /tmp
//     and /dev/shm are the box's own, and only the work folder (at its own
//     path) and one X display's socket are the host's, writable;
//   - as root, the programs run as the unprivileged user "nobody" with no
//     capabilities and no way to gain any (no_new_privs); otherwise they
//     keep the caller's own user, in a user namespace of its own.
//
// What cannot be had on this host is recorded in protections(), never
// silently left out; a box whose keeper did not start runs the programs
// directly, with each protection marked as missing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace saverpack {

class EndedOnInterrupt;

// One protection and whether this box gives it; `detail` says how, or why
// not.
struct BoxProtection {
  std::string what;
  bool holds = false;
  std::string detail;
};

struct BoxOptions {
  std::string work;      // the work folder: writable inside, at this path
  std::string x_socket;  // the X display's socket to reach; "" for none
};

class HostBox {
 public:
  // Starts the keeper; never fails, see protections().
  static std::unique_ptr<HostBox> Open(const BoxOptions& options);
  // Ends every process in the box and waits for them.
  ~HostBox();
  HostBox(const HostBox&) = delete;
  HostBox& operator=(const HostBox&) = delete;

  // The command that runs `command` inside the box, as its user, starting
  // in `folder` (a path inside the work folder; "" for the work folder).
  std::vector<std::string> Wrap(const std::vector<std::string>& command,
                                const std::string& folder) const;

  const std::vector<BoxProtection>& protections() const { return protections_; }
  // The user and group the boxed programs run as: the work folder is
  // theirs. nullopt: the caller's own.
  std::optional<std::pair<unsigned, unsigned>> owner() const { return owner_; }
  // Gives the work folder with everything in it to that user (or back to
  // the caller); why it cannot be theirs (a folder above it they cannot
  // pass through).
  std::optional<std::string> GiveWorkFolder() const;
  // Gives one file (or folder) to that user (or the caller).
  void Give(const std::string& path) const;
  // Runs the programs as the caller from now on (a Wine that itself needs
  // root, say), the protection marked as missing for `why`.
  void KeepCallersUser(const std::string& why);
  // The host path of a path as the box sees it (its own /tmp, /dev/shm);
  // "" when the box has no keeper.
  std::string HostPathOf(const std::string& box_path) const;
  // Ends every process in the box now (the box stays unusable after).
  void EndAll();

 private:
  HostBox() = default;
  std::string work_;
  int keeper_ = -1;        // pid 1 of the box, as the host sees it
  int intermediate_ = -1;  // its parent, our child
  bool user_namespace_ = false;
  std::optional<std::pair<unsigned, unsigned>> owner_;
  std::vector<BoxProtection> protections_;
  std::unique_ptr<EndedOnInterrupt> interrupt_;
};

}  // namespace saverpack
