#pragma once
// Stand-in of window 28 ("FormSongPanel"): what the window manager calls is recorded;
// the window itself comes later.
#include "gui/IGuiStageWindows.h"
#include "vela_forms/api/IGuiBase.h"
#include "vela_forms/api/StandIn.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiFormSong : public Gui::Core::Form, public IGuiBase, public IGuiSong, public Gui::CStandInLog {
 public:
  CGuiFormSong();
  ~CGuiFormSong() override;

  void setGuiMgr(IGuiMgr* mgr) override { m_mgr = mgr; }
  void setListener(void* listener) override;
  IGuiMgr* guiMgr() const { return m_mgr; }
  IGuiSong::IListener* listener() const { return m_listener; }
  virtual void onTimer(float elapsed);

  void loadSongList(int mode, int total, const Gui::_tUISongInfoList* songs) override;
  void setNameList(int unused, int total, const Gui::_tUISingerInfoList* singers) override;
  int refreshSong(int unused, const Gui::_tUISongInfo* song) override;
  void removeSong(int mode, int songId) override;
  void addOrUpdateSong(int mode, const Gui::_tUISongInfo* song) override;
  void setCategoryNames(const CategoryTable& table1, const CategoryTable& table2, const CategoryTable& table3,
                        const CategoryTable& table4) override;
  void setCategoryCounts(const CategoryCounts& counts1, const CategoryCounts& counts2, const CategoryCounts& counts3,
                         const CategoryCounts& counts4) override;
  int getCurrentTab() override;
  void setOrderDisabled(bool locked) override;
  void showModal(int mode) override;
  void hide() override;
  void setBusy(bool busy) override;
  void setWaiting(bool waiting) override;
  void disableAll() override;
  void enableAll() override;
  void reserved(int value1, int value2) override;

 private:
  IGuiMgr* m_mgr = nullptr;
  IGuiSong::IListener* m_listener = nullptr;
};
