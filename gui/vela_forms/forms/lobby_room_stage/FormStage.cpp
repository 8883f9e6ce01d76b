#include "vela_forms/forms/lobby_room_stage/FormStage.h"

CGuiFormStage::CGuiFormStage() = default;
CGuiFormStage::~CGuiFormStage() = default;

void CGuiFormStage::setListener(void* listener) { m_listener = static_cast<IGuiStage::IListener*>(listener); }

void CGuiFormStage::onTimer(float elapsed) { noteTimer(elapsed); }

void CGuiFormStage::setMode(int /*mode*/, bool /*flag*/) {}
void CGuiFormStage::showGrade(unsigned /*kind*/) {}
void CGuiFormStage::setSongProgress(float /*progress*/) {}
void CGuiFormStage::startCountdown(float /*seconds*/) {}
void CGuiFormStage::updateCountdown(float /*elapsed*/) {}
void CGuiFormStage::setTimeText(const std::string& /*name*/) {}
void CGuiFormStage::setVolumeLevel(float /*level*/) {}
void CGuiFormStage::setScore(int /*score*/) {}
void CGuiFormStage::setWaveSentenceLines(const std::vector<int>& /*xs*/, int /*ignored*/) {}
void CGuiFormStage::showIdlePanel() {}
void CGuiFormStage::setSongInfo(const std::string& /*song*/, int /*unused*/, const std::string& /*singer*/,
                                const std::string& /*album*/) {}
void CGuiFormStage::reserved(int /*value1*/, int /*value2*/) {}
void CGuiFormStage::showSongInfoAnimation(const std::string& /*text1*/, const std::string& /*text2*/,
                                          const std::string& /*text3*/, const std::string& /*text4*/) {}
void CGuiFormStage::setPlayerCard(const Gui::_tGuiInitStage& /*info*/) {}
void CGuiFormStage::showScoreResult(const Gui::_tSingerScore& /*score*/) {}
void CGuiFormStage::showGiftResult(const std::string& /*text*/) {}
void CGuiFormStage::hideScoreResult() {}
void CGuiFormStage::hideGiftResult() {}
float CGuiFormStage::setFirstLyricLine(std::vector<Gui::_tGuiLyricInfo>& /*words*/, bool /*redraw*/) { return 0; }
float CGuiFormStage::setSecondLyricLine(std::vector<Gui::_tGuiLyricInfo>& /*words*/, bool /*redraw*/) { return 0; }
void CGuiFormStage::setWaveInfo(const std::vector<Gui::_tGuiWaveInfo>& /*notes*/, bool /*redraw*/) {}
void CGuiFormStage::setWaveCursor(const Gui::_tGuiLyricCursorInfo& /*cursor*/) {}
void CGuiFormStage::setWaveTime(float /*time*/) {}
void CGuiFormStage::setLyricTime(float /*seconds*/) {}
void CGuiFormStage::setLyricCursor(float /*time*/) {}
void CGuiFormStage::setLyricState(bool /*first*/) {}
void CGuiFormStage::clearWaveSentences() {}
void CGuiFormStage::setMicOff(bool /*off*/) {}
void CGuiFormStage::setMuted(bool /*muted*/) {}
void CGuiFormStage::setMuteTipVisible(bool /*visible*/) {}
void CGuiFormStage::setVoiceTrack(bool /*on*/) {}
void CGuiFormStage::showJudgement(unsigned /*kind*/) {}
void CGuiFormStage::setRoomInfo(int /*value*/, int /*total*/, int /*playerId*/, const std::string& /*name*/) {}
void CGuiFormStage::setRoomUserCount(int /*value*/) {}
void CGuiFormStage::updateRoomInfo(int /*value*/, int /*total*/, int /*playerId*/, const std::string& /*name*/) {}
void CGuiFormStage::setInfoVisible(bool visible) { note(visible ? "setInfoVisible true" : "setInfoVisible false"); }
void CGuiFormStage::setRoomSetInfoVisible(bool /*visible*/) {}
void CGuiFormStage::startEffects() {}
CGuiAffectorSet* CGuiFormStage::stopEffects() { return nullptr; }
void CGuiFormStage::hideMemberButton() {}
void CGuiFormStage::showMemberButton(bool /*enabled*/) {}
void CGuiFormStage::setFirstLineProgress(float /*progress*/) {}
void CGuiFormStage::setSecondLineProgress(float /*progress*/) {}
void CGuiFormStage::setBusy(bool /*busy*/) {}
void CGuiFormStage::setWaiting(bool /*waiting*/) {}
void CGuiFormStage::setButtonEnabled(int /*n*/, bool /*enabled*/) {}
void CGuiFormStage::showStageNotice(std::string /*text*/, int /*seconds*/) {}
void CGuiFormStage::clearStageNotice() {}
void CGuiFormStage::enableCursorEffect(int /*value*/) {}
void CGuiFormStage::flashWaveSegment(int /*noteIndex*/, int /*value*/) {}
