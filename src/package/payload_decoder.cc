#include "package/payload_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "package/crc32.h"
#include "package/little_endian.h"
#include "package/lzma_sdk.h"

namespace scrsetup {
namespace {

// The smallest window the SDK works with.
constexpr uint64_t kMinWindow = 1u << 12;

}  // namespace

struct PayloadDecoder::Lzma {
  Lzma() { LzmaDec_Construct(&state); }
  ~Lzma() {
    LzmaDec_FreeProbs(&state, &allocator);
    std::free(window);
  }
  Lzma(const Lzma&) = delete;
  Lzma& operator=(const Lzma&) = delete;

  ISzAlloc allocator = MallocAllocator();
  CLzmaDec state;
  Byte* window = nullptr;  // the state's dictionary, owned here
  bool ended = false;      // the end marker was read
};

PayloadDecoder::PayloadDecoder(const PayloadCoding& coding) : coding_(coding) {}

PayloadDecoder::~PayloadDecoder() = default;

DecodeStatus PayloadDecoder::Fail(DecodeStatus status) {
  failed_ = true;
  return status;
}

DecodeStatus PayloadDecoder::Feed(const char* stored, size_t count, InstalledBytesSink& sink) {
  if (failed_) return DecodeStatus::kDamaged;
  if (coding_.method == PayloadMethod::kStored) {
    if (count > 0 && !sink.Put(stored, count)) return Fail(DecodeStatus::kStopped);
    installed_ += count;
    return DecodeStatus::kOk;
  }
  const auto* input = reinterpret_cast<const unsigned char*>(stored);
  while (header_bytes_ < kLzmaHeaderSize && count > 0) {
    header_[header_bytes_++] = *input++;
    --count;
    if (header_bytes_ == kLzmaHeaderSize) {
      const DecodeStatus started = Start();
      if (started != DecodeStatus::kOk) return Fail(started);
    }
  }
  if (coding_.method == PayloadMethod::kLzma) {
    return count == 0 ? DecodeStatus::kOk : Decode(input, count, false, sink);
  }
  while (count > 0) {
    if (stored_left_ == 0) {
      const DecodeStatus taken = TakeBlockHeader(input, count);
      if (taken != DecodeStatus::kOk) return Fail(taken);
      continue;
    }
    size_t part = static_cast<size_t>(std::min<uint64_t>(count, stored_left_));
    const size_t given = part;
    const DecodeStatus decoded = Decode(input, part, false, sink);
    if (decoded != DecodeStatus::kOk) return decoded;
    count -= given;
    stored_left_ -= given;
    if (stored_left_ == 0) {
      const DecodeStatus ended = EndBlock(sink);
      if (ended != DecodeStatus::kOk) return ended;
    }
  }
  return DecodeStatus::kOk;
}

DecodeStatus PayloadDecoder::TakeBlockHeader(const unsigned char*& input, size_t& count) {
  while (block_header_bytes_ < kLzmaBlockHeaderSize && count > 0) {
    block_header_[block_header_bytes_++] = *input++;
    --count;
  }
  if (block_header_bytes_ < kLzmaBlockHeaderSize) return DecodeStatus::kOk;
  block_header_bytes_ = 0;
  const uint32_t installed = LoadLittleEndian<uint32_t>(block_header_);
  const uint32_t stored = LoadLittleEndian<uint32_t>(block_header_ + 4);
  if (installed == 0 || installed > coding_.installed_size - installed_ || stored == 0) {
    return DecodeStatus::kDamaged;
  }
  // The first block starts the stream; each later one starts the coder
  // afresh and keeps the window.
  if (in_block_) LzmaDec_InitDicAndState(&lzma_->state, False, True);
  in_block_ = true;
  lzma_->ended = false;
  block_end_ = installed_ + installed;
  stored_left_ = stored;
  return DecodeStatus::kOk;
}

// After a block's last coded byte: the block must have decoded to its
// InstalledSize and its stream end there.
DecodeStatus PayloadDecoder::EndBlock(InstalledBytesSink& sink) {
  if (installed_ != block_end_) return Fail(DecodeStatus::kDamaged);
  if (lzma_->ended) return DecodeStatus::kOk;
  const unsigned char nothing = 0;
  const unsigned char* none = &nothing;
  size_t count = 0;
  return Decode(none, count, true, sink);
}

DecodeStatus PayloadDecoder::Start() {
  CLzmaProps props;
  if (LzmaProps_Decode(&props, header_, kLzmaHeaderSize) != SZ_OK ||
      props.lc + props.lp > kMaxLzmaLiteralBits) {
    return DecodeStatus::kDamaged;
  }
  // No match reaches further back than the bytes installed so far, so a
  // window of the installed size serves any dictionary.
  const uint64_t window =
      std::max(std::min<uint64_t>(props.dicSize, coding_.installed_size), kMinWindow);
  if (window > kMaxLzmaDictionary) return DecodeStatus::kDamaged;
  lzma_ = std::make_unique<Lzma>();
  CLzmaDec& state = lzma_->state;
  if (LzmaDec_AllocateProbs(&state, header_, kLzmaHeaderSize, &lzma_->allocator) != SZ_OK) {
    return DecodeStatus::kNoMemory;
  }
  lzma_->window = static_cast<Byte*>(std::malloc(static_cast<size_t>(window)));
  if (!lzma_->window) return DecodeStatus::kNoMemory;
  state.dic = lzma_->window;
  state.dicBufSize = static_cast<SizeT>(window);
  // The SDK checks every match's distance against this, so none reaches
  // outside the window.
  state.prop.dicSize = static_cast<UInt32>(window);
  LzmaDec_Init(&state);
  block_end_ = coding_.installed_size;
  return DecodeStatus::kOk;
}

DecodeStatus PayloadDecoder::Decode(const unsigned char*& input, size_t& count, bool finish,
                                    InstalledBytesSink& sink) {
  CLzmaDec& state = lzma_->state;
  for (;;) {
    // Decoding stops at the stream's end; past it only the end marker may
    // come.
    const uint64_t left = block_end_ - installed_;
    const SizeT start = state.dicPos;
    const SizeT limit =
        start + static_cast<SizeT>(std::min<uint64_t>(left, state.dicBufSize - start));
    SizeT taken = count;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDec_DecodeToDic(&state, limit, input, &taken,
                                            left == 0 ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
    input += taken;
    count -= taken;
    const SizeT made = state.dicPos - start;
    if (made > 0) {
      const char* bytes = reinterpret_cast<const char*>(lzma_->window + start);
      if (!sink.Put(bytes, made)) return Fail(DecodeStatus::kStopped);
      crc_ = Crc32(crc_, bytes, made);
      installed_ += made;
    }
    if (result != SZ_OK) return Fail(DecodeStatus::kDamaged);
    if (state.dicPos == state.dicBufSize) state.dicPos = 0;
    if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
      lzma_->ended = true;
      // A marker before InstalledSize, or bytes after it: not this payload.
      const bool whole = installed_ == block_end_ && count == 0;
      return whole ? DecodeStatus::kOk : Fail(DecodeStatus::kDamaged);
    }
    if (finish) {
      // No input is left: the stream ends here, with or without its marker,
      // and no partial symbol waits in the SDK's buffer.
      const bool ended = status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK && state.tempBufSize == 0;
      return ended ? DecodeStatus::kOk : Fail(DecodeStatus::kDamaged);
    }
    if (status == LZMA_STATUS_NEEDS_MORE_INPUT || count == 0) return DecodeStatus::kOk;
    // Input left that decodes to nothing: bytes after the stream's end.
    if (taken == 0 && made == 0) return Fail(DecodeStatus::kDamaged);
  }
}

DecodeStatus PayloadDecoder::Finish(InstalledBytesSink& sink) {
  if (failed_) return DecodeStatus::kDamaged;
  if (coding_.method == PayloadMethod::kStored) return DecodeStatus::kOk;
  if (!lzma_ || installed_ != coding_.installed_size) return Fail(DecodeStatus::kDamaged);
  if (coding_.method == PayloadMethod::kLzmaBlocks) {
    // Every block whole: none cut in its header or coded bytes.
    if (stored_left_ != 0 || block_header_bytes_ != 0) return Fail(DecodeStatus::kDamaged);
  } else if (!lzma_->ended) {
    // No input, but a real address: the SDK does arithmetic on it.
    const unsigned char nothing = 0;
    const unsigned char* none = &nothing;
    size_t count = 0;
    const DecodeStatus ended = Decode(none, count, true, sink);
    if (ended != DecodeStatus::kOk) return ended;
  }
  return crc_ == coding_.installed_crc ? DecodeStatus::kOk : Fail(DecodeStatus::kDamaged);
}

}  // namespace scrsetup
