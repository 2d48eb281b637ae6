// The compressed pixels of one GIF image of 8-bit palette indexes: the
// minimum code size (8), the variable-length LZW codes packed from the
// lowest bit up in sub-blocks of at most 255 bytes, and the empty block that
// ends them. The string table starts with a clear code and is cleared again
// (with a clear code) when its next code would be 4095; a code grows by a
// bit right after the code is written that makes the next code need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace selv::media {

class GifCodeStream {
 public:
  GifCodeStream();

  // Starts an image's data at the end of out, which must outlive the image.
  void Start(std::vector<uint8_t>& out);
  // The image's next pixels, left to right and top to bottom.
  void Add(std::span<const uint8_t> pixels);
  // The last code, the end code and the end of the blocks.
  void Finish();

 private:
  void Put(uint32_t code);
  void PutByte(uint8_t byte);
  void ClearTable();

  std::vector<uint8_t>* out_ = nullptr;
  // The string being matched: the code of the pixels taken since the last
  // code written, or kNone before the first pixel.
  uint32_t current_ = 0;
  uint32_t nextCode_ = 0;
  uint32_t codeBits_ = 0;
  uint32_t codeLimit_ = 0;  // 1 << codeBits_
  // Bits not yet whole bytes, lowest first.
  uint64_t bits_ = 0;
  uint32_t bitCount_ = 0;
  // Where the open sub-block's length byte is, and its bytes so far.
  size_t blockStart_ = 0;
  size_t blockBytes_ = 0;
  // The strings known: (prefix code << 8 | pixel) << 12 | code, open
  // addressing; a free place holds all ones.
  std::vector<uint32_t> table_;
  // Per code the string last found or made from it with one pixel more:
  // pixel << 12 | code, or all ones.
  std::vector<uint32_t> lastChild_;
};

}  // namespace selv::media
