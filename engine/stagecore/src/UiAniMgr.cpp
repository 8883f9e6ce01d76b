/*
 * Keeps animation templates by name and the animations attached to each CEGUI window, and builds
 * both from XML. Setting a window's "Anim" property clones the named template and attaches the
 * copy, which also hooks the window's rendering and destruction events. Each frame calls update()
 * and then render(), and the rendering hook draws the same animations again when CEGUI redraws the
 * window. The manager owns the templates and the attached animations, and it deletes the latter
 * when their window is destroyed. The loader reads elements in document order and builds
 * animations, properties and key frames through the manager.
 */
#include "stagecore/UiAniMgr.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <tinyxml.h>

#include "basekit/XmlText.h"
#include "oskit/Text.h"
#include "stagecore/CeguiCompat.h"
#include "stagecore/StageLog.h"

namespace Ci {

CUiAniMgr* CUiAniMgr::mpAniMgr = nullptr;

CUiAniMgr::CUiAniMgr() {
  // The static callback has no object of its own and reaches the manager through this pointer, so
  // the manager constructed last receives the "Anim" properties.
  mpAniMgr = this;
  CeguiCompat::setAnimPropertyHandler(&CUiAniMgr::propertyCallback);
}

CUiAniMgr::~CUiAniMgr() {
  // The hooks are cut first, so that no window can call back into a manager that is going away.
  for (auto& hook : m_hooks)
    for (auto& c : hook.second) c->disconnect();
  m_hooks.clear();
  for (auto& wnd : m_wndAnis)
    for (CUiAni* ani : wnd.second) delete ani;
  m_wndAnis.clear();
  for (auto& t : m_templates) delete t.second;
  m_templates.clear();
  // A manager constructed later has taken over the pointer and the handler, and must keep them.
  if (mpAniMgr == this) {
    mpAniMgr = nullptr;
    CeguiCompat::setAnimPropertyHandler(nullptr);
  }
}

void CUiAniMgr::setup(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    CUiAniLoader loader(this);
    loader.loadXmlFile(file, true);
  }
}

// An unknown template name attaches nothing, and the property still counts as accepted.
bool CUiAniMgr::propertyCallback(CEGUI::Window* window, const CEGUI::String& name, const CEGUI::String& value, void*) {
  if (name == "Anim" && mpAniMgr && window) {
    CUiAni* ani = mpAniMgr->cloneAni(window, value.c_str());
    if (ani) mpAniMgr->_attach(window, ani);
  }
  return true;
}

// The caller owns the copy until _attach() puts it in the manager's list.
CUiAni* CUiAniMgr::cloneAni(CEGUI::Window* window, const std::string& name) {
  CUiAni* tmpl = getTemplate(name);
  if (!tmpl) return nullptr;
  CUiAni* ani = tmpl->clone();
  ani->setWindow(window);
  return ani;
}

// A registered animation belongs to the manager and replaces a template of the same name. The old
// one is deleted, so no pointer to a template may be kept across this call; copies already
// attached to windows live on. An unregistered animation belongs to the caller.
CUiAni* CUiAniMgr::createAni(const std::string& name, bool registerIt) {
  auto* ani = new CUiAni(this, name);
  if (registerIt) {
    auto it = m_templates.find(name);
    if (it != m_templates.end()) {
      delete it->second;
      it->second = ani;
    } else {
      m_templates[name] = ani;
    }
  }
  return ani;
}

// XML with several animations attaches just the last one to the window. With registerIt, the
// others still become templates.
CUiAni* CUiAniMgr::createAni(CEGUI::Window* window, const std::string& xml, bool registerIt) {
  CUiAniLoader loader(this);
  CUiAni* ani = loader.loadXmlInMemory(xml.c_str(), registerIt);
  if (!ani) return nullptr;
  // A template stays the manager's own; the window gets a copy of it.
  if (registerIt) ani = ani->clone();
  ani->setWindow(window);
  _attach(window, ani);
  return ani;
}

CUiAni* CUiAniMgr::createAni(const CEGUI::String& windowName, const std::string& xml, bool registerIt) {
  CEGUI::Window* window = CeguiCompat::findWindow(windowName);
  if (!window) {
    stageLog(1, std::string("createAni: no window ") + Os::utf8ToGbk(windowName.c_str()));
    return nullptr;
  }
  return createAni(window, xml, registerIt);
}

// Removes the first animation of that name; a second one with the same name stays until the next
// call. When the window's last animation goes, its hooks go too.
void CUiAniMgr::destroyAni(CEGUI::Window* window, const std::string& name) {
  auto wnd = m_wndAnis.find(window);
  if (wnd == m_wndAnis.end()) return;
  std::vector<CUiAni*>& list = wnd->second;
  auto it = std::find_if(list.begin(), list.end(), [&](CUiAni* a) { return a->getName() == name; });
  if (it == list.end()) return;
  CUiAni* ani = *it;
  list.erase(it);
  delete ani;
  if (list.empty()) {
    m_wndAnis.erase(wnd);
    _unhook(window);
  }
}

// The new property belongs to the animation and replaces an earlier one of the same name, key
// frames included. Names other than "Image" and "Position" give null.
IUiAniProp* CUiAniMgr::createAniProp(CUiAni* ani, const std::string& propName) {
  if (!ani) return nullptr;
  IUiAniProp* prop = nullptr;
  if (propName == "Image")
    prop = new CUiAniPropImage(ani);
  else if (propName == "Position")
    prop = new CUiAniPropPosition(ani);
  else
    return nullptr;
  ani->setProp(propName, prop);
  return prop;
}

IUiAniProp* CUiAniMgr::createAniProp(CEGUI::Window* window, const std::string& aniName, const std::string& propName) {
  auto wnd = m_wndAnis.find(window);
  if (wnd == m_wndAnis.end()) return nullptr;
  for (CUiAni* ani : wnd->second)
    if (ani->getName() == aniName) return createAniProp(ani, propName);
  return nullptr;
}

IUiAniProp* CUiAniMgr::createAniProp(const CEGUI::String& windowName, const std::string& aniName,
                                     const std::string& propName) {
  return createAniProp(CeguiCompat::findWindow(windowName), aniName, propName);
}

void CUiAniMgr::update(float seconds) {
  // Truncated toward zero; a value beyond the 32-bit range (or not a number) is kept
  // inside it rather than converted undefined.
  const double exact = static_cast<double>(seconds) * 1000.0;
  // 0.0166 s gives 16 ms. Not-a-number is tested first because clamp would hand it through to the
  // cast.
  const int32_t ms = std::isnan(exact) ? 0 : static_cast<int32_t>(std::clamp<double>(exact, INT32_MIN, INT32_MAX));
  for (auto& wnd : m_wndAnis)
    for (CUiAni* ani : wnd.second) ani->update(ms);
}

void CUiAniMgr::render() {
  for (auto& wnd : m_wndAnis)
    for (CUiAni* ani : wnd.second) {
      // A stopped animation must not invalidate its window, or the window would be redrawn every
      // frame for nothing.
      if (!ani->playing()) continue;
      // What is drawn now lasts until CEGUI next redraws the window; the redraw hook
      // draws it again then, so each render pass shows it exactly once.
      if (wnd.first) wnd.first->invalidate();
      ani->render();
    }
}

CUiAni* CUiAniMgr::getTemplate(const std::string& name) const {
  auto it = m_templates.find(name);
  return it == m_templates.end() ? nullptr : it->second;
}

// Takes ownership of the animation. A null window gets a list but no hooks, and further animations
// on a window share the hooks made for the first, so that one redraw does not draw them twice.
void CUiAniMgr::_attach(CEGUI::Window* window, CUiAni* ani) {
  m_wndAnis[window].push_back(ani);
  if (!window || m_hooks.count(window)) return;
  std::vector<CEGUI::Event::Connection>& hooks = m_hooks[window];
  hooks.push_back(window->subscribeEvent(CEGUI::Window::EventRenderingEnded,
                                         CEGUI::Event::Subscriber(&CUiAniMgr::_onRenderingEnded, this)));
  hooks.push_back(window->subscribeEvent(CEGUI::Window::EventDestructionStarted,
                                         CEGUI::Event::Subscriber(&CUiAniMgr::_onDestructionStarted, this)));
}

// For a window that lives on: its connections must be cut here, as dropping them from the map
// alone would leave the subscriptions in place.
void CUiAniMgr::_unhook(CEGUI::Window* window) {
  auto it = m_hooks.find(window);
  if (it == m_hooks.end()) return;
  for (auto& c : it->second) c->disconnect();
  m_hooks.erase(it);
}

bool CUiAniMgr::_onRenderingEnded(const CEGUI::EventArgs& args) {
  CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  auto wnd = m_wndAnis.find(window);
  if (wnd == m_wndAnis.end()) return false;
  // No check for playing is needed, since render() returns at once when stopped.
  for (CUiAni* ani : wnd->second) ani->render();
  // False leaves the event unhandled as far as this subscriber is concerned.
  return false;
}

bool CUiAniMgr::_onDestructionStarted(const CEGUI::EventArgs& args) {
  // A window that goes takes its animations along; they would point at it otherwise.
  CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
  auto wnd = m_wndAnis.find(window);
  if (wnd != m_wndAnis.end()) {
    for (CUiAni* ani : wnd->second) delete ani;
    m_wndAnis.erase(wnd);
  }
  // The event is being fired: its slots must not be disconnected now; they go with the window.
  m_hooks.erase(window);
  return false;
}

// ---------------------------------------------------------------- CUiAniLoader

CUiAniLoader::~CUiAniLoader() = default;

// Failures to read the file are logged and give null instead of an exception, so setup() goes on
// with the next file.
CUiAni* CUiAniLoader::loadXmlFile(const std::string& file, bool registerIt) {
  std::string text;
  try {
    CEGUI::RawDataContainer data;
    CEGUI::System::getSingleton().getResourceProvider()->loadRawDataContainer(file, data, "");
    // The raw data carries its own length and need not end in a zero, so it is copied by size, and
    // before the container is unloaded.
    text.assign(reinterpret_cast<const char*>(data.getDataPtr()), data.getSize());
    CEGUI::System::getSingleton().getResourceProvider()->unloadRawDataContainer(data);
  } catch (const CEGUI::Exception& e) {
    stageLog(1, "UI animation file not loaded: " + file + ": " + Os::utf8ToGbk(e.getMessage().c_str()));
    return nullptr;
  } catch (const std::exception& e) {
    // The OGRE resource provider reports a missing file with its own exception.
    stageLog(1, "UI animation file not loaded: " + file + ": " + Os::utf8ToGbk(e.what()));
    return nullptr;
  }
  CUiAni* ani = loadXmlInMemory(text.c_str(), registerIt);
  if (!ani) stageLog(1, "UI animation file holds no animation: " + file);
  return ani;
}

CUiAni* CUiAniLoader::loadXmlInMemory(const char* text, bool registerIt) {
  if (!text) return nullptr;
  TiXmlDocument doc;
  if (!Co::parseXmlText(text, doc)) {
    stageLog(1, std::string("UI animation XML does not parse: ") + doc.ErrorDesc() + " (line " +
                    std::to_string(doc.ErrorRow()) + ")");
    return nullptr;
  }
  return _createAniByXmlInfo(doc, registerIt);
}

namespace {

enum class TimeRead { Absent, Read, Refused };

// A time attribute in milliseconds: leading decimal digits as TinyXML reads integers,
// but only from 0 to the largest 32-bit value. Text that is no number counts as absent.
TimeRead readTime(const TiXmlElement* e, const char* attr, int& value) {
  const char* text = e->Attribute(attr);
  if (!text) return TimeRead::Absent;
  // strtoll sets errno only on failure, so an old ERANGE would make a good number look out of
  // range.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return TimeRead::Absent;
  // "250ms" reads as 250 and "abc" counts as absent, while "-5" and "3000000000" are refused. The
  // caller's value changes only when a time is read.
  if (errno == ERANGE || v < 0 || v > INT32_MAX) {
    stageLog(1, std::string("UI animation: ") + attr + "=\"" + text + "\" refused, times run from 0 to " +
                    std::to_string(INT32_MAX) + " ms (line " + std::to_string(e->Row()) + ")");
    return TimeRead::Refused;
  }
  value = static_cast<int>(v);
  return TimeRead::Read;
}

}  // namespace

// Returns the last animation built, or null if there was none. With registerIt it is a template
// owned by the manager; otherwise the caller owns it. Elements are told apart by nesting and their
// "Name" attribute, and tag names are not looked at.
CUiAni* CUiAniLoader::_createAniByXmlInfo(TiXmlDocument& doc, bool registerIt) {
  CUiAni* last = nullptr;
  int value = 0;  // "TotalTime" and "Time" share it: a missing one reuses the last read
  for (TiXmlElement* aniElem = doc.FirstChildElement(); aniElem; aniElem = aniElem->NextSiblingElement()) {
    const char* name = aniElem->Attribute("Name");
    if (!name) {
      stageLog(1, "UI animation without a Name skipped");
      continue;
    }
    // An animation whose length is refused is left out whole.
    if (readTime(aniElem, "TotalTime", value) == TimeRead::Refused) continue;
    // Only the last unregistered animation of a document is handed on.
    if (last && !registerIt) delete last;
    CUiAni* ani = m_manager->createAni(name, registerIt);
    const char* loop = aniElem->Attribute("Loop");
    // Only the exact text "False" turns looping off; other text leaves the setting as it was
    // constructed.
    if (loop && std::string(loop) == "False") ani->loop(false);
    ani->setTotalTime(value);
    const char* initPlay = aniElem->Attribute("InitPlay");
    if (initPlay && std::string(initPlay) == "True") ani->setInitPlay(true);

    for (TiXmlElement* propElem = aniElem->FirstChildElement(); propElem; propElem = propElem->NextSiblingElement()) {
      const char* propName = propElem->Attribute("Name");
      if (!propName) continue;
      const std::string kind = propName;
      // The attribute holding a frame's value depends on the property: "Image" frames keep theirs
      // in "Imageset".
      const char* valueKey = kind == "Image" ? "Imageset" : kind == "Position" ? "Position" : nullptr;
      if (!valueKey) continue;
      // Both kinds that get this far are ones createAniProp() knows, so the result is not null. A
      // second element of the same kind replaces the first and its frames.
      auto* prop = static_cast<CUiAniProp<std::string>*>(m_manager->createAniProp(ani, kind));
      for (TiXmlElement* frame = propElem->FirstChildElement(); frame; frame = frame->NextSiblingElement()) {
        // After a TotalTime of 1000, a first frame without a "Time" lands at 1000.
        if (readTime(frame, "Time", value) == TimeRead::Refused) continue;  // that key frame only
        const char* v = frame->Attribute(valueKey);
        // A frame without its value attribute is still added at its time, with empty text.
        prop->addKeyFrame({value, v ? v : ""}, -1);
      }
    }
    last = ani;
  }
  return last;
}

}  // namespace Ci
