/*
 * Makes a button look held down by rewriting its normal and hover image properties from values
 * saved at binding. onAttached saves the sixteen images, enters the button in a shared registry
 * and wraps its numbered image children; setPushed then writes from the saved set, and onDetached
 * undoes the registration and frees the children. Several Button objects may be bound to one
 * window name, which is why the registry is a multimap.
 */
#include "vela_forms/core/Button.h"

#include "vela_forms/core/Names.h"

namespace Gui {
namespace Core {

namespace {
// Indexes into m_images, so the order must match imageProperties() entry for entry.
enum {
  Normal,
  Hover,
  Pushed,
  Disabled,
  NormalL,
  NormalM,
  NormalR,
  HoverL,
  HoverM,
  HoverR,
  PushedL,
  PushedM,
  PushedR,
  DisabledL,
  DisabledM,
  DisabledR
};
}  // namespace

const CEGUI::String* const* Button::imageProperties() {
  static const CEGUI::String* const properties[ImageCount] = {
      &Names::NormalImage,  &Names::HoverImage,     &Names::PushedImage,    &Names::DisabledImage,
      &Names::NormalImageL, &Names::NormalImageM,   &Names::NormalImageR,   &Names::HoverImageL,
      &Names::HoverImageM,  &Names::HoverImageR,    &Names::PushedImageL,   &Names::PushedImageM,
      &Names::PushedImageR, &Names::DisabledImageL, &Names::DisabledImageM, &Names::DisabledImageR};
  return properties;
}

std::multimap<CEGUI::String, Button*>& Button::registry() {
  static std::multimap<CEGUI::String, Button*> buttons;
  return buttons;
}

Button::Button() = default;

// Detaching has to happen here: once the base destructor runs, virtual calls no longer reach this
// class's overrides.
Button::~Button() { detach(); }

bool Button::onPreDetach() {
  setPushed(false);
  return true;
}

void Button::onAttached() {
  m_registeredName = m_windowName;
  setChildrenMousePassThrough();
  auto& buttons = registry();
  auto earlier = buttons.find(m_registeredName);
  if (earlier != buttons.end()) {
    // An earlier button of this name may be showing its pushed look, and reading the properties
    // now would save pushed images as the normal ones. Its saved set is copied instead.
    for (int i = 0; i < ImageCount; ++i) m_images[i] = earlier->second->m_images[i];
  } else {
    for (int i = 0; i < ImageCount; ++i) m_images[i] = getProperty(*imageProperties()[i]);
  }
  buttons.insert({m_registeredName, this});
  // Numbering starts at 1 and stops at the first gap: with children 1, 2 and 4, the last is not
  // wrapped.
  for (int n = 1;; ++n) {
    const CEGUI::String child = m_windowName + "/" + Names::DynamicImage + CEGUI::PropertyHelper<int>::toString(n);
    if (!findCeguiWindow(child)) break;
    DynamicImage* image = new DynamicImage();
    image->attachByName(child);
    m_dynamicImages.push_back(image);
  }
  if (CEGUI::Window* window = getCeguiWindow()) window->setMousePassThroughEnabled(false);
}

void Button::onDetached() {
  auto& buttons = registry();
  auto range = buttons.equal_range(m_registeredName);
  // Other buttons can share the name, so the entry is matched by pointer.
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == this) {
      buttons.erase(it);
      break;
    }
  }
  for (Window* image : m_dynamicImages) {
    image->detach();
    delete image;
  }
  m_dynamicImages.clear();
}

void Button::setPushed(bool pushed) {
  if (!getCeguiWindow()) return;
  // Pushed images go into both normal and hover, so the look holds wherever the mouse is: true
  // writes image 2 to both properties, false puts back 0 and 1.
  static const struct {
    const CEGUI::String* property;
    int pushed, normal;
  } looks[] = {
      {&Names::NormalImage, Pushed, Normal},    {&Names::HoverImage, Pushed, Hover},
      {&Names::NormalImageL, PushedL, NormalL}, {&Names::NormalImageM, PushedM, NormalM},
      {&Names::NormalImageR, PushedR, NormalR}, {&Names::HoverImageL, PushedL, HoverL},
      {&Names::HoverImageM, PushedM, HoverM},   {&Names::HoverImageR, PushedR, HoverR},
  };
  for (const auto& look : looks) setProperty(*look.property, m_images[pushed ? look.pushed : look.normal]);
}

}  // namespace Core
}  // namespace Gui
