// Read before every C++ file of the installer (the core and the stub; see
// stub_options in the top CMakeLists.txt), ahead of the C++ library's own
// headers.
//
// The installer is built without exceptions, so the library's error helpers
// can only end the program. Declared here inline, the compiler sees that they
// ignore their messages: the messages ("basic_string::_M_create" and the
// like, once for every file that uses a string) and the code passing them
// leave the program, some 4 KiB of an i686 stub. They end the program as the
// library's would without a handler: through abort.
//
// The authoring tool built for Windows links the same core; there too an
// error inside the core ends the program.
#ifndef SCRSETUP_CMAKE_STUB_LIBRARY_ERRORS_H_
#define SCRSETUP_CMAKE_STUB_LIBRARY_ERRORS_H_

#include <bits/c++config.h>

namespace std {

#define SCRSETUP_LIBRARY_ERROR [[noreturn, gnu::always_inline]] inline void
SCRSETUP_LIBRARY_ERROR __throw_bad_alloc() { __builtin_abort(); }
SCRSETUP_LIBRARY_ERROR __throw_bad_array_new_length() { __builtin_abort(); }
SCRSETUP_LIBRARY_ERROR __throw_bad_function_call() { __builtin_abort(); }
SCRSETUP_LIBRARY_ERROR __throw_length_error(const char*) { __builtin_abort(); }
SCRSETUP_LIBRARY_ERROR __throw_logic_error(const char*) { __builtin_abort(); }
SCRSETUP_LIBRARY_ERROR __throw_invalid_argument(const char*) { __builtin_abort(); }
SCRSETUP_LIBRARY_ERROR __throw_out_of_range(const char*) { __builtin_abort(); }
SCRSETUP_LIBRARY_ERROR __throw_out_of_range_fmt(const char*, ...) { __builtin_abort(); }
#undef SCRSETUP_LIBRARY_ERROR

}  // namespace std

#endif  // SCRSETUP_CMAKE_STUB_LIBRARY_ERRORS_H_
