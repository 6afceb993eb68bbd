# The LZMA SDK's coder as Debian's lzma-dev ships it (public domain): its
# C sources sit beside its headers in /usr/include/lzma. They are compiled
# here for every target, the Windows ones included, which Debian's liblzma
# does not serve.
#   lzma_sdk_decoder  LzmaDec.c, linked into the installer (both stubs)
#   lzma_sdk_encoder  LzmaEnc.c (through src/package/lzma_block_encoder.c,
#                     which adds coding after bytes the decoder holds) and
#                     LzFind.c, single-threaded, for saverpack
# Users include "LzmaDec.h" and "LzmaEnc.h" (quote form only, so the SDK's
# Types.h never shadows a system header).
find_path(LZMA_SDK_DIR LzmaDec.c
  PATHS /usr/include/lzma
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
  DOC "the LZMA SDK's sources (Debian package lzma-dev)")
if(NOT LZMA_SDK_DIR)
  message(FATAL_ERROR "LzmaDec.c not found in /usr/include/lzma: install Debian's lzma-dev (make deps)")
endif()

# The SDK's own files, built as they come: its warnings are not ours. In
# the stubs the decoder is built for size like the rest (at -O2 it is
# 7 KiB larger, more than the i686 stub has room for).
add_library(lzma_sdk_decoder STATIC ${LZMA_SDK_DIR}/LzmaDec.c)
target_compile_options(lzma_sdk_decoder PRIVATE -w $<IF:$<BOOL:${WIN32}>,-Os,-O2>
                       -fno-asynchronous-unwind-tables PUBLIC -iquote ${LZMA_SDK_DIR})
# The SDK's smaller form of its bit-tree loops, for the stubs.
if(WIN32)
  target_compile_definitions(lzma_sdk_decoder PRIVATE _LZMA_SIZE_OPT)
endif()

add_library(lzma_sdk_encoder STATIC ${PROJECT_SOURCE_DIR}/src/package/lzma_block_encoder.c
            ${LZMA_SDK_DIR}/LzFind.c)
target_compile_definitions(lzma_sdk_encoder PUBLIC _7ZIP_ST)
target_compile_options(lzma_sdk_encoder PRIVATE -w -O2 -iquote ${LZMA_SDK_DIR} PUBLIC -iquote ${LZMA_SDK_DIR})
