// Arbitrary captions of the player's window into the song title cut. The
// title is a piece of the caption's first 255 characters and never longer
// than them; nothing past those characters counts; the capitals mode is the
// plain title with a..z raised; the same caption gives the same title.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "render/SongTitle.h"

namespace {

using selv::kMaxCaptionChars;
using selv::SongTitleFromCaption;
using selv::TitleBuffer;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The title of the caption, checked against the buffer it lives in.
std::string TitleOf(std::string_view caption, bool capsOnly) {
  TitleBuffer buffer;
  std::memset(buffer, 0x5A, sizeof(buffer));
  const std::string_view title = SongTitleFromCaption(caption, capsOnly, buffer);
  Check(title.size() <= kMaxCaptionChars);
  if (!title.empty()) {
    Check(title.data() == buffer);
    Check(buffer[title.size()] == '\0');
  }
  return std::string(title);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the caption's size, so that a read past its end is
  // caught by the address checks.
  std::unique_ptr<char[]> copy(new char[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  const std::string_view caption(copy.get(), size);
  const std::string_view looked = caption.substr(0, kMaxCaptionChars);

  const std::string plain = TitleOf(caption, false);
  const std::string caps = TitleOf(caption, true);

  Check(plain.size() <= looked.size());
  Check(plain.empty() || looked.find(plain) != std::string_view::npos);
  Check(caps.size() == plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    Check(caps[i] == (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c));
  }
  // The player's own name stands for "nothing loaded".
  if (looked.substr(0, 6) == "Winamp") Check(plain.empty());

  // Only the first 255 characters count, and the cut is deterministic.
  Check(TitleOf(looked, false) == plain);
  Check(TitleOf(caption, false) == plain);
  Check(TitleOf(caption, true) == caps);
  return 0;
}
