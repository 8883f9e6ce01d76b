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

  void setSongList(int mode, int total, const Gui::_tUISongInfoList* songs) override;
  void setSingerList(int unused, int total, const Gui::_tUISingerInfoList* singers) override;
  int updateSong(int unused, const Gui::_tUISongInfo* song) override;
  void removeSong(int mode, int songId) override;
  void addSong(int mode, const Gui::_tUISongInfo* song) override;
  void initCategories(const CategoryTable& table1, const CategoryTable& table2, const CategoryTable& table3,
                      const CategoryTable& table4) override;
  void setCategories(const CategoryCounts& counts1, const CategoryCounts& counts2, const CategoryCounts& counts3,
                     const CategoryCounts& counts4) override;
  int getCategoryKind() override;
  void setOrderLocked(bool locked) override;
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
