#pragma once
// The single-line rich-text edit: all items on one line, scrolled horizontally by
// whole items (`firstVisible`) so that the caret stays in view.
#include <CEGUI/CEGUI.h>

#include "stagecore/CCiCoreUiExEdit.h"
#include "stagecore/StagecoreApi.h"

namespace Ci {

class STAGECORE_API CCiCoreUiExSingleEdit : public CCiCoreUiExEdit {
 public:
  static const CEGUI::String WidgetTypeName;  // "CiCoreUiExSingleEdit"

  CCiCoreUiExSingleEdit(const CEGUI::String& type, const CEGUI::String& name);

  int getFirstVisible() const { return firstVisible; }
  float getCaretX() const { return caretX; }
  float getCaretY() const { return caretY; }
  // The horizontal offset: `left` of the first visible item, 0 when there is none.
  float getScrollX() const;

 protected:
  void onMouseMove(CEGUI::MouseEventArgs& e) override;
  void onMouseButtonDown(CEGUI::MouseEventArgs& e) override;
  void onKeyDown(CEGUI::KeyEventArgs& e) override;
  void onCharacter(CEGUI::KeyEventArgs& e) override;
  void populateGeometryBuffer() override;
  void _updateShow() override;

  CEGUI::Vector2f _scrollOffset() const override;
};

class STAGECORE_API CCiCoreUiExSingleEditFactory : public CEGUI::WindowFactory {
 public:
  CCiCoreUiExSingleEditFactory() : CEGUI::WindowFactory(CCiCoreUiExSingleEdit::WidgetTypeName) {}
  CEGUI::Window* createWindow(const CEGUI::String& name) override;
  void destroyWindow(CEGUI::Window* window) override;
};

}  // namespace Ci
