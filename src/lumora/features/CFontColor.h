#pragma once
// The font-colour chooser: the colour window's folder and the loudspeaker input's colour.
#include <string>

class IGuiMgr;

class CFontColor {
 public:
  explicit CFontColor(IGuiMgr* gui) : m_gui(gui) {}
  virtual ~CFontColor() = default;

  // The folder, "\" turned into "/", to the colour window.
  void setDataDir(const std::string& dir);
  // The loudspeaker input's font colour. Returns 0.
  int applyToSpeakerSend(const std::string& colour);

 private:
  IGuiMgr* m_gui;
};
