#pragma once
// Colour picker of window 25 ("FormFontColor"): radio n picks the colour "color<n>" of
// "gui_colors.xml" and reports its CEGUI colour text; a press on the background hands the
// user back to the loudspeaker composer.
#include <map>
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFontColor : public Gui::Core::Form, public IGuiBase, public IGuiFontColor {
 public:
  CGuiFormFontColor();
  ~CGuiFormFontColor() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiFontColor::IListener* listener() const { return m_listener; }

  void load(const std::string& dir) override;
  void reserved() override;

  void onRadio(int index) override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onDetached() override;

  const std::map<std::string, Gui::_tGuiColor>& colours() const { return m_colours; }

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiFontColor::IListener* m_listener = nullptr;
  std::map<std::string, Gui::_tGuiColor> m_colours;
};
