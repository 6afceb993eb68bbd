/*
 * Compresses a screensaver into an LZMA payload, either whole from a File or from memory, or one
 * block at a time for a payload in blocks. Both whole-input paths go through Encode. A Source
 * feeds InStream, which keeps a running CRC-32 as the SDK pulls bytes, and OutStream appends the
 * SDK's output after a reserved property header. PayloadProps fixes the one set of encoder
 * settings that Encode, EncodeLzmaBlock and LzmaPayloadHeader all use, so a separately written
 * header matches the blocks. EncodeLzmaBlock writes its own size prefix and reports progress
 * through BlockProgress into a shared atomic counter.
 */
#include "package/payload_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "package/crc32.h"
#include "package/little_endian.h"
#include "package/lzma_sdk.h"

namespace scrsetup {
namespace {

// Where the encoder's input comes from: a File, or bytes in memory.
class Source {
 public:
  virtual ~Source() = default;
  // Up to `count` bytes into `buffer`: the number read, 0 at the end, -1 on
  // a failure.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
};

class FileSource : public Source {
 public:
  FileSource(File& file, int64_t size) : file_(file), left_(size) {}
  // Caps each read at the bytes still owed, so the file is never read past `size`. Once left_
  // reaches 0, the file is not touched again.
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t want = std::min(count, left_);
    if (want == 0) return 0;
    const int64_t got = file_.Read(buffer, want);
    // A file that ends before `size` is a failure, not the input's end.
    if (got <= 0 || got > want) return -1;
    left_ -= got;
    return got;
  }

 private:
  File& file_;
  int64_t left_;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Hands out the front of the view and drops it, so repeated calls walk through the bytes and
    // return 0 once the view is empty.
    const size_t part = std::min(static_cast<size_t>(count), bytes_.size());
    std::memcpy(buffer, bytes_.data(), part);
    bytes_.remove_prefix(part);
    return static_cast<int64_t>(part);
  }

 private:
  std::string_view bytes_;
};

// The SDK's input stream over a Source; takes the CRC-32 as bytes pass.
struct InStream {
  ISeqInStream stream;  // first, so the SDK's pointer is this object's
  Source* source;
  uint32_t crc = 0;
  bool failed = false;

  // A failure is recorded in `failed` so that Encode rejects the payload whatever code the SDK
  // passes back. On success *size becomes the count read, and 0 tells the SDK the input has ended.
  static SRes Read(void* self, void* buffer, size_t* size) {
    auto* in = static_cast<InStream*>(self);
    const int64_t got = in->source->Read(buffer, static_cast<int64_t>(*size));
    if (got < 0) {
      in->failed = true;
      return SZ_ERROR_READ;
    }
    // The CRC is chained across calls starting from 0, so after the last read it covers exactly
    // the bytes the encoder consumed.
    in->crc = Crc32(in->crc, buffer, static_cast<size_t>(got));
    *size = static_cast<size_t>(got);
    return SZ_OK;
  }
};

struct OutStream {
  ISeqOutStream stream;
  std::string* bytes;

  // Always reports the whole write as done, since appending to the string has no partial outcome.
  static size_t Write(void* self, const void* data, size_t size) {
    static_cast<OutStream*>(self)->bytes->append(static_cast<const char*>(data), size);
    return size;
  }
};

// The settings of every payload (the header comment).
CLzmaEncProps PayloadProps(int64_t size, uint32_t dictionary) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  // The dictionary is the input size, raised to at least 4096 bytes and cut to at most
  // `dictionary`. A 1000-byte input gets 4096, and an input larger than `dictionary` gets
  // `dictionary`.
  props.dictSize = static_cast<UInt32>(
      std::clamp<int64_t>(size, int64_t{1} << 12, int64_t{dictionary}));
  props.lc = 3;
  props.lp = 0;
  props.pb = 2;
  props.fb = 64;
  // Without an end marker the stream does not itself mark where the data stops.
  props.writeEndMark = 0;
  props.numThreads = 1;
  return props;
}

std::optional<EncodedPayload> Encode(Source& source, int64_t size, uint32_t dictionary) {
  ISzAlloc allocator = MallocAllocator();
  CLzmaEncHandle encoder = LzmaEnc_Create(&allocator);
  if (!encoder) return std::nullopt;
  const CLzmaEncProps props = PayloadProps(size, dictionary);
  EncodedPayload payload;
  // The header bytes are reserved first, so WriteProperties can fill them in place and OutStream
  // then appends the coded data after them.
  payload.stored.resize(kLzmaHeaderSize);
  SizeT header_size = kLzmaHeaderSize;
  InStream in{{InStream::Read}, &source};
  OutStream out{{OutStream::Write}, &payload.stored};
  // Properties must be set before they are written, or the header would not describe what
  // LzmaEnc_Encode uses.
  SRes result = LzmaEnc_SetProps(encoder, &props);
  if (result == SZ_OK) {
    result = LzmaEnc_WriteProperties(
        encoder, reinterpret_cast<Byte*>(payload.stored.data()), &header_size);
  }
  // A property block of any other length would not fit the reserved space, so encoding is skipped
  // and the call fails.
  if (result == SZ_OK && header_size == kLzmaHeaderSize) {
    result = LzmaEnc_Encode(encoder, &out.stream, &in.stream, nullptr, &allocator, &allocator);
  }
  // Once the encoder has been created, it is destroyed on every path before the result is judged.
  LzmaEnc_Destroy(encoder, &allocator, &allocator);
  if (result != SZ_OK || header_size != kLzmaHeaderSize || in.failed) return std::nullopt;
  // The CRC covers every input byte: a FileSource supplies exactly `size` bytes or fails, and a
  // MemorySource supplies the whole view.
  payload.coding = {PayloadMethod::kLzma, static_cast<uint64_t>(size), in.crc};
  return payload;
}

// The SDK's output stream into a block's bytes.
struct BlockStream {
  ISeqOutStream stream;
  std::string* bytes;

  static size_t Write(void* self, const void* data, size_t size) {
    static_cast<BlockStream*>(self)->bytes->append(static_cast<const char*>(data), size);
    return size;
  }
};

// The SDK's progress report, turned into installed bytes added to `coded`.
struct BlockProgress {
  ICompressProgress progress;
  std::atomic<int64_t>* coded;
  uint64_t before;
  uint64_t reported = 0;

  // The SDK's position also counts the `before` window, so it is taken relative to `before`, and
  // only growth beyond what was already reported is added. Example: with before 4096, position
  // 4596 adds 500, and a later 5096 adds another 500.
  static SRes Report(void* self, UInt64 position, UInt64) {
    auto* block = static_cast<BlockProgress*>(self);
    const uint64_t done = position > block->before ? position - block->before : 0;
    if (block->coded && done > block->reported) {
      *block->coded += static_cast<int64_t>(done - block->reported);
      block->reported = done;
    }
    return SZ_OK;
  }
};

}  // namespace

std::string LzmaPayloadHeader(int64_t size) {
  // Uses kMaxLzmaDictionary, as EncodeLzmaBlock does, so this header describes the blocks'
  // dictionary.
  const CLzmaEncProps props = PayloadProps(size, kMaxLzmaDictionary);
  std::string header(kLzmaHeaderSize, '\0');
  // The properties byte combines lc, lp and pb: (2 * 5 + 0) * 9 + 3 = 93 with these settings.
  header[0] = static_cast<char>((props.pb * 5 + props.lp) * 9 + props.lc);
  StoreLittleEndian(header.data() + 1, props.dictSize);
  return header;
}

bool EncodeLzmaBlock(const char* data, size_t before, size_t size, int64_t payload_size,
                     std::string& out, std::atomic<int64_t>* coded) {
  // The block's sizes go into 32-bit fields, and its window may be no larger than the dictionary.
  // An empty block is refused.
  if (before > kMaxLzmaDictionary || size == 0 || size > UINT32_MAX) return false;
  ISzAlloc allocator = MallocAllocator();
  CLzmaEncHandle encoder = LzmaEnc_Create(&allocator);
  if (!encoder) return false;
  const CLzmaEncProps props = PayloadProps(payload_size, kMaxLzmaDictionary);
  const size_t start = out.size();
  // Makes room for InstalledSize and StoredSize, which are filled in after coding, once the stored
  // length is known.
  out.resize(start + kLzmaBlockHeaderSize);
  BlockStream stream{{BlockStream::Write}, &out};
  BlockProgress progress{{BlockProgress::Report}, coded, before};
  SRes result = LzmaEnc_SetProps(encoder, &props);
  if (result == SZ_OK) {
    // The `before` bytes are passed as already seen, so matches may reach back into them while
    // only the `size` bytes are coded.
    result = LzmaEnc_EncodeAfter(encoder, &stream.stream, reinterpret_cast<const Byte*>(data),
                                 before, size, &progress.progress, &allocator, &allocator);
  }
  LzmaEnc_Destroy(encoder, &allocator, &allocator);
  // A final report at the block's end makes `coded` count all `size` bytes, even when the SDK's
  // last progress report came earlier.
  BlockProgress::Report(&progress, before + size, 0);
  if (result != SZ_OK || out.size() - start - kLzmaBlockHeaderSize > UINT32_MAX) {
    // The partial block is cut away, leaving `out` as long as it was before the call.
    out.resize(start);
    return false;
  }
  // InstalledSize goes in the block's first four bytes and StoredSize in the next four, both
  // little-endian.
  StoreLittleEndian(out.data() + start, static_cast<uint32_t>(size));
  StoreLittleEndian(out.data() + start + 4,
                    static_cast<uint32_t>(out.size() - start - kLzmaBlockHeaderSize));
  return true;
}

std::optional<EncodedPayload> EncodeLzmaPayload(File& input, int64_t size) {
  // A negative size is refused here; the memory overload takes its size from the view.
  if (size < 0) return std::nullopt;
  FileSource source(input, size);
  return Encode(source, size, kMaxLzmaDictionary);
}

std::optional<EncodedPayload> EncodeLzmaPayload(std::string_view bytes, uint32_t dictionary) {
  MemorySource source(bytes);
  return Encode(source, static_cast<int64_t>(bytes.size()), dictionary);
}

}  // namespace scrsetup
