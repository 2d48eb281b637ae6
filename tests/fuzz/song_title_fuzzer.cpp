// Arbitrary captions of the player's window into the song title cut. The
// caption is UTF-8, and any byte that is not is a character of one byte. The
// title is a piece of the caption's first 255 characters, made of whole
// characters, and never longer than them; nothing past those characters
// counts; the capitals mode is the plain title with a..z raised; the same
// caption gives the same title. The banner's glyph rows of any title are six
// rows of equal length, lit or dark.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Utf8.h"
#include "render/BannerGlyphs.h"
#include "render/SongTitle.h"

namespace {

using selv::kMaxCaptionBytes;
using selv::kMaxCaptionChars;
using selv::SongTitleFromCaption;
using selv::TitleBuffer;
using selv::Utf8Length;
using selv::Utf8Offset;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The title of the caption, checked against the buffer it lives in.
std::string TitleOf(std::string_view caption, bool capsOnly) {
  TitleBuffer buffer;
  std::memset(buffer, 0x5A, sizeof(buffer));
  const std::string_view title = SongTitleFromCaption(caption, capsOnly, buffer);
  Check(title.size() <= kMaxCaptionBytes);
  Check(Utf8Length(title) <= kMaxCaptionChars);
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
  const std::string_view looked = caption.substr(0, Utf8Offset(caption, kMaxCaptionChars));

  const std::string plain = TitleOf(caption, false);
  const std::string caps = TitleOf(caption, true);

  Check(plain.size() <= looked.size());
  Check(Utf8Length(plain) <= Utf8Length(looked));
  // The title is whole characters of the caption: the characters of the
  // caption's piece from where it starts are the title's.
  bool piece = plain.empty();
  for (size_t at = 0; !piece && at < looked.size(); at += selv::DecodeUtf8(looked, at).length) {
    const std::string_view from = looked.substr(at);
    piece = from.substr(0, plain.size()) == plain && Utf8Offset(from, Utf8Length(plain)) == plain.size();
  }
  Check(piece);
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

  std::string rows[selv::kGlyphRows];
  selv::AppendGlyphRows(rows, caption, size % 2 == 1);
  for (const std::string& row : rows) {
    Check(row.size() == rows[0].size());
    Check(row.find_first_not_of(" 1") == std::string::npos);
  }
  return 0;
}
