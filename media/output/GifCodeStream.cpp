#include "media/output/GifCodeStream.h"

#include <algorithm>

namespace selv::media {
namespace {

constexpr uint32_t kPixelBits = 8;
constexpr uint32_t kClearCode = 1u << kPixelBits;
constexpr uint32_t kEndCode = kClearCode + 1;
constexpr uint32_t kFirstFreeCode = kEndCode + 1;
// The table is cleared instead of taking this code.
constexpr uint32_t kTableFull = 4095;
constexpr uint32_t kNone = 0xFFFFFFFF;

// Places in the table: at most kTableFull - kFirstFreeCode strings fill it
// less than half, so a search rarely looks at more than one or two places.
constexpr uint32_t kTableBits = 13;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kCodeMask = 0xFFF;

uint32_t PlaceOf(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kTableBits); }

}  // namespace

GifCodeStream::GifCodeStream() : table_(size_t{1} << kTableBits, kFree), lastChild_(kTableFull + 1, kFree) {}

void GifCodeStream::Start(std::vector<uint8_t>& out) {
  out_ = &out;
  out.push_back(static_cast<uint8_t>(kPixelBits));
  blockStart_ = out.size();
  out.push_back(0);
  blockBytes_ = 0;
  bits_ = 0;
  bitCount_ = 0;
  current_ = kNone;
  ClearTable();
  Put(kClearCode);
}

void GifCodeStream::ClearTable() {
  std::fill(table_.begin(), table_.end(), kFree);
  std::fill(lastChild_.begin(), lastChild_.end(), kFree);
  nextCode_ = kFirstFreeCode;
  codeBits_ = kPixelBits + 1;
  codeLimit_ = 1u << codeBits_;
}

void GifCodeStream::Add(std::span<const uint8_t> pixels) {
  size_t i = 0;
  if (current_ == kNone) {
    if (pixels.empty()) return;
    current_ = pixels[i++];
  }
  uint32_t current = current_;
  uint32_t* const table = table_.data();
  uint32_t* const lastChild = lastChild_.data();
  constexpr uint32_t kMask = (1u << kTableBits) - 1;
  for (; i < pixels.size(); ++i) {
    const uint32_t pixel = pixels[i];
    // Most strings go on with the pixel they went on with last time.
    const uint32_t last = lastChild[current];
    if (last >> 12 == pixel) {
      current = last & kCodeMask;
      continue;
    }
    const uint32_t key = current << 8 | pixel;
    uint32_t place = PlaceOf(key);
    uint32_t entry = table[place];
    while (entry != kFree && entry >> 12 != key) {
      place = (place + 1) & kMask;
      entry = table[place];
    }
    if (entry != kFree) {
      lastChild[current] = pixel << 12 | (entry & kCodeMask);
      current = entry & kCodeMask;
      continue;
    }
    Put(current);
    const uint32_t prefix = current;
    current = pixel;
    if (nextCode_ >= kTableFull) {
      Put(kClearCode);
      ClearTable();
    } else {
      lastChild[prefix] = pixel << 12 | nextCode_;
      table[place] = key << 12 | nextCode_++;
    }
  }
  current_ = current;
}

void GifCodeStream::Finish() {
  if (current_ != kNone) Put(current_);
  Put(kEndCode);
  while (bitCount_ > 0) {
    PutByte(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bitCount_ = bitCount_ > 8 ? bitCount_ - 8 : 0;
  }
  // The clear code at the start made a byte: the last block is never empty.
  std::vector<uint8_t>& out = *out_;
  out[blockStart_] = static_cast<uint8_t>(blockBytes_);
  out.push_back(0);
  out_ = nullptr;
}

void GifCodeStream::Put(uint32_t code) {
  bits_ |= uint64_t{code} << bitCount_;
  bitCount_ += codeBits_;
  while (bitCount_ >= 8) {
    PutByte(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  // The next code needs a bit more: the codes written from here on have it.
  if (nextCode_ >= codeLimit_ && code <= kTableFull) codeLimit_ = 1u << ++codeBits_;
}

void GifCodeStream::PutByte(uint8_t byte) {
  std::vector<uint8_t>& out = *out_;
  if (blockBytes_ == 255) {
    out[blockStart_] = 255;
    blockStart_ = out.size();
    out.push_back(0);
    blockBytes_ = 0;
  }
  out.push_back(byte);
  ++blockBytes_;
}

}  // namespace selv::media
