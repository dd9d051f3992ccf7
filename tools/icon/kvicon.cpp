// kvicon SCALE OUT.png: draws the middle picture of the editor's start screen
// as the screen shows it, lit pixels light on dark, each pixel a SCALE x
// SCALE square, and writes it as a PNG file (8-bit RGB).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/logo.h"

namespace {

constexpr int kPictureSide = 64;
constexpr int kLogoPicture = 1;
constexpr uint8_t kLit[3] = {0xF2, 0xF2, 0xEC};
constexpr uint8_t kDark[3] = {0x14, 0x1C, 0x2A};

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  png += body;
  Put32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

bool Lit(const uint8_t* picture, int x, int y) { return picture[y * 8 + x / 8] >> (7 - x % 8) & 1; }

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc == 3 ? std::atoi(argv[1]) : 0;
  if (scale < 1 || scale > 16) {
    std::fprintf(stderr, "usage: kvicon SCALE(1-16) OUT.png\n");
    return 2;
  }
  const uint8_t* picture = kv::StartPicture(kLogoPicture);
  const int side = kPictureSide * scale;
  // Each scan line: filter type 0, then RGB triples.
  std::vector<uint8_t> raw;
  for (int y = 0; y < side; ++y) {
    raw.push_back(0);
    for (int x = 0; x < side; ++x) {
      const uint8_t* c = Lit(picture, x / scale, y / scale) ? kLit : kDark;
      raw.insert(raw.end(), c, c + 3);
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    std::fprintf(stderr, "kvicon: compression failed\n");
    return 1;
  }
  packed.resize(packed_size);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  Put32(header, static_cast<uint32_t>(side));
  Put32(header, static_cast<uint32_t>(side));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");

  FILE* out = std::fopen(argv[2], "wb");
  if (!out || std::fwrite(png.data(), 1, png.size(), out) != png.size() || std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
