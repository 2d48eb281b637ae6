// The core's text is UTF-8. These read it one character at a time, never
// past the end of the text, whatever its bytes: a byte that does not begin a
// well-formed sequence (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a code above U+10FFFF) is a character of its
// own, one byte long, so every text splits into characters and a count of
// characters means the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace selv {

struct Utf8Char {
  // The code point, or for a byte that is not UTF-8 the byte's value.
  uint32_t code = 0;
  // Bytes the character takes: 1 to 4.
  uint8_t length = 0;
  // False for a lone byte that is not well-formed UTF-8.
  bool valid = false;
};

// The character that begins at text[at]; at < text.size().
constexpr Utf8Char DecodeUtf8(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  const size_t left = text.size() - at;
  const auto continuation = [&](size_t i) { return (byte(at + i) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (left >= 2 && continuation(1)) return {(uint32_t{lead} & 0x1F) << 6 | (byte(at + 1) & 0x3F), 2, true};
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (left >= 3 && continuation(1) && continuation(2)) {
      const uint32_t code =
          (uint32_t{lead} & 0x0F) << 12 | uint32_t{byte(at + 1) & 0x3Fu} << 6 | (byte(at + 2) & 0x3F);
      if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) return {code, 3, true};
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (left >= 4 && continuation(1) && continuation(2) && continuation(3)) {
      const uint32_t code = (uint32_t{lead} & 0x07) << 18 | uint32_t{byte(at + 1) & 0x3Fu} << 12 |
                            uint32_t{byte(at + 2) & 0x3Fu} << 6 | (byte(at + 3) & 0x3F);
      if (code >= 0x10000 && code <= 0x10FFFF) return {code, 4, true};
    }
  }
  return {lead, 1, false};
}

// The number of characters of the text.
constexpr size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += DecodeUtf8(text, at).length) ++count;
  return count;
}

// The byte offset of character `index` (the text's size when it has no
// more characters than that).
constexpr size_t Utf8Offset(std::string_view text, size_t index) {
  size_t at = 0;
  for (; at < text.size() && index > 0; --index) at += DecodeUtf8(text, at).length;
  return at;
}

// The longest start of the text of at most maxBytes bytes that ends on a
// character's end.
constexpr std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t next = at + DecodeUtf8(text, at).length;
    if (next > maxBytes) break;
    at = next;
  }
  return text.substr(0, at);
}

// The text into buffer, cut to at most capacity - 1 bytes that end on a
// character's end, and zero-terminated (nothing is written when capacity is
// 0); returns the bytes copied. The port's rule for a window's caption.
inline size_t CopyUtf8Cut(std::string_view text, char* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  const size_t n = Utf8Prefix(text, capacity - 1).copy(buffer, capacity - 1);
  buffer[n] = '\0';
  return n;
}

// Windows-1252 bytes 0x80..0x9F as Unicode; the five unassigned bytes keep
// their own value, as the system's conversion does.
inline constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character a text output draws: the code point, or for a byte that is
// not UTF-8 the byte read as Windows-1252, so that an 8-bit text in that
// encoding still shows its letters.
constexpr uint32_t DrawnCodePoint(const Utf8Char& c) {
  if (c.valid) return c.code;
  return c.code >= 0x80 && c.code < 0xA0 ? kWindows1252High[c.code - 0x80] : c.code;
}

// The code point (at most U+10FFFF, no surrogate) as UTF-8 into bytes;
// returns how many of them it takes, 1 to 4.
constexpr size_t EncodeUtf8(uint32_t code, char (&bytes)[4]) {
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  bytes[0] = static_cast<char>(0xF0 | (code >> 18));
  bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// Appends the code point (at most U+10FFFF, no surrogate) as UTF-8.
inline void AppendUtf8(std::string& out, uint32_t code) {
  char bytes[4] = {};
  out.append(bytes, EncodeUtf8(code, bytes));
}

}  // namespace selv
