#pragma once
// A tab control from a layout: radio buttons "SheetButton1", ... and a "Container"
// that holds the page windows, one shown at a time.
#include <vector>

#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

class VELA_FORMS_API SheetCtrl : public Window {
 public:
  SheetCtrl();
  ~SheetCtrl() override;

  void onAttached() override;
  void onDetached() override;
  void onZOrderRefreshed() override;
  virtual void updateAll(float elapsed);

  int addSheet(const CEGUI::String& page);
  void clearSheets();
  void selectSheet(int index);
  void bindSheets();
  int getSelected() const { return m_selected; }
  const std::vector<CEGUI::String>& getSheets() const { return m_sheets; }
  const WindowVector& getSheetButtons() const { return m_buttons; }

 private:
  bool evButtonDown(const CEGUI::EventArgs& args);
  CEGUI::Window* container() const;

  WindowVector m_buttons;
  std::vector<CEGUI::String> m_sheets;
  int32_t m_selected = 0;
};

}  // namespace Core
}  // namespace Gui
