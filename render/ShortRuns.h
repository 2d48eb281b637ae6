// Fills and copies of the pixel runs the pictures are made of (a few bytes
// to a row): a call to the C library's memset or memcpy, or the string
// instructions the compiler turns one of a constant size into, cost more
// than the run itself. Runs of up to 16 bytes are written with two
// overlapping word stores, longer ones 16 bytes at a time, the last 16
// ending at the run's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace selv {

// A run of sizeof(Word) to 2 * sizeof(Word) bytes set with two overlapping
// word stores.
template <typename Word>
inline void FillTwoWords(uint8_t* p, size_t n, Word word) {
  std::memcpy(p, &word, sizeof(Word));
  std::memcpy(p + n - sizeof(Word), &word, sizeof(Word));
}

// n bytes at p set to v; nothing when n is 0. The 16 bytes of a long run
// are a local array filled with v, which the compiler makes in a register;
// a pair of 64-bit products would be made in halves by a 32-bit build and
// read back whole through memory, a stall on every run.
inline void FillRun(uint8_t* p, size_t n, uint8_t v) {
  const uint64_t word = 0x0101010101010101ull * v;
  if (n >= 16) {
    uint8_t sixteen[16];
    std::memset(sixteen, v, sizeof(sixteen));
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(p + i, sixteen, 16);
    std::memcpy(p + n - 16, sixteen, 16);
  } else if (n >= 8) {
    FillTwoWords<uint64_t>(p, n, word);
  } else if (n >= 4) {
    FillTwoWords<uint32_t>(p, n, static_cast<uint32_t>(word));
  } else if (n > 0) {
    p[0] = v;
    p[n / 2] = v;
    p[n - 1] = v;
  }
}

// Calls body(fill) once, where fill(p, v) sets the n bytes at p to v with
// the stores a run of n bytes takes, chosen here once for all the runs the
// body fills (the rows of a bar).
template <typename Body>
inline void WithRunFill(size_t n, Body&& body) {
  if (n >= 8 && n < 16) {
    body([n](uint8_t* p, uint8_t v) { FillTwoWords<uint64_t>(p, n, 0x0101010101010101ull * v); });
  } else if (n >= 4 && n < 8) {
    body([n](uint8_t* p, uint8_t v) { FillTwoWords<uint32_t>(p, n, 0x01010101u * v); });
  } else {
    body([n](uint8_t* p, uint8_t v) { FillRun(p, n, v); });
  }
}

// `rows` runs of n bytes set to v, `stride` bytes apart (a block of a
// picture).
inline void FillRuns(uint8_t* p, size_t n, size_t rows, size_t stride, uint8_t v) {
  WithRunFill(n, [&](auto fill) {
    for (size_t r = 0; r < rows; ++r, p += stride) fill(p, v);
  });
}

// A run of sizeof(Word) to 2 * sizeof(Word) bytes copied with two
// overlapping words (both read before either is written).
template <typename Word>
inline void CopyTwoWords(uint8_t* __restrict to, const uint8_t* __restrict from, size_t n) {
  Word a, b;
  std::memcpy(&a, from, sizeof(Word));
  std::memcpy(&b, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &a, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &b, sizeof(Word));
}

// n bytes from `from` to `to`, which do not overlap.
inline void CopyRun(uint8_t* __restrict to, const uint8_t* __restrict from, size_t n) {
  if (n >= 16) {
    for (size_t i = 0; i + 16 < n; i += 16) {
      uint8_t chunk[16];
      std::memcpy(chunk, from + i, 16);
      std::memcpy(to + i, chunk, 16);
    }
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    CopyTwoWords<uint64_t>(to, from, n);
  } else if (n >= 4) {
    CopyTwoWords<uint32_t>(to, from, n);
  } else if (n > 0) {
    const uint8_t a = from[0], b = from[n / 2], c = from[n - 1];
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = c;
  }
}

// Calls body(put), where put(p) stores the sizeof(Word) to 2 * sizeof(Word)
// bytes at `from` to p as two overlapping words read once.
template <typename Word, typename Body>
inline void WithTwoWordsOf(const uint8_t* from, size_t n, Body&& body) {
  Word a, b;
  std::memcpy(&a, from, sizeof(Word));
  std::memcpy(&b, from + n - sizeof(Word), sizeof(Word));
  body([=](uint8_t* p) {
    std::memcpy(p, &a, sizeof(Word));
    std::memcpy(p + n - sizeof(Word), &b, sizeof(Word));
  });
}

// Calls body(put) once, where put(p) copies the n bytes at `from` to p: a
// run that many rows repeat (a column pattern) is read once, and the stores
// for its width are chosen once.
template <typename Body>
inline void WithRunOf(const uint8_t* from, size_t n, Body&& body) {
  if (n >= 8 && n < 16) {
    WithTwoWordsOf<uint64_t>(from, n, body);
  } else if (n >= 4 && n < 8) {
    WithTwoWordsOf<uint32_t>(from, n, body);
  } else {
    body([=](uint8_t* p) { CopyRun(p, from, n); });
  }
}

// `rows` runs of n bytes from `from` to `to`, which do not overlap, both
// `stride` bytes apart (a block of one picture into another): the loads and
// stores a run of a bar's width takes are chosen once for the whole block.
inline void CopyRuns(uint8_t* __restrict to, const uint8_t* __restrict from, size_t n, size_t rows,
                     size_t stride) {
  if (n >= 8 && n < 16) {
    for (size_t r = 0; r < rows; ++r, to += stride, from += stride) CopyTwoWords<uint64_t>(to, from, n);
  } else if (n >= 4 && n < 8) {
    for (size_t r = 0; r < rows; ++r, to += stride, from += stride) CopyTwoWords<uint32_t>(to, from, n);
  } else {
    for (size_t r = 0; r < rows; ++r, to += stride, from += stride) CopyRun(to, from, n);
  }
}

}  // namespace selv
