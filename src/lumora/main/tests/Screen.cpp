#include "Screen.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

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
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                           static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  bool ok = false;
  if (shot) {
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        image.pixels[static_cast<size_t>(y) * image.width + x] =
            static_cast<uint32_t>(XGetPixel(shot, x, y)) & 0xffffffu;
    XDestroyImage(shot);
    ok = true;
  }
  XCloseDisplay(display);
  return ok;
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
