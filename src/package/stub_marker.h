// The stub's own record of what it is.
//
// Every stub carries, in its read-only data, this NUL-terminated ASCII text:
//
//   "ScrSetupStub:" word { "," word } NUL
//
// Each word names something the stub can read in a package (see
// docs/package-tail.md): "checked" (it checks the check block's StubCheck
// field and the record's mark), "lzma" (it decodes an LZMA payload),
// "lzma-blocks" (it decodes an LZMA payload in blocks, method 2) and
// "sysfolder" (it reads the ScreensaverFolder field and puts the screensaver
// into the system folder when that says "system") and "leftovers" (its
// uninstaller removes the per-user leftovers the language block lists,
// package/leftovers.h).
// saverpack finds the text in a --stub to know what it may build: no text,
// no stub of ours.
#pragma once

#include <optional>
#include <string_view>

namespace scrsetup {

inline constexpr std::string_view kStubMarkerPrefix = "ScrSetupStub:";
inline constexpr std::string_view kStubFeatureChecked = "checked";
inline constexpr std::string_view kStubFeatureLzma = "lzma";
inline constexpr std::string_view kStubFeatureLzmaBlocks = "lzma-blocks";
inline constexpr std::string_view kStubFeatureSystemFolder = "sysfolder";
inline constexpr std::string_view kStubFeatureLeftovers = "leftovers";

// The marker this build's stubs carry, declared once for the stub (which
// places it in its read-only data) and for the tests that compare.
inline constexpr char kStubMarker[] = "ScrSetupStub:checked,lzma,lzma-blocks,sysfolder,leftovers";

// The words after the first marker in `program` (the stub's bytes), as
// written (comma-separated, up to the NUL); nullopt when `program` holds no
// marker, or one without its NUL within 256 bytes.
[[nodiscard]] std::optional<std::string_view> StubFeatureList(std::string_view program);

// Whether `feature_list` (as StubFeatureList returns it) names `word`.
[[nodiscard]] bool StubHasFeature(std::string_view feature_list, std::string_view word);

}  // namespace scrsetup
