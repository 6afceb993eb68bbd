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

// Defined in LzmaDec.c, not declared in its header: starts the decoder's
// state afresh, with (initDic) or without emptying its window.
extern "C" void LzmaDec_InitDicAndState(CLzmaDec* decoder, Bool initDic, Bool initState);

// src/package/lzma_block_encoder.c: codes the `size` bytes at data + before
// after the `before` bytes at `data`, which the decoder holds in its window;
// the coder's state starts afresh, the match finder knows those bytes. No
// header, no end marker. `progress` (may be null) hears the position in
// the whole `data` as coding goes on.
extern "C" SRes LzmaEnc_EncodeAfter(CLzmaEncHandle encoder, ISeqOutStream* out,
                                    const Byte* data, SizeT before, SizeT size,
                                    ICompressProgress* progress, ISzAlloc* alloc,
                                    ISzAlloc* alloc_big);

namespace scrsetup {

// malloc and free, so that a failed allocation is an answer, not an abort.
inline ISzAlloc MallocAllocator() {
  return {[](void*, size_t size) { return std::malloc(size); },
          [](void*, void* address) { std::free(address); }};
}

}  // namespace scrsetup
