// Our own images as pixel art, and a small PNG writer for them: 8-bit RGBA rows, no
// filter, in stored (uncompressed) deflate blocks, which every PNG reader takes.
#include "resources/res_art.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The palette of the pixel art.
struct Ink {
  // The key that PutPixel searches for. Case matters: 'g' is grey but 'G' is green, and 'r' is the
  // bright red while 'R' is the dark one.
  char letter;
  uint8_t r, g, b;
};
// The first entry with a matching letter wins, so a letter should stand here only once. A letter
// that an image uses but this table lacks gives a transparent pixel, not an error.
constexpr Ink kInks[] = {
    {'k', 0, 0, 0},       {'g', 128, 128, 128}, {'l', 192, 192, 192}, {'w', 255, 255, 255},
    {'r', 208, 32, 32},   {'R', 128, 0, 0},     {'b', 32, 80, 208},   {'B', 16, 32, 112},
    {'y', 240, 192, 32},  {'Y', 160, 128, 0},   {'G', 32, 160, 64},   {'D', 16, 96, 32},
    {'c', 48, 160, 208},  {'o', 240, 128, 32},
};

// Looks the letter up and writes R, G, B and a full alpha of 255 at byte 4 * x. There is no range
// check: the row must already hold 4 * (x + 1) bytes, which EncodeArtStrip ensures by sizing it
// for the whole strip.
void PutPixel(std::vector<uint8_t>& row, size_t x, char letter) {
  for (const Ink& ink : kInks) {
    if (ink.letter != letter) continue;
    row[4 * x] = ink.r;
    row[4 * x + 1] = ink.g;
    row[4 * x + 2] = ink.b;
    row[4 * x + 3] = 255;
    return;
  }
  // '.' and anything else: transparent (the row starts out zeroed)
}

// The bitwise CRC-32 that PNG chunks carry. The register is inverted on entry and on exit, so the
// result of one call can be passed as crc to continue over the next piece of data; the default 0
// starts a fresh sum.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction turns the low bit into a mask: 1 becomes 0xFFFFFFFF and lets the polynomial
    // through, 0 stays 0 and leaves a plain shift. This does the conditional XOR without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Most significant byte first, as PNG and the zlib checksum need it. The toolbar strip's width of
// 336 (0x150) comes out as 00 00 01 50.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends one PNG chunk: length, four-letter type, data, CRC. The length counts the data alone,
// whereas the CRC covers type and data but not the length. type must point to at least four
// characters.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, so that the CRC leaves it out. It is an index and not a
  // pointer because the inserts below may move the vector's storage.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  // The zlib header: deflate with a 32K window. Read as one big-endian number, the two bytes must
  // be a multiple of 31, and 0x7801 is 31 * 991, so neither can be changed alone.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // The body runs at least once, so empty input still yields a final block of length zero; a
  // deflate stream without a final block would be incomplete.
  do {
    // A stored block has a 16-bit length, hence the cap. 70000 bytes would become one block of
    // 65535 and a final one of 4465.
    const size_t n = std::min<size_t>(raw.size() - pos, 0xFFFF);
    // Bit 0 marks the last block and the two bits above it, left at 0, mean "stored". The rest of
    // the byte is padding, because a stored block's length starts on a byte boundary.
    z.push_back(pos + n == raw.size() ? 1 : 0);
    // The length and then its complement, both low byte first. The toolbar strip has 21520 bytes
    // (0x5410), which gives 10 54 EF AB; a reader rejects the block if the two don't match.
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 over the uncompressed bytes, not over the blocks written above. a starts at 1, and
  // reducing at each byte keeps both sums below 65521, so they fit the two 16-bit halves. A single
  // byte 1 gives a = 2, b = 2 and the checksum 0x00020002.
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // Big-endian, unlike the block lengths before it.
  PutBig32(z, (b << 16) | a);
  return z;
}

}  // namespace

// Builds the scan lines of all images together, row by row, then wraps them in the three chunks a
// PNG needs. Images appear from left to right in list order, so number i starts at column 16 * i.
// The list needs at least one entry, as PNG allows no zero width, and no entry may be null.
std::vector<unsigned char> EncodeArtStrip(const std::vector<const Art*>& images) {
  const size_t width = 16 * images.size(), height = 16;
  std::vector<uint8_t> raw;
  // One filter byte and four bytes per pixel in each row: for 21 images (1 + 4 * 336) * 16 =
  // 21520.
  raw.reserve((1 + 4 * width) * height);
  for (size_t y = 0; y < height; ++y) {
    // Zeroed for each line, so a pixel that PutPixel skips has alpha 0.
    std::vector<uint8_t> row(4 * width, 0);
    for (size_t i = 0; i < images.size(); ++i) {
      const char* line = (*images[i])[y];
      // The stop at the terminator leaves the rest of a short row transparent, and the limit of 16
      // keeps a long one out of its neighbour's tile.
      for (size_t x = 0; x < 16 && line[x]; ++x) PutPixel(row, 16 * i + x, line[x]);
    }
    raw.push_back(0);  // filter: none
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // The fixed PNG signature. It must come first and stands outside the chunks, so no CRC covers
  // it.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  // Width before height, then the five bytes below: 13 in all, the fixed size of IHDR.
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  // The order matters: IHDR has to be the first chunk and IEND, which has no data, the last.
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", Deflate(raw));
  Chunk(png, "IEND", {});
  return png;
}

// ---- the images ------------------------------------------------------------------------------

const Art kArtOpen = {
    "................",
    "................",
    "................",
    ".kkkkk..........",
    "kyyyyykkkkkkkkk.",
    "kwwwwwwwwwwwwwk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kYYYYYYYYYYYYYk.",
    "kkkkkkkkkkkkkkk.",
    "................",
    "................",
};
// A new image also needs its extern declaration in res_art.h: a const at namespace scope is
// otherwise local to its source file, and the toolbar table could not link to it. Give all sixteen
// rows, because a missing one becomes a null pointer that EncodeArtStrip would read through.
const Art kArtSave = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kBbkwwwwwwkbbk.",
    ".kbbkwwwwwwkbbk.",
    ".kbbkwwwwwwkbbk.",
    ".kbbkwwwwwwkbbk.",
    ".kbbkkkkkkkkbbk.",
    ".kbbbbbbbbbbbbk.",
    ".kbbbbbbbbbbbbk.",
    ".kbbkkkkkkkkbbk.",
    ".kbbklllgglkbbk.",
    ".kbbklllgglkbbk.",
    ".kbbklllgglkbbk.",
    ".kbbklllgglkbbk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};
// kArtSave with a bolt of 'y' and 'o' laid over it, from column 13 of row 5 down to column 9 of
// row 12, counted from zero. A change to the disk has to be made in both.
const Art kArtQuickSave = {
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kBbkwwwwwwkbbk.",
    ".kbbkwwwwwwkbbk.",
    ".kbbkwwwwwwkbbk.",
    ".kbbkwwwwwwkbok.",
    ".kbbkkkkkkkkybk.",
    ".kbbbbbbbbbybbk.",
    ".kbbbbbbbbyyyyk.",
    ".kbbkkkkkkkkybk.",
    ".kbbklllgglybbk.",
    ".kbbklllggykbbk.",
    ".kbbklllgolkbbk.",
    ".kbbklllgglkbbk.",
    ".kkkkkkkkkkkkkk.",
    "................",
};
const Art kArtPrint = {
    "................",
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwwwwwwk....",
    "....kwwwwwwk....",
    ".kkkkkkkkkkkkkk.",
    ".kllllllllllllk.",
    ".kllllllllllGlk.",
    ".kllllllllllllk.",
    ".kllkkkkkkkkllk.",
    ".kggkwwwwwwkggk.",
    ".kkkkggggggkkkk.",
    "....kwwwwwwk....",
    "....kgggggwk....",
    "....kkkkkkkk....",
    "................",
};
const Art kArtPreview = {
    ".kkkkkkkkkk.....",
    ".kwwwwwwwwk.....",
    ".kwwwwwwwwk.....",
    ".kwggggggwk.....",
    ".kwwwwwwwwk.....",
    ".kwggggggwk.....",
    ".kwwwwwwkkkkk...",
    ".kwggggkkccckk..",
    ".kwwwwwkccccck..",
    ".kwwwwwkccccck..",
    ".kwwwwwkccccck..",
    ".kwwwwwkkccckk..",
    ".kwwwwwwkkkkkk..",
    ".kwwwwwwwwk..kk.",
    ".kkkkkkkkkk...kk",
    "...............k",
};
const Art kArtAlign = {
    ".......kk.......",
    ".....rrkkrr.....",
    "....r..kk..r....",
    "...r...kk...r...",
    "..r...rkkr...r..",
    ".r...r.kk.r...r.",
    ".r..r..kk..r..r.",
    "kkkkkkkrrkkkkkkk",
    "kkkkkkkrrkkkkkkk",
    ".r..r..kk..r..r.",
    ".r...r.kk.r...r.",
    "..r...rkkr...r..",
    "...r...kk...r...",
    "....r..kk..r....",
    ".....rrkkrr.....",
    ".......kk.......",
};
// The 'w' inside the glass is opaque white, so the toolbar's colour shows only around it, where
// the dots are.
const Art kArtZoom = {
    "................",
    ".....kkk........",
    "...kkwwwkk......",
    "..kwwwwwwwk.....",
    "..kwwwkwwwk.....",
    ".kwwwwkwwwwk....",
    ".kwwkkkkkwwk....",
    ".kwwwwkwwwwk....",
    "..kwwwkwwwk.....",
    "..kwwwwwwwk.....",
    "...kkwwwkkkk....",
    ".....kkk..kkk...",
    "...........kkk..",
    "............kkk.",
    ".............kkk",
    "..............k.",
};
const Art kArtPropagation = {
    "................",
    "................",
    "................",
    "r......bb......r",
    ".rr....bb....rr.",
    "...r...bb...r...",
    "....rrrbbrrr....",
    "gggggggbbggggggg",
    "gggggggbbggggggg",
    "....rrrbbrrr....",
    "...r...bb...r...",
    ".rr....bb....rr.",
    "r......bb......r",
    "................",
    "................",
    "................",
};
const Art kArtPointing = {
    "kkkkkkkkkkkkkkkk",
    "k..............k",
    "k......g.......k",
    "k......g.......k",
    "k.....bg.......k",
    "k......gb......k",
    "k.....bg..b....k",
    "k.ggbggggggggg.k",
    "k......g.b.....k",
    "k....b.b...b...k",
    "k......g.b.....k",
    "k......g.......k",
    "k......g.......k",
    "k......g.......k",
    "k..............k",
    "kkkkkkkkkkkkkkkk",
};
const Art kArtSecondMoments = {
    "................",
    "................",
    ".......rr.......",
    ".......oo.......",
    "....b.roor.b....",
    "....b.oooo.b....",
    "....b.oooo.b....",
    "....broooorb....",
    "....boooooob....",
    "....boooooob....",
    "....boooooob....",
    "...rboooooobr...",
    "..r.boooooob.r..",
    "rr..boooooob..rr",
    "kkkkkkkkkkkkkkkk",
    "................",
};
const Art kArtUserSetup = {
    "..kkkkkkkkkkkk..",
    "..kwwwwwwwwwwk..",
    "..kwBBBBBBBBBB..",
    "..kwwwwwwwwwwk..",
    "..kwBBBBBBBBBk..",
    "..kwwwwwwwwwwk..",
    "..kwBBBBBBBBwk..",
    "..kwwwwwwwwwwk..",
    "..kwBBBBBBBwwk..",
    "..kwwwwwwwwwwk..",
    "..kwBBBBBBwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwBBBBBwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};
const Art kArtRun = {
    "................",
    "................",
    "....D...........",
    "....DGG.........",
    "....DGGGG.......",
    "....DGGGGGG.....",
    "....DGGGGGGGG...",
    "....DGGGGGGGGGG.",
    "....DGGGGGGGGGG.",
    "....DGGGGGGGG...",
    "....DGGGGGG.....",
    "....DGGGG.......",
    "....DGG.........",
    "....D...........",
    "................",
    "................",
};
const Art kArtHold = {
    "................",
    "................",
    "...kkkk..kkkk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kbbk..kbbk...",
    "...kkkk..kkkk...",
    "................",
    "................",
};
const Art kArtFocusRun = {
    "................",
    "......cccc......",
    "......cccc......",
    "rrrrrrrrrc......",
    "......cccrr.....",
    "......cccc.r....",
    "......cccc..r...",
    "......cccc...rrr",
    "......cccc...rrr",
    "......cccc..r...",
    "......cccc.r....",
    "......cccrr.....",
    "rrrrrrrrrc......",
    "......cccc......",
    "......cccc......",
    "................",
};
const Art kArtMultiFocus = {
    "................",
    "................",
    "................",
    "..c....c....c...",
    "..c....c....c...",
    ".ccc..ccc..ccc..",
    ".ccc..ccc..ccc..",
    "rrrrrrrrrrrrrrrr",
    "rrrrrrrrrrrrrrrr",
    ".ccc..ccc..ccc..",
    ".ccc..ccc..ccc..",
    "..c....c....c...",
    "..c....c....c...",
    "................",
    "................",
    "................",
};
// The exact mirror image of kArtCursorNext: column c here is column 15 - c there. Edit them as a
// pair.
const Art kArtCursorPrev = {
    "................",
    "................",
    "........b.......",
    ".......bb.......",
    "......bbb.......",
    ".....bbbb.......",
    "....bbbbbbbbbb..",
    "...bbbbbbbbbbb..",
    "...bbbbbbbbbbb..",
    "....bbbbbbbbbb..",
    ".....bbbb.......",
    "......bbb.......",
    ".......bb.......",
    "........b.......",
    "................",
    "................",
};
const Art kArtCursorNext = {
    "................",
    "................",
    ".......b........",
    ".......bb.......",
    ".......bbb......",
    ".......bbbb.....",
    "..bbbbbbbbbb....",
    "..bbbbbbbbbbb...",
    "..bbbbbbbbbbb...",
    "..bbbbbbbbbb....",
    ".......bbbb.....",
    ".......bbb......",
    ".......bb.......",
    ".......b........",
    "................",
    "................",
};
const Art kArtWavelength = {
    "................",
    "................",
    "................",
    "..rr........rr..",
    "..rr........rr..",
    ".r..r......r..r.",
    ".r..r......r..r.",
    ".....r.........r",
    "r....r....r....r",
    "r.........r.....",
    "......r..r......",
    "......r..r......",
    ".......rr.......",
    ".......rr.......",
    "................",
    "................",
};
const Art kArtClipLevels = {
    "................",
    "................",
    ".......kk.......",
    "................",
    "r.r.r.r.r.r.r.r.",
    "......k..k......",
    "................",
    "................",
    ".....k....k.....",
    "................",
    "................",
    "b.b.b.b.b.bkb.b.",
    "................",
    "...k........k...",
    "kkk..........kkk",
    "................",
};
const Art kArtOptions = {
    "................",
    ".kkkk...........",
    ".kGwk.ggggggggg.",
    ".kwGk.ggggggg...",
    ".kkkk...........",
    "................",
    ".kkkk...........",
    ".kwwk.ggggggggg.",
    ".kwwk.ggggggg...",
    ".kkkk...........",
    "................",
    ".kkkk...........",
    ".kGwk.ggggggggg.",
    ".kwGk.ggggggg...",
    ".kkkk...........",
    "................",
};
const Art kArtHelp = {
    "................",
    "......kkkk......",
    ".....kbbbbk.....",
    "....kbbkkbbk....",
    "....kbbk.kbbk...",
    ".....kk..kbbk...",
    "........kbbk....",
    ".......kbbk.....",
    "......kbbk......",
    "......kbbk......",
    ".......kk.......",
    "................",
    "......kkkk......",
    "......kbbk......",
    "......kkkk......",
    "................",
};
// Has no dots, so unlike the toolbar images it is a fully opaque square.
const Art kArtAppIcon = {
    "BBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBB",
    "ByyBBBBBBBBBByyB",
    "BBByBBBBBBBByBBB",
    "BBBByyyyyyyyBBBB",
    "BBBBBBBBBBBBBBBB",
    "BccccccccccccccB",
    "BBBByyyyyyyyBBBB",
    "BBByBBBBBBBByBBB",
    "ByyBBBBBBBBBByyB",
    "BBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBB",
    "BBBBBBBBBBBBBBBB",
};
// The dots at the corners make the disc appear round on whatever background it is drawn.
const Art kArtBeamOut = {
    "................",
    "....RRRRRRRR....",
    "...RRrrrrrrRR...",
    "..RrrrrrrrrrrR..",
    ".RRrwwrrrrwwrRR.",
    ".RrrrwwrrwwrrrR.",
    ".RrrrrwwwwrrrrR.",
    ".RrrrrrwwrrrrrR.",
    ".RrrrrwwwwrrrrR.",
    ".RrrrwwrrwwrrrR.",
    ".RrrwwrrrrwwrrR.",
    ".RRwwrrrrrrwwRR.",
    "..RrrrrrrrrrrR..",
    "...RRrrrrrrRR...",
    "....RRRRRRRR....",
    "................",
};
