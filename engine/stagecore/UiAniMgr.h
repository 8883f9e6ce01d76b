#pragma once
// The UI animation manager: templates read from animation files, animations attached to
// windows (by a layout's "Anim" property or from XML text), advanced and drawn each frame.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "stagecore/StagecoreApi.h"
#include "stagecore/UiAni.h"

class TiXmlDocument;

namespace Ci {

class STAGECORE_API CUiAniMgr {
 public:
  typedef std::map<CEGUI::Window*, std::vector<CUiAni*>> WndAniMap;

  CUiAniMgr();
  virtual ~CUiAniMgr();
  CUiAniMgr(const CUiAniMgr&) = delete;
  CUiAniMgr& operator=(const CUiAniMgr&) = delete;

  // The manager constructed last.
  static CUiAniMgr* mpAniMgr;

  // Registers the animations of each file as templates.
  void setup(const std::vector<std::string>& files);

  // "Anim": attaches a clone of the named template to the window. Always true.
  static bool propertyCallback(CEGUI::Window* window, const CEGUI::String& name, const CEGUI::String& value,
                               void* userData);

  // A clone of the template bound to the window, not attached; null for an unknown name.
  CUiAni* cloneAni(CEGUI::Window* window, const std::string& name);
  // A new animation without window; registered ones replace the template of that name.
  CUiAni* createAni(const std::string& name, bool registerIt);
  // The animation of the XML text, attached to the window (a clone of it when registered).
  CUiAni* createAni(CEGUI::Window* window, const std::string& xml, bool registerIt);
  CUiAni* createAni(const CEGUI::String& windowName, const std::string& xml, bool registerIt);
  // Detaches and deletes the first animation of that name on the window.
  void destroyAni(CEGUI::Window* window, const std::string& name);

  // "Image" or "Position" property for the animation; null for other names.
  IUiAniProp* createAniProp(CUiAni* ani, const std::string& propName);
  IUiAniProp* createAniProp(CEGUI::Window* window, const std::string& aniName, const std::string& propName);
  IUiAniProp* createAniProp(const CEGUI::String& windowName, const std::string& aniName, const std::string& propName);

  // Advances every window animation by the seconds (as whole milliseconds).
  void update(float seconds);
  // Draws every playing window animation.
  void render();

  CUiAni* getTemplate(const std::string& name) const;
  WndAniMap& _getWndAniMap() { return m_wndAnis; }

 private:
  void _attach(CEGUI::Window* window, CUiAni* ani);
  void _unhook(CEGUI::Window* window);
  bool _onRenderingEnded(const CEGUI::EventArgs& args);
  bool _onDestructionStarted(const CEGUI::EventArgs& args);

  std::map<std::string, CUiAni*> m_templates;
  WndAniMap m_wndAnis;
  std::map<CEGUI::Window*, std::vector<CEGUI::Event::Connection>> m_hooks;
};

// Reads UI animation XML into animations of a manager.
class STAGECORE_API CUiAniLoader {
 public:
  explicit CUiAniLoader(CUiAniMgr* manager) : m_manager(manager) {}
  virtual ~CUiAniLoader();

  // Loads a file through CEGUI's resource provider; null and a log line when it
  // cannot be read or parsed.
  CUiAni* loadXmlFile(const std::string& file, bool registerIt);
  // Null and a log line when the text does not parse.
  CUiAni* loadXmlInMemory(const char* text, bool registerIt);

 private:
  CUiAni* _createAniByXmlInfo(TiXmlDocument& doc, bool registerIt);

  CUiAniMgr* m_manager;
};

}  // namespace Ci
