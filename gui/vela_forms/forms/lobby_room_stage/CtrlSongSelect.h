#pragma once
// The two tabs of the song selection window, standard and free: a drop-down list of
// options, a list of stages and the chosen stage's preview. One fill serves both; a tab
// keeps every stage it was ever given.
#include <map>
#include <string>
#include <vector>

#include "gui/GuiRecords.h"
#include "vela_forms/core/Form.h"

class VELA_FORMS_API CGuiCtrlSongSelectStandard : public Gui::Core::Form {
 public:
  CGuiCtrlSongSelectStandard();
  ~CGuiCtrlSongSelectStandard() override;

  void onAttached() override;

  // Options in id order, the second selected when there are several; the stages in the
  // given order, the first selected and previewed. No stages keep the tab's choice.
  void fill(const std::vector<Gui::_tStageInfo>& stages, const std::map<int, std::wstring>& options);
  int selectedStage() const { return m_selectedStage; }
  // The id of the selected option; false when none is selected.
  bool selectedOption(int& id) const;
  const std::map<int, Gui::_tStageInfo>& stages() const { return m_stages; }

 private:
  void preview(const std::string& image);
  bool evListClick(const CEGUI::EventArgs& args);
  CEGUI::Window* child(const char* suffix) const;

  std::map<int, Gui::_tStageInfo> m_stages;
  int m_selectedStage = 0;
};

class VELA_FORMS_API CGuiCtrlSongSelectFreedom : public CGuiCtrlSongSelectStandard {
 public:
  CGuiCtrlSongSelectFreedom();
  ~CGuiCtrlSongSelectFreedom() override;
};
