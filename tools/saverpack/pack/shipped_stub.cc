/*
 * Finds the installer stub that ships beside the tool. StubCandidates walks up to three parent
 * levels from the program's path and builds one candidate per level. ChooseStub takes the first
 * candidate its problem callback accepts, or gathers every rejection into one failure.
 * FindShippedStub feeds both with ProgramFilePath and an open-for-reading check.
 */
#include "saverpack/pack/shipped_stub.h"

#include <cerrno>

#include "saverpack/host/host_file.h"
#include "saverpack/host/host_path.h"
#include "saverpack/host/host_program.h"

namespace saverpack {
// Any value other than kX64 is named "x86".
std::string_view StubArchName(StubArch arch) { return arch == StubArch::kX64 ? "x64" : "x86"; }

// Exact, case-sensitive matches only.
std::optional<StubArch> StubArchNamed(std::string_view name) {
  if (name == "x86") return StubArch::kX86;
  if (name == "x64") return StubArch::kX64;
  return std::nullopt;
}

std::vector<std::string> StubCandidates(std::string_view program_path, StubArch arch) {
  std::vector<std::string> candidates;
  std::optional<std::string> folder = ParentFolder(program_path);
  // A bare file name such as "saverpack" has no folder and yields no candidates.
  if (!folder) return candidates;
  // Taken from the character right after the folder in program_path, so a Windows path keeps '\'
  // and a POSIX path keeps '/'.
  const std::string separator(1, program_path[folder->size()]);
  // Each part gets a separator before it, so "/usr" with {"share", "saverpack", name} becomes
  // "/usr/share/saverpack/name".
  auto join = [&separator](std::string path, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) path += separator + std::string(part);
    return path;
  };
  const std::string shipped_name = "setup-" + std::string(StubArchName(arch)) + ".exe";
  candidates.push_back(join(*folder, {shipped_name}));
  std::optional<std::string> prefix = ParentFolder(*folder);
  // Each level stops early when it has no parent, so "/opt/saverpack" yields two candidates and
  // "/saverpack" one.
  if (!prefix) return candidates;
  candidates.push_back(join(*prefix, {"share", "saverpack", shipped_name}));
  std::optional<std::string> build_tree = ParentFolder(*prefix);
  if (!build_tree) return candidates;
  candidates.push_back(
      join(*build_tree, {arch == StubArch::kX64 ? "win64" : "win32", "bin", "setup.exe"}));
  return candidates;
}

std::optional<Failure> ChooseStub(const std::vector<std::string>& candidates, StubArch arch,
                                  const StubFileProblem& problem, std::string& stub) {
  std::string places;
  for (const std::string& candidate : candidates) {
    // Candidates are checked in order; those after the first accepted one are never checked.
    std::optional<std::string> why_not = problem(candidate);
    if (!why_not) {
      // stub is written only on success and stays as the caller left it on failure.
      stub = candidate;
      return std::nullopt;
    }
    // Each rejected place goes into the message with its reason, one per indented line.
    places += "\n  " + candidate + ": " + *why_not;
  }
  return Failure{kExitBadInput, "no --stub given, and the " + std::string(StubArchName(arch)) +
                                    " installer stub that ships with saverpack is not where "
                                    "it was looked for:" +
                                    places + "\nName the installer program with --stub FILE."};
}

std::optional<Failure> FindShippedStub(StubArch arch, std::string& stub) {
  const std::string program = ProgramFilePath();
  // An empty path means the tool cannot locate itself, so no candidates are built.
  if (program.empty()) {
    return Failure{kExitBadInput,
                   "no --stub given, and saverpack cannot tell where its own file is to find "
                   "the stub that ships with it.\nName the installer program with --stub FILE."};
  }
  auto problem = [](const std::string& path) -> std::optional<std::string> {
    // Cleared so that SystemErrorText reports this open's failure and not an older one.
    errno = 0;
    // Only whether the file opens counts; the opened file is dropped at once.
    if (OpenForReading(path)) return std::nullopt;
    return SystemErrorText();
  };
  return ChooseStub(StubCandidates(program, arch), arch, problem, stub);
}

}  // namespace saverpack
