#pragma once
// The stamp list of the stamp box ("StampItemsCtrl"): the stamps of one kind as pictures
// with their price and duration as tooltips; a click uses the stamp on the target player.
#include <vector>

#include "gui/IGuiSocialWindows.h"
#include "vela_forms/core/ListCtrl.h"

class VELA_FORMS_API CGuiCtrlStampList : public Gui::Core::ListCtrl, public Gui::Core::EventProxy {
 public:
  // What the list asks of the box that owns it.
  class IOwner {
   public:
    virtual ~IOwner() = default;
    virtual IGuiStampBox::IListener* stampListener() const = 0;
    virtual void show() = 0;
  };

  explicit CGuiCtrlStampList(IOwner* owner);
  ~CGuiCtrlStampList() override;

  void onAttached() override;
  void onDetached() override;
  void onItemClicked(int index) override;

  // One row per stamp id, the later record in the place of the first; then the box shows.
  void setStamps(const std::vector<Gui::_tStampItem>& stamps);
  void setItemImage(int stampId, const std::string& pictureFile);
  void setTarget(int playerId) { m_target = playerId; }
  int target() const { return m_target; }

 private:
  static Item buildRow(const Gui::_tStampItem& stamp);

  IOwner* m_owner;
  int m_target = 0;
};
