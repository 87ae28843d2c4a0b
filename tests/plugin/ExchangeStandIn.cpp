// Stands in for the editor where a test needs its answer without its
// window: it reads the exchange file as the editor does, changes the image
// as told, writes it back with the editor's own writer and ends as after OK.
//   exchange_standin narrow FILE   cuts one column off (an answer of another size)
//   exchange_standin invert FILE   inverts every colour byte

#include <cstring>
#include <string>

#include "plugin/ExchangeFile.h"

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  const std::string how = argv[1];
  TVxPixelBuffer image;
  TExchangeImage info;
  if (ReadExchangeFile(argv[2], image, info) != TExchangeStatus::Ok) return 3;
  if (how == "invert") {
    for (int32_t y = 0; y < image.Height; ++y)
      for (int32_t x = 0; x < image.Width * 3; ++x) image.PixelAddress(0, y)[x] ^= 0xFF;
    return WriteExchangeFile(argv[2], image) ? 0 : 4;
  }
  if (how != "narrow" || image.Width < 2) return 2;
  TVxPixelBuffer narrower(PixelFormat24, {0, 0, image.Width - 1, image.Height});
  for (int32_t y = 0; y < image.Height; ++y)
    std::memcpy(narrower.PixelAddress(0, y), image.PixelAddress(0, y),
                static_cast<size_t>(narrower.Width) * 3);
  return WriteExchangeFile(argv[2], narrower) ? 0 : 4;
}
