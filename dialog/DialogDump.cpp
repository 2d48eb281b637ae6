/*
 * Turns the dialog's state and a picture into bytes for a dump. SnapshotOf copies the live
 * controls into a plain record, and DialogJson formats that record without looking at the dialog,
 * so a record filled elsewhere gives text in the same form. IndexedPngBytes is a separate path: it
 * builds the chunks of a PNG, with the pixel rows wrapped by StoredZlib and each chunk closed by a
 * checksum. Nothing is compressed, so the output does not depend on a compression library or its
 * settings.
 */
#include "dialog/DialogDump.h"

#include <array>
#include <cstdio>

#include "dialog/ConfigDialog.h"

namespace selv {

namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast keeps bytes from 0x80 up out of this branch where char is signed; they are
        // copied unchanged, so the output is UTF-8 only if the input is.
        if (static_cast<unsigned char>(c) < 0x20) {
          // Room for six characters and the terminating null.
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\u%04x",
                        static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

template <typename T, typename F>
std::string JsonArray(const std::vector<T>& values, F format) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    // The separator goes before each value but the first, so an empty vector gives "[]".
    if (i > 0) out += ", ";
    out += format(values[i]);
  }
  return out + "]";
}

// --- PNG with stored (uncompressed) deflate blocks ---------------------------

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Built once, on the first call: entry n is the effect of shifting byte n through the CRC-32
  // polynomial, lowest bit first.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverting on entry and again on return lets a caller pass one call's result as crc to continue
  // over the next piece of data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Highest byte first, the order PNG and the zlib checksum use: 0x01020304 is written as 01 02 03
// 04.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts after the four
  // length bytes.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  // The two-byte zlib header: deflate with a 32K window. Read as one big-endian number it must be
  // a multiple of 31, so neither byte can be changed alone.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, because even empty data needs one final block.
  do {
    // A stored block's length has 16 bits. 70000 bytes become one block of 65535 and a last one of
    // 4465.
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    // Bit 0 marks the last block and the zero type bits mean stored. Stored blocks end on a byte
    // boundary, so the header can take a whole byte.
    z.push_back(last ? 1 : 0);
    // The length and then its complement, both low byte first, unlike the big-endian numbers
    // elsewhere in the PNG.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
             raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes. Reducing both sums at each step keeps them below 65521, so
  // b fits the upper 16 bits.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  return z;
}

}  // namespace

std::string HexColour(Rgb c) {
  // Exactly "#", six digits and the null: red 255, green 128, blue 0 gives "#ff8000".
  char text[8];
  std::snprintf(text, sizeof(text), "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

DialogSnapshot SnapshotOf(const ConfigDialog& dialog) {
  DialogSnapshot snapshot;
  snapshot.showing = dialog.IsShowing();
  snapshot.shellRequests = dialog.ShellRequests();
  for (const Control* c : dialog.Controls()) {
    ControlSnapshot s;
    s.name = c->Name;
    s.kind = c->Kind;
    // Takes the parent into account, so a control on a hidden panel is recorded as not visible
    // even if its own flag is set.
    s.visible = c->Showing();
    s.caption = c->Caption;
    s.face = c->Font.Face;
    // The casts below rely on Kind matching the class, as these classes' constructors set it.
    // Fields of other kinds keep their defaults.
    switch (c->Kind) {
      case ControlKind::ListBox: {
        const auto& list = static_cast<const ListBox&>(*c);
        s.items = list.Items();
        s.selected = list.SelectedIndexes();
        s.itemIndex = list.ItemIndex;
        break;
      }
      case ControlKind::SpinEdit:
        s.text = static_cast<const SpinEdit&>(*c).Text;
        break;
      case ControlKind::ScrollBar:
        s.position = static_cast<const ScrollBar&>(*c).Position();
        break;
      case ControlKind::ColourBox:
        s.colour = static_cast<const ColourBox&>(*c).Colour;
        break;
      case ControlKind::GlowButton: {
        const auto& button = static_cast<const GlowButton&>(*c);
        s.hover = button.Hovered();
        s.pressed = button.Pressed();
        break;
      }
      default:
        break;
    }
    snapshot.controls.push_back(std::move(s));
  }
  return snapshot;
}

std::string DialogJson(const DialogSnapshot& snapshot) {
  std::string out = "{\n  \"showing\": ";
  out += Bool(snapshot.showing);
  out += ",\n  \"controls\": [\n";
  for (size_t i = 0; i < snapshot.controls.size(); ++i) {
    const ControlSnapshot& c = snapshot.controls[i];
    out += "    {\"name\": " + JsonString(c.name) + ", \"kind\": \"" + ControlKindName(c.kind) +
           "\", \"visible\": " + Bool(c.visible) + ", \"caption\": " + JsonString(c.caption);
    // Only the fields that belong to the kind are written. A new kind needs a case here and in
    // SnapshotOf, or its state is left out of the dump.
    switch (c.kind) {
      case ControlKind::Label:
        out += ", \"face\": " + JsonString(c.face);
        break;
      case ControlKind::GlowButton:
        out += std::string(", \"hover\": ") + Bool(c.hover) + ", \"pressed\": " + Bool(c.pressed);
        break;
      case ControlKind::ListBox:
        out += ", \"items\": " + JsonArray(c.items, JsonString) +
               ", \"selected\": " + JsonArray(c.selected, [](size_t v) { return std::to_string(v); }) +
               ", \"itemIndex\": " + std::to_string(c.itemIndex);
        break;
      case ControlKind::SpinEdit:
        out += ", \"text\": " + JsonString(c.text);
        break;
      case ControlKind::ScrollBar:
        out += ", \"position\": " + std::to_string(c.position);
        break;
      case ControlKind::ColourBox:
        out += ", \"colour\": \"" + HexColour(c.colour) + "\"";
        break;
      default:
        break;
    }
    // JSON allows no comma after the last element.
    out += i + 1 < snapshot.controls.size() ? "},\n" : "}\n";
  }
  out += "  ],\n  \"shell\": " + JsonArray(snapshot.shellRequests, JsonString) + "\n}\n";
  return out;
}

std::vector<uint8_t> IndexedPngBytes(const Picture8& picture) {
  const int32_t w = picture.Width(), h = picture.Height();
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBig32(header, static_cast<uint32_t>(w));
  PutBig32(header, static_cast<uint32_t>(h));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indexes, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  std::vector<uint8_t> palette;
  const PaletteEntry* colours = picture.ColourTable();
  // Writes all 256 entries, so every 8-bit index has a colour. Without a colour table they are all
  // black.
  for (int i = 0; i < 256; ++i) {
    palette.push_back(colours != nullptr ? colours[i].red : 0);
    palette.push_back(colours != nullptr ? colours[i].green : 0);
    palette.push_back(colours != nullptr ? colours[i].blue : 0);
  }
  Chunk(png, "PLTE", palette);
  std::vector<uint8_t> raw;
  // Each row takes one filter byte besides its pixels: a picture 4 wide and 2 high needs 10 bytes.
  raw.reserve(static_cast<size_t>(h) * static_cast<size_t>(w + 1));
  for (int32_t y = 0; y < h; ++y) {
    raw.push_back(0);  // filter: none
    const uint8_t* row = picture.Row(y);
    raw.insert(raw.end(), row, row + w);
  }
  Chunk(png, "IDAT", StoredZlib(raw));
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace selv
