#include "stagecore/CeguiCompat.h"

#include <cstdio>

#include "oskit/Text.h"
#include "stagecore/StageLog.h"
#include "stagecore/UiAniMgr.h"

namespace Ci {
namespace CeguiCompat {

CEGUI::String imageName(const CEGUI::String& value) {
  static const CEGUI::String setKey("set:");
  static const CEGUI::String imageKey("image:");
  CEGUI::String::size_type start = value.find_first_not_of(" \t");
  if (start == CEGUI::String::npos || value.compare(start, setKey.length(), setKey) != 0) return value;
  CEGUI::String::size_type img = value.find(imageKey, start);
  if (img == CEGUI::String::npos) return value;
  CEGUI::String set = value.substr(start + setKey.length(), img - start - setKey.length());
  CEGUI::String image = value.substr(img + imageKey.length());
  auto trim = [](CEGUI::String& s) {
    CEGUI::String::size_type a = s.find_first_not_of(" \t");
    CEGUI::String::size_type b = s.find_last_not_of(" \t");
    s = a == CEGUI::String::npos ? CEGUI::String() : s.substr(a, b - a + 1);
  };
  trim(set);
  trim(image);
  return set + "/" + image;
}

const CEGUI::Image* findImage(const CEGUI::String& value) {
  if (value.empty() || !CEGUI::ImageManager::getSingletonPtr()) return nullptr;
  CEGUI::String name = imageName(value);
  CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
  return images.isDefined(name) ? &images.get(name) : nullptr;
}

CEGUI::String imageName(const CEGUI::String& imageset, const CEGUI::String& image) {
  return imageset + "/" + image;
}

const CEGUI::Image& getImage(const CEGUI::String& imageset, const CEGUI::String& image) {
  return CEGUI::ImageManager::getSingleton().get(imageName(imageset, image));
}

namespace {
struct AreaPeek : CEGUI::BasicImage {
  static const CEGUI::Rectf& of(const CEGUI::BasicImage& image) { return image.*(&AreaPeek::d_area); }
};
}  // namespace

CEGUI::Sizef imageAreaSize(const CEGUI::Image& image) {
  if (const auto* basic = dynamic_cast<const CEGUI::BasicImage*>(&image)) return AreaPeek::of(*basic).getSize();
  return image.getRenderedSize();
}

CEGUI::String propertyName(const CEGUI::String& name) {
  if (name == "UnifiedAreaRect") return "Area";
  return name;
}

CEGUI::String propertyValue(const CEGUI::String& value) { return imageName(value); }

void setProperty(CEGUI::Window* window, const CEGUI::String& name, const CEGUI::String& value) {
  if (window) window->setProperty(propertyName(name), propertyValue(value));
}

CEGUI::String getProperty(const CEGUI::Window* window, const CEGUI::String& name) {
  return window ? window->getProperty(propertyName(name)) : CEGUI::String();
}

CEGUI::Window* findWindow(const CEGUI::String& globalName) {
  if (!CEGUI::WindowManager::getSingletonPtr()) return nullptr;
  for (CEGUI::WindowManager::WindowIterator it = CEGUI::WindowManager::getSingleton().getIterator(); !it.isAtEnd();
       ++it) {
    CEGUI::Window* window = *it;
    if (window->getName() == globalName) return window;
  }
  return nullptr;
}

bool readPoint(const CEGUI::String& value, CEGUI::Vector2f& point) {
  float x = 0, y = 0;
  if (std::sscanf(value.c_str(), " x:%g y:%g", &x, &y) != 2) return false;
  point = CEGUI::Vector2f(x, y);
  return true;
}

CEGUI::Window* getGuiSheet() {
  if (!CEGUI::System::getSingletonPtr()) return nullptr;
  return CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
}

void setGuiSheet(CEGUI::Window* sheet) {
  if (CEGUI::System::getSingletonPtr()) CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(sheet);
}

bool layoutPropertyCallback(CEGUI::Window* window, CEGUI::String& name, CEGUI::String& value, void* userData) {
  if (name == "Anim") {
    window->setUserString(name, value);
    if (CUiAniMgr::mpAniMgr) CUiAniMgr::propertyCallback(window, name, value, userData);
    return false;
  }
  name = propertyName(name);
  value = propertyValue(value);
  return true;
}

CEGUI::Window* loadLayout(const CEGUI::String& file, const CEGUI::String& group) {
  try {
    return CEGUI::WindowManager::getSingleton().loadLayoutFromFile(file, group, &layoutPropertyCallback, nullptr);
  } catch (const CEGUI::Exception& e) {
    stageLog(1, "layout not loaded: " + Os::utf8ToGbk(file.c_str()) + ": " + Os::utf8ToGbk(e.getMessage().c_str()));
    return nullptr;
  }
}

void drawImage(CEGUI::Window* window, const CEGUI::Image& image, const CEGUI::Rectf& dest, const CEGUI::Rectf* clip,
               const CEGUI::ColourRect& colours) {
  if (window) image.render(window->getGeometryBuffer(), dest, clip, colours);
}

}  // namespace CeguiCompat
}  // namespace Ci
