#pragma once
// The multi-line rich-text edit: items wrapped into lines on a common baseline, a
// vertical scrollbar that follows the caret, mouse placement and drag selection.
#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "stagecore/CCiCoreUiExEdit.h"
#include "stagecore/StagecoreApi.h"

namespace Ci {

class CUiAniMgr;
class CUiMgr;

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
  CEGUI::Vector2f _scrollOffset() const override;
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
