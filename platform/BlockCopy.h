// A copy of a whole picture (tens of kilobytes) between two buffers that do
// not overlap, at the speed of the C library's memcpy whatever the buffers'
// addresses.
//
// glibc copies blocks of a few kilobytes and more with `rep movsb`. On an
// AMD EPYC that instruction ran about twenty times slower when the target
// lay 1 to 31 bytes past the source modulo 4096: 15 µs instead of 0.7 µs
// for a frame. Two heap buffers fall so by chance (a frame
// drawn in the window's picture and the background kept in the plug-in's
// state did, and tripled the cost of every frame). At such a distance the
// copy goes through 16-byte moves instead, which have no such case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace selv {

// Whether memcpy from `from` to `to` may take the slow case above. The
// window is kept a little wider than measured.
inline bool NearPageAlias(const void* to, const void* from) {
  const uintptr_t distance = (reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from)) & 4095u;
  return distance != 0 && distance < 64;
}

inline void CopyBlock(void* __restrict to, const void* __restrict from, size_t n) {
#if defined(__SSE2__)
  if (n >= 16 && NearPageAlias(to, from)) {
    auto* const target = static_cast<uint8_t*>(to);
    const auto* const source = static_cast<const uint8_t*>(from);
    for (size_t i = 0; i + 16 <= n; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      // Passed through a register the optimiser cannot see into: otherwise it
      // recognises the loop as a copy and calls memcpy for it after all.
      asm("" : "+x"(v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), v);
    }
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + n - 16), last);
    return;
  }
#endif
  std::memcpy(to, from, n);
}

// A copy of a picture into a buffer that another thread reads next (a frame
// handed to an encoding thread): the stores go past this core's caches, so
// the copy neither fetches the target's lines first (the other core holds
// them from its last read) nor leaves them here for that core to take back.
// Three to four times faster than memcpy for such a target; the stores are
// complete before the call returns.
inline void StreamBlock(void* __restrict to, const void* __restrict from, size_t n) {
#if defined(__SSE2__)
  auto* const target = static_cast<uint8_t*>(to);
  const auto* const source = static_cast<const uint8_t*>(from);
  // Streamed stores need 16-byte aligned targets: the bytes up to the first
  // such place, and the last few, are copied as usual.
  size_t head = (16 - (reinterpret_cast<uintptr_t>(target) & 15u)) & 15u;
  if (head > n) head = n;
  std::memcpy(target, source, head);
  size_t i = head;
  for (; i + 16 <= n; i += 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(target + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
  }
  std::memcpy(target + i, source + i, n - i);
  _mm_sfence();
#else
  CopyBlock(to, from, n);
#endif
}

}  // namespace selv
