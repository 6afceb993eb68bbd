// Whether a file can serve as the installer stub a package is built on:
// a Windows program for x86 or x64 (its PE header), carrying the stub's own
// marker (package/stub_marker.h) that says it checks what saverpack writes,
// and not already a package.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace saverpack {

// The most a stub may hold; the stubs saverpack ships are about 130 KiB.
inline constexpr size_t kMaxStubSize = size_t{16} << 20;

// Why `bytes` (the whole stub file) cannot be the stub, in words that
// follow the option and file name ("is not a Windows program ..."); nullopt
// when it can.
[[nodiscard]] std::optional<std::string> StubProblem(std::string_view bytes);

}  // namespace saverpack
