#include "Screen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "oskit/testing/TestDisplay.h"
#include "support/Display.h"

namespace Shot {

bool useTestDisplay() { return testsupport::useTestDisplay(); }

double Image::litShare() const {
  if (pixels.empty()) return 0.0;
  size_t lit = 0;
  for (uint32_t p : pixels)
    if (red(p) > 8 || green(p) > 8 || blue(p) > 8) ++lit;
  return static_cast<double>(lit) / static_cast<double>(pixels.size());
}

bool grabRoot(Image& image) {
  Os::Testing::CTestDisplay display;
  return display.grabRoot(image.width, image.height, image.pixels);
}

bool savePng(const Image& image, const std::string& path) {
  std::vector<uint32_t> copy(image.pixels);
  SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(copy.data(), image.width, image.height, 32, image.width * 4,
                                                  0x00ff0000, 0x0000ff00, 0x000000ff, 0);
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace Shot
