/* The LZMA SDK's encoder (LzmaEnc.c, Debian's lzma-dev, public domain)
   with one addition that its interface lacks: coding bytes in memory after
   `before` bytes that the decoder already holds in its window. The match
   finder walks those bytes without coding them, so the coded bytes refer
   back into them; the coder's probabilities and state start afresh, as
   LzmaDec_InitDicAndState(decoder, False, True) starts the decoder's.

   Built in place of LzmaEnc.c, whose internals it needs. */
#include "LzmaEnc.c"

/* How deep the match finder searches while it walks the bytes before. */
#define kPrimingCutValue 12

SRes LzmaEnc_EncodeAfter(CLzmaEncHandle pp, ISeqOutStream *outStream, const Byte *data,
    SizeT before, SizeT size, ICompressProgress *progress, ISzAlloc *alloc, ISzAlloc *allocBig)
{
  CLzmaEnc *p = (CLzmaEnc *)pp;
  SRes res;
  if (before > ((UInt32)1 << 30) || size > ((UInt32)1 << 30))
    return SZ_ERROR_PARAM;
  LzmaEnc_SetInputBuf(p, data, before + size);
  p->rc.outStream = outStream;
  p->writeEndMark = False;
  res = LzmaEnc_AllocAndInit(p, 0, alloc, allocBig);
  if (res != SZ_OK)
    return res;
  p->matchFinder.Init(p->matchFinderObj);
  p->needInit = 0;
  if (before != 0)
  {
    /* The bytes before are walked with a short search: what coding gains
       from a full one there is small, and it would cost as much as coding
       them. */
    UInt32 cutValue = p->matchFinderBase.cutValue;
    p->matchFinderBase.cutValue = kPrimingCutValue;
    p->matchFinder.Skip(p->matchFinderObj, (UInt32)before);
    p->matchFinderBase.cutValue = cutValue;
    /* The first byte is coded as any other: its context is the byte
       before it, and its position within the whole stream. */
    p->nowPos64 = before;
  }
  return LzmaEnc_Encode2(p, progress);
}
