#pragma once
// The multi-line rich-text edit: items wrapped into lines on a common baseline, a
// vertical scrollbar that follows the caret, mouse placement and drag selection.
#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "stagecore/StagecoreApi.h"
#include "stagecore/CCiCoreUiExEdit.h"

namespace Ci {

class CUiAniMgr;
class CUiMgr;

// What the concrete edits hand to the shared painter (library internal).
struct RichEditPaint {
  float offsetX = 0.0f;  // subtracted from every x
  float offsetY = 0.0f;  // subtracted from every y
  int first = 0;         // first item drawn
  int selLow = -1;       // selected range, -1 without selection
  int selHigh = -1;
  bool caretShown = false;
  CEGUI::String caretImage;  // "set/image"
  float caretX = 0.0f, caretY = 0.0f, caretW = 0.0f, caretH = 0.0f;
};
// Draws the items and the caret into the window's geometry; moves animated images
// through their "Position" key frame 0.
void paintRichEdit(CEGUI::Window* window, const std::vector<CCiCoreUiExEdit::ItemObject*>& items,
                   const RichEditPaint& how, CUiAniMgr* aniMgr);
// Index of the first item from `first` whose box holds the point (edges included),
// or the item count.
int hitRichEdit(const std::vector<CCiCoreUiExEdit::ItemObject*>& items, int first, float x, float y);

class STAGECORE_API CCiCoreUiExMultiEdit : public CCiCoreUiExEdit {
 public:
  static const CEGUI::String WidgetTypeName;  // "CiCoreUiExMultiEdit"

  CCiCoreUiExMultiEdit(const CEGUI::String& type, const CEGUI::String& name);

  using CCiCoreUiExEdit::init;
  // Stores the UI manager and creates the scrollbar strip of `width` pixels along the
  // right edge. CEGUI's exception for an unknown type or one that is no scrollbar.
  void init(CUiMgr* mgr, const std::string& scrollbarType, const std::string& scrollbarName, float width);
  // For hosts without a UI manager: the animation manager itself.
  void init(CUiAniMgr* mgr, const std::string& scrollbarType, const std::string& scrollbarName, float width);

  CEGUI::Scrollbar* getScrollbar() const { return scrollbar; }
  float getScrollbarWidth() const { return scrollbarWidth; }
  float getCaretX() const { return caretX; }
  float getCaretY() const { return caretY; }
  float getCursorHeight() const { return cursorHeight; }

 protected:
  void onMouseMove(CEGUI::MouseEventArgs& e) override;
  void onMouseWheel(CEGUI::MouseEventArgs& e) override;
  void onMouseButtonDown(CEGUI::MouseEventArgs& e) override;
  void onKeyDown(CEGUI::KeyEventArgs& e) override;
  void onCharacter(CEGUI::KeyEventArgs& e) override;
  void populateGeometryBuffer() override;
  void _updateShow() override;

  // Scrolls down so that the caret's bottom is the view's bottom when it is below it.
  void _changeScrollbar();
  // Puts the caret after the item under the mouse, or at the end.
  void _hitTest(const CEGUI::MouseEventArgs& e);
  float _scrollPosition() const;

  CEGUI::Scrollbar* scrollbar = nullptr;
  CEGUI::String scrollbarName;
  float scrollbarWidth = 20.0f;

 private:
  void _createScrollbar(const std::string& type, const std::string& name, float width);
  bool _onScrollbarGone(const CEGUI::EventArgs& e);
  bool _onScrolled(const CEGUI::EventArgs& e);
};

class STAGECORE_API CCiCoreUiExMultiEditFactory : public CEGUI::WindowFactory {
 public:
  CCiCoreUiExMultiEditFactory() : CEGUI::WindowFactory(CCiCoreUiExMultiEdit::WidgetTypeName) {}
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

}  // namespace Ci
