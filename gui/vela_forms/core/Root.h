#pragma once
// The top of the framework: the interface root with its registered windows and frames,
// and the frames (one top-level layout each, showing a chosen set of registered windows).
#include <map>
#include <vector>

#include "vela_forms/core/Window.h"

namespace Gui {
namespace Core {

class Frame;
class Tooltip;

class VELA_FORMS_API Root : public Window {
 public:
  static Root* getSingleton();
  ~Root() override;

  virtual void updateAll(float elapsed);

  void create();
  void clear();
  Frame* loadFrame(const CEGUI::String& name);
  Frame* getFrame(const CEGUI::String& name) const;
  Frame* switchFrame(const CEGUI::String& name);
  const CEGUI::String& getCurrentFrameName() const { return m_currentFrame; }
  Window* getWindow(const CEGUI::String& name) const;
  void destroyWindow(const CEGUI::String& name);
  Tooltip* getTooltip(const CEGUI::String& name) const;
  void registerCeguiWindow(const CEGUI::String& name);
  CEGUI::Window* getRegisteredCeguiWindow(const CEGUI::String& name) const;
  CommandResult executeCommand(const std::vector<CEGUI::String>& args) override;

  // Registries for the window manager: the window is owned from then on (an older
  // window of the name is detached and deleted); tooltips are not owned.
  void addWindow(const CEGUI::String& name, Window* window);
  void addTooltip(const CEGUI::String& name, Tooltip* tooltip);
  void removeTooltip(const CEGUI::String& name);
  const std::map<CEGUI::String, Window*>& getWindows() const { return m_windows; }
  const std::map<CEGUI::String, Frame*>& getFrames() const { return m_frames; }

 private:
  Root();
  std::map<CEGUI::String, Frame*> m_frames;
  CEGUI::String m_currentFrame;
  std::map<CEGUI::String, Window*> m_windows;
  std::map<CEGUI::String, Tooltip*> m_tooltips;
  std::map<CEGUI::String, CEGUI::Window*> m_ceguiWindows;
};

class VELA_FORMS_API Frame : public Window {
 public:
  Frame();
  ~Frame() override;

  void onAttached() override;
  virtual void updateAll(float elapsed);
  virtual bool onPreFrameActivate();
  virtual bool onPreFrameDeactivate();
  virtual void onFrameActivated();
  virtual void onFrameDeactivated();

  bool addWindow(const CEGUI::String& name);
  void removeWindow(const CEGUI::String& name);
  void activate();
  void deactivate();
  const std::map<CEGUI::String, Window*>& getShownWindows() const { return m_shownWindows; }

 private:
  std::map<CEGUI::String, Window*> m_shownWindows;
};

}  // namespace Core
}  // namespace Gui
