#pragma once
// What the chat window, the lobby chat and the loudspeaker windows share: their rich-text
// widgets, found again in the window tree when a form is made anew, and their pop-ups,
// placed with the bottom-left corner on a button's top-left corner and shown modal.
#include <functional>
#include <string>

#include <CEGUI/CEGUI.h>

#include "vela_forms/VelaFormsApi.h"

namespace Ci {
class CCiCoreUiExShow;
class CUiMgr;
}  // namespace Ci

namespace Gui {

// Places the form registered under `panel` above `button` and shows it modal; nothing
// when either is missing.
VELA_FORMS_API void showPopupAbove(const CEGUI::String& panel, const CEGUI::String& button);

// The window of that name, made of that type and filling its parent when there is none
// yet (a form made again after a frame switch finds the one its predecessor left), with
// text parsing on, a child of `parent` when that window exists. CEGUI's exception when it
// cannot be made; null when a window of that name has another class.
VELA_FORMS_API CEGUI::Window* findOrCreateWidget(const CEGUI::String& type, const CEGUI::String& name,
                                                 const CEGUI::String& parent);

// A read-only rich-text view as the chat windows make theirs: the vertical scrollbar
// "Lumora/VerticalScrollbar" of 15 pixels named `scrollbar`, clicked links to `onLink`.
// Null, with an error line, when it cannot be made.
VELA_FORMS_API Ci::CCiCoreUiExShow* createChatView(Ci::CUiMgr* uiMgr, const std::string& name,
                                                   const std::string& parent, const std::string& scrollbar,
                                                   std::function<void(std::string)> onLink);

// A rich-text view found by its name (none for null): each insertion goes to the view
// while it exists.
class VELA_FORMS_API ChatViewRef {
 public:
  explicit ChatViewRef(const char* name) : m_name(name) {}
  Ci::CCiCoreUiExShow* get() const;
  void beginRow() const;
  void link(const std::string& font, const std::string& colour, const std::string& hover, const std::string& click,
            const std::string& shown, const std::string& link) const;
  void image(const std::string& imageset, const std::string& image) const;
  void imageAni(const std::string& imageset, const std::string& image, const std::string& frames) const;
  // The client hands the text first; the view takes the font and the colour before it.
  void text(const std::string& text, const std::string& font, const std::string& colour) const;
  void endRow() const;
  void clean() const;
  void cleanFirst() const;

 private:
  const char* m_name;
};

}  // namespace Gui
