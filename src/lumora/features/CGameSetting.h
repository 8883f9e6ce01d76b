#pragma once
// The user's sound, microphone, camera and scene-display choices: two XML files under the
// media root's user folder (the audio/video file shared by all users of the installation,
// the scene file per user), pushed to the audio/video facade, the setup window and the
// scene. Listener of the sound panel (window 29). Main thread.
#include "gui/IGuiMgr.h"

namespace Av {
class IAv;
}
class ISceneBase;
class CGameInfo;

class CGameSetting : public IGuiSetSound::IListener {
 public:
  CGameSetting(Av::IAv* av, IGuiMgr* gui, ISceneBase* scene, CGameInfo* gameInfo);
  ~CGameSetting() override = default;

  // Window 29.
  void registerListener();
  // Reads and applies the settings; false only without the facade or the window manager.
  bool load(int userId);
  // Collects the settings from the setup window, writes both files and applies them;
  // nothing for id 0 or without the window manager.
  void save(int userId);
  // Hides the sound panel when it is shown.
  void closeWindow();

  // The panel's music, microphone and master volume and mix factor, applied at once and
  // written into the setup window's record.
  void onVolumeChanged(const Gui::_tGuiSoundInfo* sound) override;
  // Saves for the user of the last load.
  void onClose() override;

 private:
  Av::IAv* m_av;
  IGuiMgr* m_gui;
  ISceneBase* m_scene;
  float m_musicVolume = -1.0f;
  float m_micVolume = -1.0f;
  float m_masterVolume = -1.0f;
  float m_micMixFactor = -1.0f;
  int m_userId = 0;
  CGameInfo* m_gameInfo;
  bool m_saved = false;
};
