#pragma once
// Emoticon picker of window 24 ("FormMessageFaces"): radio n picks the emoticon "Face<n>"
// of "gui_faces.xml", reports it with its picture file and closes, handing the user back
// to an open loudspeaker composer.
#include <functional>
#include <map>
#include <string>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormFaces : public Gui::Core::Form, public IGuiBase, public IGuiFaces {
 public:
  CGuiFormFaces();
  ~CGuiFormFaces() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiFaces::IListener* listener() const { return m_listener; }

  void load(const std::string& dir) override;
  void reserved() override;

  void onRadio(int index) override;
  void onMouseButtonDown(CEGUI::MouseButton button) override;
  void onDetached() override;

  const std::map<std::string, std::string>& faces() const { return m_faces; }

 private:
  void close();

  IGuiMgr* m_mgr = nullptr;
  IGuiFaces::IListener* m_listener = nullptr;
  std::map<std::string, std::string> m_faces;
};

namespace Gui {
// Reads a picker's file: under the root element `root`, its first child named `first` and
// every element after it, whatever its tag, hands the two attributes, converted from UTF-8
// to GBK, to `entry`. A file that does not read, or has no such root or child, gives none.
VELA_FORMS_API void readPickerFile(const std::string& path, const char* root, const char* first, const char* key,
                                   const char* value,
                                   const std::function<void(const std::string&, const std::string&)>& entry);
}  // namespace Gui
