// The dialog's dump: the JSON record of its controls read back, and the
// preview as an indexed PNG taken apart by hand and by libpng.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "JsonReader.h"
#include "backends/posix/MemoryPicture.h"
#include "dialog/DialogDump.h"

namespace selv {
namespace dialog_test {
namespace {

using json::Value;

// The words the dump uses for the kinds of control.
std::string KindWord(ControlKind kind) {
  // There is no default label, so a compiler that warns of unhandled enumerators can point here
  // when a kind is added.
  switch (kind) {
    case ControlKind::Label:
      return "label";
    case ControlKind::Panel:
      return "panel";
    case ControlKind::PushButton:
      return "button";
    case ControlKind::GlowButton:
      return "glowbutton";
    case ControlKind::ListBox:
      return "listbox";
    case ControlKind::SpinEdit:
      return "spinedit";
    case ControlKind::ScrollBar:
      return "scrollbar";
    case ControlKind::ColourBox:
      return "colourbox";
    case ControlKind::PaintBox:
      return "paintbox";
  }
  return "?";
}

// The three font names are given out of alphabetical order, so the dump test can see that the list
// comes out sorted.
class DialogDumpTest : public DialogFixture {
 protected:
  void SetUp() override {
    platform.SetScreenFontNames({"Verdana", "Arial", "Tahoma"});
    StartAndDraw();
  }

  // The dump of the dialog as it stands, read back.
  Value Dump(const ConfigDialog& d) {
    // Goes the whole way from snapshot to JSON text and back through the reader, so the tests
    // below check the written text and not the snapshot.
    const std::string text = DialogJson(SnapshotOf(d));
    json::Reader reader(text);
    Value root;
    // Not fatal, since a function that returns a value can't use ASSERT. On malformed text the
    // test goes on with whatever was read and is already marked as failed.
    EXPECT_TRUE(reader.Read(root)) << "malformed at " << reader.ErrorOffset() << ":\n" << text;
    return root;
  }

  // Returns a reference into root, so root must outlive its use. A temporary root lasts until the
  // end of the full expression, which is enough where Text copies the string out at once.
  static const Value& ControlIn(const Value& root, const std::string& name) {
    // Static, so that the reference returned for a missing control stays valid after the call.
    static const Value none;
    const Value* controls = root.Find("controls");
    if (controls == nullptr) return none;
    for (const Value& c : controls->array) {
      const Value* n = c.Find("name");
      // The first control of that name wins. The null check skips entries without a name.
      if (n != nullptr && n->string == name) return c;
    }
    ADD_FAILURE() << "no control " << name << " in the dump";
    return none;
  }
  // Reports a missing key or a wrong type itself and then returns a value the caller can go on
  // with, so one bad field doesn't stop the other checks.
  static std::string Text(const Value& control, const char* key) {
    const Value* v = control.Find(key);
    EXPECT_NE(v, nullptr) << key;
    if (v == nullptr) return "<missing>";
    EXPECT_EQ(v->type, Value::Type::String) << key;
    return v->string;
  }
  static bool Flag(const Value& control, const char* key) {
    const Value* v = control.Find(key);
    EXPECT_NE(v, nullptr) << key;
    // A caller's EXPECT_FALSE would pass on this value, so the failure for a missing key comes
    // from the check above.
    if (v == nullptr) return false;
    EXPECT_EQ(v->type, Value::Type::Bool) << key;
    return v->boolean;
  }
  static double Number(const Value& control, const char* key) {
    const Value* v = control.Find(key);
    EXPECT_NE(v, nullptr) << key;
    // A value no test here expects, so the caller's comparison fails as well.
    if (v == nullptr) return -1e9;
    EXPECT_EQ(v->type, Value::Type::Number) << key;
    return v->number;
  }
  static std::vector<std::string> Strings(const Value& array) {
    std::vector<std::string> out;
    for (const Value& v : array.array) out.push_back(v.string);
    return out;
  }
  static std::vector<double> Numbers(const Value& array) {
    std::vector<double> out;
    for (const Value& v : array.array) out.push_back(v.number);
    return out;
  }
  static std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, and char may be signed, hence the
    // cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
};

TEST_F(DialogDumpTest, NamesEveryControlInCreationOrderWithItsKind) {
  Open([&](ConfigDialog& d) {
    const Value root = Dump(d);
    ASSERT_EQ(root.type, Value::Type::Object);
    EXPECT_TRUE(Flag(root, "showing"));
    const Value* controls = root.Find("controls");
    ASSERT_NE(controls, nullptr);
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(controls->array.size(), d.Controls().size());
    for (size_t i = 0; i < controls->array.size(); ++i) {
      const Value& c = controls->array[i];
      const Control& model = *d.Controls()[i];
      EXPECT_EQ(Text(c, "name"), model.Name);
      EXPECT_EQ(Text(c, "kind"), KindWord(model.Kind)) << model.Name;
      // The record's "visible" is Showing(), which takes the panel a control lies on into account.
      EXPECT_EQ(Flag(c, "visible"), model.Showing()) << model.Name;
      EXPECT_EQ(Text(c, "caption"), model.Caption) << model.Name;
    }
    // The loop compares names with the model and would follow a renaming on both sides. These
    // literals hold the recorded names fast.
    EXPECT_EQ(Text(ControlIn(root, "Button1"), "kind"), "button");
    EXPECT_EQ(Text(ControlIn(root, "SelvFonts"), "kind"), "listbox");
    EXPECT_EQ(Text(ControlIn(root, "stColor8"), "kind"), "colourbox");
    EXPECT_EQ(Text(ControlIn(root, "PaintBox1"), "kind"), "paintbox");
    EXPECT_EQ(Text(ControlIn(root, "plColours"), "kind"), "panel");
    d.CloseBox();
  });
  // Closed, the record says so.
  EXPECT_FALSE(Flag(Dump(Dialog()), "showing"));
}

TEST_F(DialogDumpTest, RecordsWhatTheUserDid) {
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    d.TypeText(d.RedSpinEdit, "255");
    // 300 is above the range on purpose. The text is limited when the box loses the focus, and the
    // swatch is clicked before that.
    d.TypeText(d.BlueSpinEdit, "300");
    d.Click(*d.KeyColourBoxes[3]);
    d.ScrollTo(d.TextColourSlider, 77);
    ClickOn(d, d.Configure);
    // Rows 3 and 0 of the sorted list are Verdana and Arial, the two that Add then puts into the
    // other list.
    d.SelectItems(d.SystemFonts, {3, 0});
    ClickOn(d, d.AddFontBtn);
    d.SelectItems(d.SelvFonts, {1});
    d.PointerOver(&d.LoadFontsBtn);
    // Pressed and not yet released, so that the one dump below catches the button both hovered and
    // pressed.
    d.MouseDown(d.LoadFontsBtn, MouseButton::Left);

    const Value root = Dump(d);
    // The colour page is hidden, and what lies on it with it.
    EXPECT_FALSE(Flag(ControlIn(root, "plColours"), "visible"));
    // Hidden, yet its text is still recorded, as are the slider's position and the swatch colours
    // checked below.
    EXPECT_FALSE(Flag(ControlIn(root, "SpinEdit1"), "visible"));
    EXPECT_TRUE(Flag(ControlIn(root, "plFonts"), "visible"));
    EXPECT_TRUE(Flag(ControlIn(root, "PreviewLabel"), "visible"));
    EXPECT_FALSE(Flag(ControlIn(root, "MirrorBtn"), "visible"));
    // BlueSpinEdit lost the focus to SystemFonts and was limited.
    EXPECT_EQ(Text(ControlIn(root, "SpinEdit1"), "text"), "255");
    EXPECT_EQ(Text(ControlIn(root, "SpinEdit3"), "text"), "255");
    // The swatch was painted while the blue box still read 300, and took its low byte: 300 - 256 =
    // 44, which is 2c.
    EXPECT_EQ(Lower(Text(ControlIn(root, "stColor3"), "colour")), "#ff002c");
    // This one follows the limited text, so its blue is 255, ff.
    EXPECT_EQ(Lower(Text(ControlIn(root, "StaticText2"), "colour")), "#ff00ff");
    EXPECT_EQ(Number(ControlIn(root, "TrackBar1"), "position"), 77);

    const Value& system = ControlIn(root, "SystemFonts");
    const Value* items = system.Find("items");
    ASSERT_NE(items, nullptr);
    // "Default" is listed besides the three screen fonts and sorted in with them, which puts
    // Verdana at row 3.
    EXPECT_EQ(Strings(*items), (std::vector<std::string>{"Arial", "Default", "Tahoma", "Verdana"}));
    const Value* selected = system.Find("selected");
    ASSERT_NE(selected, nullptr);
    // The selection is recorded in ascending order although it was made as 3, 0.
    EXPECT_EQ(Numbers(*selected), (std::vector<double>{0, 3}));
    EXPECT_EQ(Number(system, "itemIndex"), 3);

    const Value& mine = ControlIn(root, "SelvFonts");
    ASSERT_NE(mine.Find("items"), nullptr);
    EXPECT_EQ(Strings(*mine.Find("items")), (std::vector<std::string>{"Arial", "Verdana"}));
    EXPECT_EQ(Number(mine, "itemIndex"), 1);
    // The sample shows the font clicked last.
    EXPECT_EQ(Text(ControlIn(root, "PreviewLabel"), "face"), "Verdana");
    EXPECT_EQ(Text(ControlIn(root, "PreviewLabel"), "caption"), "ABC abc 123");

    EXPECT_TRUE(Flag(ControlIn(root, "LoadFontsBtn"), "hover"));
    EXPECT_TRUE(Flag(ControlIn(root, "LoadFontsBtn"), "pressed"));
    EXPECT_FALSE(Flag(ControlIn(root, "AddFontBtn"), "hover"));
    EXPECT_FALSE(Flag(ControlIn(root, "AddFontBtn"), "pressed"));
    // Released only after the dump was read, so whatever the click does can't change the values
    // checked above.
    d.MouseUp(d.LoadFontsBtn, MouseButton::Left);
    d.CloseBox();
  });
}

TEST_F(DialogDumpTest, LineBreaksAndShellRequests) {
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.EmailBtn);
    ClickOn(d, d.Web);
    ClickOn(d, d.HomePageBtn);
    const Value root = Dump(d);
    // The line break has to come back as a single newline character after being escaped in the
    // JSON.
    EXPECT_EQ(
        Text(ControlIn(root, "InfoLabel2"), "caption"),
        "There you will find how Kavex's Plugs are going, \nthe latest news, screenshots and downloads.");
    EXPECT_EQ(Text(ControlIn(root, "Email"), "caption"), "[ E-Mail ]");
    EXPECT_EQ(Text(ControlIn(root, "EmailBtn"), "caption"), d.EmailBtn.Caption);
    EXPECT_EQ(Text(ControlIn(root, "HomePageBtn"), "caption"), d.HomePageBtn.Caption);
    EXPECT_TRUE(Flag(ControlIn(root, "HomePageBtn"), "visible"));
    // The requests stand at the root of the record and not with the buttons that made them.
    const Value* shell = root.Find("shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(Strings(*shell),
              (std::vector<std::string>{"mailto:" + d.EmailBtn.Caption, d.HomePageBtn.Caption}));
    d.CloseBox();
  });
}

TEST_F(DialogDumpTest, CaptionsWithQuotesAndControlCharactersReadBack) {
  // Covers a quote, a backslash, a tab, a carriage return and a control character for which JSON
  // has no short escape. The blank after \x01 is needed: without it the e of "end" would be read
  // as another hex digit.
  const std::string odd = "say \"hi\" \\ to\tall\r\x01 end";
  Open([&](ConfigDialog& d) {
    d.MirrorBtn.Caption = odd;
    EXPECT_EQ(Text(ControlIn(Dump(d), "MirrorBtn"), "caption"), odd);
    d.CloseBox();
  });
}

TEST(HexColour, TwoLowerCaseHexDigitsPerComponent) {
  struct Case {
    Rgb colour;
    const char* text;
  };
  // 1 and 2 need a leading zero, and 171 is ab, which shows the lower case.
  for (const Case& c : {Case{{0, 0, 0}, "#000000"}, Case{{255, 0, 0}, "#ff0000"},
                        Case{{1, 2, 171}, "#0102ab"}, Case{{200, 220, 200}, "#c8dcc8"}}) {
    EXPECT_EQ(HexColour(c.colour), c.text);
  }
}

// --- The PNG ---------------------------------------------------------------------

uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
  // Most significant byte first, as PNG stores its numbers: 00 00 01 04 is 260. The bytes are
  // widened before the shift because a set top bit would overflow a signed int. The caller makes
  // sure that four bytes are there.
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// CRC-32 as PNG defines it, bit by bit.
uint32_t Crc(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the polynomial is
    // applied only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler(const std::vector<uint8_t>& data) {
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    // Reducing at each step keeps both sums below 65521, so they can't overflow and each fits its
    // 16-bit half. A single byte 5 gives a = 6 and b = 6, so 0x00060006.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// The chunks after the signature, each with its CRC checked.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& png) {
  std::vector<Chunk> chunks;
  size_t at = 8;
  // A chunk takes 12 bytes besides its data: length, type and CRC, four each. IEND, with no data,
  // is just these 12.
  while (at + 12 <= png.size()) {
    const uint32_t length = Big32(png, at);
    // Checked before anything is copied, since the length comes from the bytes under test.
    if (at + 12 + length > png.size()) {
      ADD_FAILURE() << "chunk at " << at << " runs past the end";
      break;
    }
    Chunk c;
    c.type.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    c.data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the size of 4 + length.
    EXPECT_EQ(Big32(png, at + 8 + length), Crc(png.data() + at + 4, 4 + length)) << c.type;
    chunks.push_back(std::move(c));
    at += 12 + length;
  }
  // No bytes may be left over after the last chunk.
  EXPECT_EQ(at, png.size());
  return chunks;
}

// The data of a zlib stream made of stored blocks.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z, int& blocks) {
  std::vector<uint8_t> out;
  blocks = 0;
  // Two bytes of header and four of checksum are the least a zlib stream has.
  if (z.size() < 6) {
    ADD_FAILURE() << "zlib stream too short";
    return out;
  }
  EXPECT_EQ(z[0] & 0x0F, 8) << "deflate";
  // The two header bytes, read as one big-endian number, must be a multiple of 31: 0x7801 is
  // 30721, or 31 * 991.
  EXPECT_EQ(((z[0] << 8) | z[1]) % 31, 0) << "header check";
  EXPECT_EQ(z[1] & 0x20, 0) << "no preset dictionary";
  size_t at = 2;
  bool last = false;
  // A stored block starts with five bytes: one with the flags, two for the length and two for its
  // complement. Stored data ends on a byte boundary, so the next block can be read without a bit
  // reader.
  while (!last && at + 5 <= z.size()) {
    last = (z[at] & 1) != 0;
    EXPECT_EQ((z[at] >> 1) & 3, 0) << "stored block";
    // Low byte first, unlike the numbers of PNG itself and the checksum at the end of the stream.
    const uint32_t len = z[at + 1] | (uint32_t{z[at + 2]} << 8);
    const uint32_t nlen = z[at + 3] | (uint32_t{z[at + 4]} << 8);
    EXPECT_EQ(len ^ 0xFFFFu, nlen);
    at += 5;
    if (at + len > z.size()) {
      ADD_FAILURE() << "block runs past the end";
      return out;
    }
    out.insert(out.end(), z.begin() + static_cast<std::ptrdiff_t>(at),
               z.begin() + static_cast<std::ptrdiff_t>(at + len));
    at += len;
    ++blocks;
  }
  // Fails when the bytes ran out before a block marked as the last one.
  EXPECT_TRUE(last);
  // Exactly the four checksum bytes must remain. The checksum is taken over the unpacked data.
  EXPECT_EQ(at + 4, z.size());
  if (at + 4 <= z.size()) {
    EXPECT_EQ(Big32(z, at), Adler(out));
  }
  return out;
}

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t size) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // libpng expects the full number of bytes or an error. png_error doesn't return, so the copy
  // below stays within the buffer.
  if (reader->at + size > reader->bytes->size()) png_error(png, "read past the end");
  std::memcpy(out, reader->bytes->data() + reader->at, size);
  reader->at += size;
}

// libpng's reading of the bytes into pixels and palette; false on any error
// (a CRC mismatch of a critical chunk is one). Plain C style, because
// libpng's errors jump back to the setjmp here.
bool DecodeWithLibpng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels,
                      std::vector<png_color>& palette, std::vector<png_bytep>& rows, png_uint_32& width,
                      png_uint_32& height) {
  // Lives on this stack frame, which is enough because libpng uses it only until the read struct
  // is destroyed. The vectors belong to the caller, so that a jump back out of libpng skips no
  // destructor here.
  MemoryReader reader{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Any libpng error after this point comes back here with a value other than 0, and both structs
  // are freed in the one place.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // The colours belong to info, so they are copied before it is destroyed.
  if (png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE) palette.assign(colours, colours + count);
  // Limits the size before memory is taken for it. The bit depth must be 8 because the rows below
  // are laid out as one byte per pixel.
  if (width > 4096 || height > 4096 || png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  pixels.resize(static_cast<size_t>(width) * height);
  rows.resize(height);
  // The row pointers point into pixels, which must not be resized as long as the rows are used.
  // The caller reads the result through them.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &pixels[static_cast<size_t>(y) * width];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Checks the bytes twice: first taken apart by the helpers above, then by libpng, so a mistake
// shared by the writer and the helpers would still show. A failed ASSERT leaves this function but
// not the test that called it.
void ExpectIndexedPngOf(const Picture8& picture, int expectedBlocks) {
  const std::vector<uint8_t> png = IndexedPngBytes(picture);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(png.size(), 8u);
  EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));

  const std::vector<Chunk> chunks = Chunks(png);
  // IHDR, PLTE, IDAT and IEND make four, and front() and back() need the list not to be empty.
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(chunks.back().data.empty());

  const std::vector<uint8_t>& header = chunks.front().data;
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(Big32(header, 0), static_cast<uint32_t>(picture.Width()));
  EXPECT_EQ(Big32(header, 4), static_cast<uint32_t>(picture.Height()));
  EXPECT_EQ(header[8], 8) << "bit depth";
  EXPECT_EQ(header[9], 3) << "colour type: palette";
  EXPECT_EQ(header[10], 0);
  EXPECT_EQ(header[11], 0);
  EXPECT_EQ(header[12], 0) << "not interlaced";

  std::vector<uint8_t> palette, compressed;
  for (const Chunk& c : chunks) {
    if (c.type == "PLTE") palette = c.data;
    // The zlib stream may be spread over several IDAT chunks and has to be joined before it is
    // unpacked.
    if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
  }
  ASSERT_EQ(palette.size(), 768u);
  const PaletteEntry* colours = picture.ColourTable();
  ASSERT_NE(colours, nullptr);
  for (size_t i = 0; i < 256; ++i) {
    // The fourth member is set to 0 on both sides, as the file holds just three bytes per colour.
    ASSERT_EQ((PaletteEntry{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 0}),
              (PaletteEntry{colours[i].red, colours[i].green, colours[i].blue, 0}))
        << i;
  }

  int blocks = 0;
  const std::vector<uint8_t> raw = Inflate(compressed, blocks);
  EXPECT_EQ(blocks, expectedBlocks);
  // Each row is preceded by one filter byte. For the preview that is 261 bytes a row, and 22 rows
  // give 5742 bytes, which fit one stored block.
  const size_t stride = static_cast<size_t>(picture.Width()) + 1;
  ASSERT_EQ(raw.size(), stride * static_cast<size_t>(picture.Height()));
  for (int32_t y = 0; y < picture.Height(); ++y) {
    const size_t at = stride * static_cast<size_t>(y);
    // Filter 0 leaves the row unchanged, which is why the bytes can be compared with the picture
    // directly.
    ASSERT_EQ(raw[at], 0) << "filter of row " << y;
    ASSERT_TRUE(std::equal(picture.Row(y), picture.Row(y) + picture.Width(),
                           raw.begin() + static_cast<std::ptrdiff_t>(at + 1)))
        << "row " << y;
  }

  std::vector<uint8_t> pixels;
  std::vector<png_color> decodedPalette;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0, height = 0;
  ASSERT_TRUE(DecodeWithLibpng(png, pixels, decodedPalette, rows, width, height));
  EXPECT_EQ(width, static_cast<png_uint_32>(picture.Width()));
  EXPECT_EQ(height, static_cast<png_uint_32>(picture.Height()));
  ASSERT_EQ(decodedPalette.size(), 256u);
  // One entry is enough here, since the whole palette was compared above. Red and blue would show
  // a swapped order.
  EXPECT_EQ(decodedPalette[200].red, colours[200].red);
  EXPECT_EQ(decodedPalette[200].blue, colours[200].blue);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    ASSERT_TRUE(std::equal(picture.Row(y), picture.Row(y) + picture.Width(), rows[static_cast<size_t>(y)]))
        << "row " << y;
  }
}

TEST_F(DialogDumpTest, ThePreviewIsAValidIndexedPng) {
  Open([&](ConfigDialog& d) {
    ClickOn(d, d.SelvColorPicker);
    // The preview must be a real picture of the current palette page, so the page is opened and a
    // gradient made first.
    ClickOn(d, d.GradientBtn);
    ASSERT_EQ(d.Preview().Width(), 260);
    ASSERT_EQ(d.Preview().Height(), 22);
    ExpectIndexedPngOf(d.Preview(), 1);
    d.CloseBox();
  });
}

TEST(IndexedPng, APictureOfMoreThan64KiBTakesSeveralStoredBlocks) {
  posix::MemoryPicture picture(400, 300);
  PaletteEntry colours[256];
  for (int i = 0; i < 256; ++i) {
    // The three components run differently, so that swapped ones are noticed: entry 100 is 100,
    // 155 and 188, the last being 700 cut to a byte.
    colours[i] =
        PaletteEntry{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 0};
  }
  picture.SetColourTable(colours);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    // Neighbouring pixels differ by 3 and neighbouring rows by 5, so data shifted at the join of
    // the two blocks wouldn't match.
    for (int32_t x = 0; x < picture.Width(); ++x) picture.Row(y)[x] = static_cast<uint8_t>(x * 3 + y * 5);
  }
  // 300 rows of 401 bytes: 120300 bytes, two blocks of at most 65535.
  ExpectIndexedPngOf(picture, 2);
}

}  // namespace
}  // namespace dialog_test
}  // namespace selv
