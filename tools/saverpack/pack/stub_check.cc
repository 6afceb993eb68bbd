/*
 * Decides whether the bytes of a whole file can serve as the installer stub, and returns a
 * sentence fragment naming the first reason they cannot. StubProblem runs its checks in a fixed
 * order: the file must not be empty, must not end in a setup or uninstaller end signature, must
 * have a PE machine field (checked by NotAStubProgram), and must carry the stub marker with the
 * checked feature. The first check that fails decides the answer.
 */
#include "saverpack/pack/stub_check.h"

#include <algorithm>
#include <cstdio>

#include "package/pe_header.h"
#include "package/setup_record.h"
#include "package/stub_marker.h"

namespace saverpack {
namespace {

// Returns nullopt only for an x86 or x64 machine. The header is read from at most kPeHeaderSpan
// bytes, or from the whole file when it is shorter, so PeMachine is never handed more bytes than
// exist.
std::optional<std::string> NotAStubProgram(std::string_view bytes) {
  const size_t head = std::min(bytes.size(), scrsetup::kPeHeaderSpan);
  const std::optional<uint16_t> machine =
      scrsetup::PeMachine(reinterpret_cast<const unsigned char*>(bytes.data()), head);
  if (!machine) return "is not a Windows program (it has no PE header)";
  if (*machine != scrsetup::kPeMachineI386 && *machine != scrsetup::kPeMachineAmd64) {
    char hex[8];
    // A machine value is 16 bits, so "0x" and four hex digits fill 6 of the 8 bytes with the
    // terminator; 0x01C4, for example, prints in full.
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(*machine));
    return "is a Windows program for another processor (machine " + std::string(hex) +
           "); the installer stub is an x86 or x64 program";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> StubProblem(std::string_view bytes) {
  if (bytes.empty()) return "is empty";
  // Guards the subtraction below, which would wrap around for a file shorter than one signature.
  if (bytes.size() >= scrsetup::kSignatureSize) {
    const std::string_view ending = bytes.substr(bytes.size() - scrsetup::kSignatureSize);
    if (ending == scrsetup::SetupSignature() || ending == scrsetup::UninstallerSignature()) {
      return "is already a package (it ends in \"" + std::string(ending) +
             "\"); give the installer program itself";
    }
  }
  // Runs before the marker search, so a text file is reported as not a Windows program rather than
  // as a program that lacks a marker.
  if (auto problem = NotAStubProgram(bytes)) return problem;
  const std::optional<std::string_view> features = scrsetup::StubFeatureList(bytes);
  // A file with no feature list and a list that lacks the checked feature get the same message.
  if (!features || !scrsetup::StubHasFeature(*features, scrsetup::kStubFeatureChecked)) {
    return "is a Windows program, but not an installer stub of this saverpack (it carries no \"" +
           std::string(scrsetup::kStubMarkerPrefix) + std::string(scrsetup::kStubFeatureChecked) +
           "\" marker); give the setup.exe that ships with saverpack";
  }
  return std::nullopt;
}

}  // namespace saverpack
