// Whole-picture copies: the same bytes whichever way they are copied, for
// targets at every kind of distance from their source.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/BlockCopy.h"
#include "render/FrameBuffers.h"

namespace selv {
namespace {

constexpr size_t kGuard = 64;

// copy(target, source, n) writes the source's n bytes (a pattern set here)
// to the target and nothing around it; the arena holds both, with room for
// the guard bytes either side of the target.
void ExpectCopied(void (*copy)(void*, const void*, size_t), std::vector<uint8_t>& arena, uint8_t* target,
                  uint8_t* source, size_t n) {
  SCOPED_TRACE(testing::Message() << "target at " << (target - arena.data()) << ", " << n << " bytes");
  for (size_t i = 0; i < arena.size(); ++i) arena[i] = static_cast<uint8_t>(i * 7 + 3);
  for (size_t i = 0; i < n; ++i) source[i] = static_cast<uint8_t>(i * 13 + n);
  const std::vector<uint8_t> before(arena);
  copy(target, source, n);
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(target[i], static_cast<uint8_t>(i * 13 + n)) << "byte " << i;
  const size_t at = static_cast<size_t>(target - arena.data());
  for (size_t i = at - kGuard; i < at; ++i) ASSERT_EQ(arena[i], before[i]) << "before the target";
  for (size_t i = at + n; i < at + n + kGuard; ++i) ASSERT_EQ(arena[i], before[i]) << "past the target";
}

TEST(BlockCopy, CopiesExactlyItsBytesAtAnyDistanceFromTheSource) {
  // Source and target in one arena, the target at a chosen page offset past
  // the source: inside the window that takes the 16-byte moves (1 to 63) and
  // around it. Sizes below one move, between moves and the frame's own.
  constexpr size_t kFar = 3 * 4096;
  struct Case {
    size_t distance;
    bool movesBy16;
  };
  const Case cases[] = {{0, false}, {1, true},   {8, true},     {16, true},   {31, true},
                        {63, true}, {64, false}, {1104, false}, {4095, false}};
  const size_t sizes[] = {1, 15, 16, 17, 100, static_cast<size_t>(kFrameBytes)};
  std::vector<uint8_t> arena(kFar + kFrameBytes * 2 + 8192);
  uint8_t* const source = arena.data() + 32;
  for (const Case& c : cases) {
    uint8_t* const target = source + kFrameBytes + kFar - (kFrameBytes + kFar) % 4096 + c.distance;
    ASSERT_EQ(NearPageAlias(target, source), c.movesBy16) << "distance " << c.distance;
    for (const size_t n : sizes) {
      for (size_t i = 0; i < arena.size(); ++i) arena[i] = static_cast<uint8_t>(i * 7 + 3);
      for (size_t i = 0; i < n; ++i) source[i] = static_cast<uint8_t>(i * 13 + n);
      ExpectCopied(CopyBlock, arena, target, source, n);
    }
  }
}

// The copy that streams its stores: every alignment of the target (its
// first and last bytes take plain stores), every size.
TEST(BlockCopy, StreamedCopyWritesExactlyItsBytesAtAnyAlignment) {
  std::vector<uint8_t> arena(2 * kFrameBytes + 4096);
  const size_t sizes[] = {0, 1, 15, 16, 17, 31, 100, static_cast<size_t>(kFrameBytes)};
  uint8_t* const source = arena.data() + 5;
  for (size_t offset = 0; offset < 16; ++offset) {
    uint8_t* const target = arena.data() + kFrameBytes + 1024 + offset;
    for (const size_t n : sizes) ExpectCopied(StreamBlock, arena, target, source, n);
  }
}

}  // namespace
}  // namespace selv
