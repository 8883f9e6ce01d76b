#pragma once
// The rows of the phrase list: a click or double click chooses the row's phrase, the
// pointer over a row shows the phrase as its tooltip, and the form's "Button1" opens the
// phrase editor.
#include "gui/IGuiMgr.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlPhraselist : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  using Gui::Core::ListCtrl::attach;
  using Gui::Core::ListCtrl::detach;

  // What the list asks of its phrase window.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiMgr* guiMgr() const = 0;
    virtual void choosePhrase(const std::string& phrase) = 0;
  };

  explicit CGuiCtrlPhraselist(IOwner* form);
  ~CGuiCtrlPhraselist() override;

  void onAttached() override;
  void onDetached() override;
  void onItemClicked(int index) override;
  void onItemDoubleClicked(int index) override;
  void onItemEnter(int index) override;
  void onButton(int index) override;

 private:
  void choose(int index);

  IOwner* m_form;
};
