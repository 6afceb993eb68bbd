// The LZMA SDK's coder (Debian's lzma-dev, public domain) as the payload's
// decoder and encoder include it, and the allocator they hand it.
#pragma once

#include <cstdlib>

// The SDK's Types.h includes windows.h on Windows only to name WRes, which
// neither coder uses; the core keeps clear of windows.h.
#pragma push_macro("_WIN32")
#undef _WIN32
#include "LzmaDec.h"
#include "LzmaEnc.h"
#pragma pop_macro("_WIN32")

namespace scrsetup {

// malloc and free, so that a failed allocation is an answer, not an abort.
inline ISzAlloc MallocAllocator() {
  return {[](void*, size_t size) { return std::malloc(size); },
          [](void*, void* address) { std::free(address); }};
}

}  // namespace scrsetup
