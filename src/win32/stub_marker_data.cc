// The stub's own record of what it is (package/stub_marker.h), kept in the
// program's read-only data: the link is told to keep this pointer
// (--require-defined in CMakeLists.txt), and the pointer keeps the text.
#include "package/stub_marker.h"

extern "C" {
extern const char* const scrsetup_stub_marker;
const char* const scrsetup_stub_marker = scrsetup::kStubMarker;
}
