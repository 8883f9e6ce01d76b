#pragma once
// A clickable child that can show itself held down: the images read at binding are
// swapped into the normal and hover images on request.
#include <map>

#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

class VELA_FORMS_API Button : public Window {
 public:
  enum { ImageCount = 16 };

  Button();
  ~Button() override;

  bool onPreDetach() override;
  void onAttached() override;
  void onDetached() override;
  virtual void setPushed(bool pushed);

  const CEGUI::String& savedImage(int i) const { return m_images[i]; }
  const WindowVector& getDynamicImages() const { return m_dynamicImages; }

  // The button properties whose values are saved, in their order.
  static const CEGUI::String* const* imageProperties();
  // Every bound button by window name.
  static std::multimap<CEGUI::String, Button*>& registry();

 protected:
  CEGUI::String m_images[ImageCount];
  WindowVector m_dynamicImages;
  CEGUI::String m_registeredName;
};

}  // namespace Core
}  // namespace Gui
