// What `build` tells an author about a package it writes but users would
// meet trouble with: DLLs the screensaver needs that Windows lacks
// (screensaver/screensaver_imports.h), a name the short-name rule changes
// on some versions (screensaver/installed_names.h), and what `check` will
// demand that the options leave out. Each line names the option and the
// fix; none stops the build.
#pragma once

#include <string>
#include <vector>

#include "saverpack/pack/build_options.h"

namespace saverpack {

// The warnings for `options`; a screensaver that cannot be read, or texts
// the build will refuse, give none here (the build names them).
std::vector<std::string> BuildWarnings(const BuildOptions& options);

}  // namespace saverpack
