#pragma once
// CEGUI over its null renderer, without any display.
#include <string>

namespace CEGUI {
class NullRenderer;
class DefaultResourceProvider;
class Texture;
template <typename T>
class Rect;
}  // namespace CEGUI

namespace testsupport {

// Creates the null renderer with the given display size and then the System; CEGUI's
// log goes to outputFile(logName). Destroys both when it goes. One at a time.
class NullGui {
 public:
  explicit NullGui(const std::string& logName, float width = 800, float height = 600);
  ~NullGui();
  NullGui(const NullGui&) = delete;
  NullGui& operator=(const NullGui&) = delete;

  CEGUI::NullRenderer& renderer() const { return *m_renderer; }
  static CEGUI::DefaultResourceProvider& resources();

  // Resource groups "schemes", "imagesets", "fonts" and "looknfeels" on Debian's CEGUI
  // data, made the default groups of their kinds.
  static void useDebianData();
  // Loads a scheme file of the default scheme group (e.g. "TaharezLook.scheme").
  static void loadScheme(const std::string& file);

 private:
  CEGUI::NullRenderer* m_renderer = nullptr;
};

// The folder of Debian's CEGUI data, ending with "/".
const char* ceguiDataDir();

// A BasicImage named `name` ("Set/Image") on `texture`, not scaled.
void addImage(const std::string& name, CEGUI::Texture& texture, float left, float top, float right, float bottom);

}  // namespace testsupport
