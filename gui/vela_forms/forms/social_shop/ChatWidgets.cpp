/*
 * Helpers that place pop-ups and keep rich-text chat views reachable by window name.
 * findOrCreateWidget supplies the window, createChatView turns it into a configured view, and
 * ChatViewRef later finds that view by name and forwards row content to it. No pointer to a view
 * is kept between calls, so a view that has gone makes the forwarding calls do nothing. A row is
 * built by beginRow, its pieces and then endRow.
 */
#include "vela_forms/forms/social_shop/ChatWidgets.h"

#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Form.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/Root.h"

namespace Gui {

void showPopupAbove(const CEGUI::String& panel, const CEGUI::String& button) {
  // The panel is looked up among the registered forms, while the button is looked up in the window
  // tree. The cast also gives null for a registered window that is no form.
  auto* popup = dynamic_cast<Core::Form*>(Core::Root::getSingleton()->getWindow(panel));
  CEGUI::Window* popupWindow = popup ? popup->getCeguiWindow() : nullptr;
  CEGUI::Window* anchor = Core::Window::findCeguiWindow(button);
  if (!popupWindow || !anchor) return;
  const CEGUI::Rectf below = anchor->getOuterRectClipper();
  // The pop-up's own height, whatever part of it its current place clips.
  const float height = popupWindow->getPixelSize().d_height;
  // Both coordinates are pure pixel offsets with no relative part. With the button's top at 600
  // and a pop-up 200 high, the pop-up's top goes to 400.
  popupWindow->setPosition(CEGUI::UVector2(CEGUI::UDim(0, below.left()), CEGUI::UDim(0, below.top() - height)));
  popup->showModal();
}

CEGUI::Window* findOrCreateWidget(const CEGUI::String& type, const CEGUI::String& name, const CEGUI::String& parent) {
  CEGUI::Window* window = Core::Window::findCeguiWindow(name);
  // The type is compared before anything is changed, so a window of another type keeps its parent
  // and settings.
  if (window && window->getType() != type) return nullptr;
  if (!window) {
    window = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    // Only a new window is stretched over its parent; a window found by name keeps the area it
    // has.
    window->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  }
  window->setTextParsingEnabled(true);
  CEGUI::Window* holder = Core::Window::findCeguiWindow(parent);
  // Without the parent the window is still returned, left where it is in the tree or attached to
  // nothing.
  if (holder && window->getParent() != holder) holder->addChild(window);
  return window;
}

Ci::CCiCoreUiExShow* createChatView(Ci::CUiMgr* uiMgr, const std::string& name, const std::string& parent,
                                    const std::string& scrollbar, std::function<void(std::string)> onLink) {
  try {
    auto* view = dynamic_cast<Ci::CCiCoreUiExShow*>(findOrCreateWidget(Ci::CCiCoreUiExShow::WidgetTypeName,
                                                                       Ci::CUtility::mbc2CeguiString(name),
                                                                       Ci::CUtility::mbc2CeguiString(parent)));
    // A reused view goes through init as well, so it is given the manager and link handler of this
    // call, not just those of the call that made it.
    if (view) view->init(uiMgr, "Lumora/VerticalScrollbar", Ci::CUtility::mbc2CeguiString(scrollbar), 15.0f, onLink);
    return view;
  } catch (const CEGUI::Exception& e) {
    Core::guiLog(1, "the view " + name + " cannot be made: " + Ci::CUtility::CeguiString2mbc(e.getMessage()));
    return nullptr;
  }
}

Ci::CCiCoreUiExShow* ChatViewRef::get() const {
  // m_name is the caller's pointer, not a copy, so the characters must outlive this object. The
  // null test comes first because a string cannot be built from a null pointer.
  return m_name ? dynamic_cast<Ci::CCiCoreUiExShow*>(Core::Window::findCeguiWindow(m_name)) : nullptr;
}

void ChatViewRef::beginRow() const {
  if (Ci::CCiCoreUiExShow* view = get()) view->insertBeginRow();
}

void ChatViewRef::link(const std::string& font, const std::string& colour, const std::string& hover,
                       const std::string& click, const std::string& shown, const std::string& link) const {
  if (Ci::CCiCoreUiExShow* view = get()) view->insertLink(font, colour, hover, click, shown, link);
}

void ChatViewRef::image(const std::string& imageset, const std::string& image) const {
  if (Ci::CCiCoreUiExShow* view = get()) view->insertImage(imageset, image);
}

void ChatViewRef::imageAni(const std::string& imageset, const std::string& image, const std::string& frames) const {
  if (Ci::CCiCoreUiExShow* view = get()) view->insertImageAni(imageset, image, frames);
}

void ChatViewRef::text(const std::string& text, const std::string& font, const std::string& colour) const {
  // The arguments change order here. All three are strings, so the compiler would not notice a
  // swap.
  if (Ci::CCiCoreUiExShow* view = get()) view->insertText(font, colour, text);
}

void ChatViewRef::endRow() const {
  if (Ci::CCiCoreUiExShow* view = get()) view->insertEndRow();
}

void ChatViewRef::clean() const {
  if (Ci::CCiCoreUiExShow* view = get()) view->clean();
}

void ChatViewRef::cleanFirst() const {
  if (Ci::CCiCoreUiExShow* view = get()) view->cleanFirst();
}

}  // namespace Gui
