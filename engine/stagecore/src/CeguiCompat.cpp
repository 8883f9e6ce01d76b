/*
 * Lets callers name images as "set:A image:B" and windows by one global name, and turns both into
 * what CEGUI expects. Image values and property names are rewritten on their way in, by the direct
 * setters and by the callback that runs during a layout load. One shared registry follows the
 * window manager's created and destroyed events and ties full names to windows; lookup, renaming
 * and loading go through it. A load holds new windows back until its tree is complete, then
 * registers the tree's names together or destroys the tree on a clash. The tooltip and root window
 * helpers work on the default GUI context.
 */
#include "stagecore/CeguiCompat.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "oskit/Text.h"
#include "stagecore/StageLog.h"

namespace Ci {
namespace CeguiCompat {

// Turns "set:Main image:Close" into "Main/Close": the set key is at 0 and the image key at 9, so
// the set is the five characters from 4, "Main " before trimming, and the image is what follows
// 15. A value without both keys comes back unchanged, so names already in the slash form can pass
// through again.
CEGUI::String imageName(const CEGUI::String& value) {
  static const CEGUI::String setKey("set:");
  static const CEGUI::String imageKey("image:");
  CEGUI::String::size_type start = value.find_first_not_of(" \t");
  if (start == CEGUI::String::npos || value.compare(start, setKey.length(), setKey) != 0) return value;
  CEGUI::String::size_type img = value.find(imageKey, start);
  if (img == CEGUI::String::npos) return value;
  CEGUI::String set = value.substr(start + setKey.length(), img - start - setKey.length());
  CEGUI::String image = value.substr(img + imageKey.length());
  auto trim = [](CEGUI::String& s) {
    CEGUI::String::size_type a = s.find_first_not_of(" \t");
    CEGUI::String::size_type b = s.find_last_not_of(" \t");
    // Text of blanks alone has no first character to keep, and npos must not reach substr as a
    // start.
    s = a == CEGUI::String::npos ? CEGUI::String() : s.substr(a, b - a + 1);
  };
  trim(set);
  trim(image);
  return set + "/" + image;
}

// Gives null for an empty value, an absent image manager or an undefined image, so callers can
// test the result instead of catching an exception.
const CEGUI::Image* findImage(const CEGUI::String& value) {
  if (value.empty() || !CEGUI::ImageManager::getSingletonPtr()) return nullptr;
  CEGUI::String name = imageName(value);
  CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
  return images.isDefined(name) ? &images.get(name) : nullptr;
}

CEGUI::String imageName(const CEGUI::String& imageset, const CEGUI::String& image) { return imageset + "/" + image; }

const CEGUI::Image& getImage(const CEGUI::String& imageset, const CEGUI::String& image) {
  return CEGUI::ImageManager::getSingleton().get(imageName(imageset, image));
}

namespace {
// The area of a BasicImage is a protected member. Naming it through a derived struct is allowed
// and yields a pointer to a member of BasicImage itself, which then works on any BasicImage; no
// AreaPeek object is ever made.
struct AreaPeek : CEGUI::BasicImage {
  static const CEGUI::Rectf& of(const CEGUI::BasicImage& image) { return image.*(&AreaPeek::d_area); }
};
}  // namespace

// For a BasicImage this is the size of its rectangle on the texture, without the auto-scaling that
// the rendered size includes. Other image types expose no such rectangle here, so their rendered
// size has to do.
CEGUI::Sizef imageAreaSize(const CEGUI::Image& image) {
  if (const auto* basic = dynamic_cast<const CEGUI::BasicImage*>(&image)) return AreaPeek::of(*basic).getSize();
  return image.getRenderedSize();
}

CEGUI::String propertyName(const CEGUI::String& name) {
  if (name == "UnifiedAreaRect") return "Area";
  return name;
}

// Applied to the value of any property, not just image ones; that works because imageName leaves
// text alone unless it starts with "set:" and also holds "image:".
CEGUI::String propertyValue(const CEGUI::String& value) { return imageName(value); }

void setProperty(CEGUI::Window* window, const CEGUI::String& name, const CEGUI::String& value) {
  if (window) window->setProperty(propertyName(name), propertyValue(value));
}

CEGUI::String getProperty(const CEGUI::Window* window, const CEGUI::String& name) {
  return window ? window->getProperty(propertyName(name)) : CEGUI::String();
}

// ---- global window names --------------------------------------------------------

const char* const AbsoluteNameKey = "AbsoluteName";

namespace {

// Two maps hold the same pairs in opposite directions, so every change must touch both. Public
// methods call ready() first, which ties the maps to the current window manager. Outside a load a
// new window is registered at once under its own name; during a load it waits in m_pending,
// because its full name depends on parents that are not attached yet.
class WindowNames {
 public:
  // Subscribes to the current window manager; registers the windows it already holds.
  bool ready() {
    CEGUI::WindowManager* wm = CEGUI::WindowManager::getSingletonPtr();
    if (!wm) return false;
    // The address alone is not enough, since a new manager could be placed where the old one was;
    // the old connection would then be disconnected.
    if (wm == m_wm && m_created.isValid() && m_created->connected()) return true;
    // Entries from a former manager point to windows that went with it, so they are dropped before
    // the new manager's windows are read.
    m_byName.clear();
    m_byWindow.clear();
    m_pending.clear();
    m_wm = wm;
    m_created = wm->subscribeEvent(CEGUI::WindowManager::EventWindowCreated,
                                   CEGUI::Event::Subscriber(&WindowNames::onCreated, this));
    m_destroyed = wm->subscribeEvent(CEGUI::WindowManager::EventWindowDestroyed,
                                     CEGUI::Event::Subscriber(&WindowNames::onDestroyed, this));
    // Windows made before: their own names, else their paths.
    for (CEGUI::WindowManager::WindowIterator it = wm->getIterator(); !it.isAtEnd(); ++it) {
      CEGUI::Window* window = *it;
      if (isAuto(window->getName())) continue;
      if (!m_byName.count(window->getName()))
        add(window->getName(), window);
      else if (!m_byName.count(window->getNamePath()))
        add(window->getNamePath(), window);
    }
    return true;
  }

  CEGUI::Window* get(const CEGUI::String& name) {
    if (!ready()) return nullptr;
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
  }

  // Writes name only when the window is registered; otherwise the caller's string is left as it
  // was.
  bool nameOf(const CEGUI::Window* window, CEGUI::String& name) {
    if (!ready()) return false;
    auto it = m_byWindow.find(window);
    if (it == m_byWindow.end()) return false;
    name = it->second;
    return true;
  }

  // Loads a layout and registers its tree under full names. With the prefix "A_", a root "Shop"
  // with a child "List" gives "A_Shop" and "A_Shop/List". Returns null, with a log line for an
  // exception or a name clash, when the tree can't be used.
  CEGUI::Window* load(const CEGUI::String& file, const CEGUI::String& prefix, const CEGUI::String& group) {
    if (!ready()) return nullptr;
    // Marks where this load's windows begin in m_pending. A load started from inside another one,
    // for example by the animation handler, then settles only its own tail of the list.
    const size_t start = m_pending.size();
    ++m_loading;
    CEGUI::Window* root = nullptr;
    try {
      root = m_wm->loadLayoutFromFile(file, group, &layoutPropertyCallback, nullptr);
    } catch (const CEGUI::Exception& e) {
      --m_loading;
      // Windows that outlived the failed load still exist in the manager, so they get their own
      // names; those destroyed meanwhile have been set to null.
      registerLeftovers(start);
      stageLog(1, "layout not loaded: " + Os::utf8ToGbk(file.c_str()) + ": " + Os::utf8ToGbk(e.getMessage().c_str()));
      return nullptr;
    }
    --m_loading;
    if (!root) {
      registerLeftovers(start);
      return nullptr;
    }
    try {
      // A root carrying the AbsoluteName user string keeps its name without the prefix. The rename
      // must come before collect, because the children's full names are built from the root's.
      if (!prefix.empty() && !root->isUserStringDefined(AbsoluteNameKey)) root->setName(prefix + root->getName());
    } catch (const CEGUI::Exception& e) {
      stageLog(1, "layout not loaded: " + Os::utf8ToGbk(file.c_str()) + ": " + Os::utf8ToGbk(e.getMessage().c_str()));
      drop(root, start);
      return nullptr;
    }
    std::vector<std::pair<CEGUI::String, CEGUI::Window*>> names;
    collect(root, root->getName(), names);
    std::map<CEGUI::String, CEGUI::Window*> seen;
    // Every name is checked before the first one is added, both against the registry and against
    // the rest of this layout, so a clash leaves the existing entries untouched.
    for (auto& entry : names) {
      if (seen.count(entry.first) || m_byName.count(entry.first)) {
        stageLog(1, "layout not loaded: " + Os::utf8ToGbk(file.c_str()) + ": a window " +
                        Os::utf8ToGbk(entry.first.c_str()) + " exists");
        drop(root, start);
        return nullptr;
      }
      seen[entry.first] = entry.second;
    }
    for (auto& entry : names) add(entry.first, entry.second);
    // The tree's windows are registered by now and are skipped here; only strays created during
    // the load are left to handle.
    registerLeftovers(start);
    return root;
  }

  // Changes the window's own name and the full names that depend on it. If "Root/Box" is renamed
  // to "Bag", it becomes "Root/Bag" and its child "Root/Box/Ok" becomes "Root/Bag/Ok". Returns
  // false, with the registry unchanged, when another window holds the new full name or CEGUI
  // refuses the name.
  bool rename(CEGUI::Window* window, const CEGUI::String& name) {
    if (!window || !ready()) return false;
    CEGUI::String oldFull;
    if (!nameOf(window, oldFull)) oldFull = window->getName();
    CEGUI::String newFull = name;
    const CEGUI::String& own = window->getName();
    // The path in front is kept only if the full name ends in a slash and the window's own name.
    // Otherwise the full name is not a path to this window, and the new name replaces it whole.
    if (oldFull.length() > own.length() && oldFull.compare(oldFull.length() - own.length(), own.length(), own) == 0 &&
        oldFull[oldFull.length() - own.length() - 1] == '/')
      newFull = oldFull.substr(0, oldFull.length() - own.length()) + name;
    CEGUI::Window* holder = get(newFull);
    if (holder && holder != window) return false;
    try {
      window->setName(name);
    } catch (const CEGUI::Exception&) {
      return false;
    }
    // The subtree's names below the old full name move under the new one.
    std::vector<std::pair<const CEGUI::Window*, CEGUI::String>> moved;
    // The closing slash keeps "Box2/Ok" from matching when "Box" is renamed.
    const CEGUI::String oldPrefix = oldFull + "/";
    // Changes are gathered first, because adding and erasing entries would disturb the walk over
    // m_byWindow. The parent check is needed besides the prefix, since a window elsewhere may
    // carry a full name that merely looks like a path below this one.
    for (auto& entry : m_byWindow) {
      if (entry.first == window)
        moved.push_back({entry.first, newFull});
      else if (entry.second.compare(0, oldPrefix.length(), oldPrefix) == 0 && isBelow(entry.first, window))
        moved.push_back({entry.first, newFull + "/" + entry.second.substr(oldPrefix.length())});
    }
    // A window without an entry so far, such as one whose name was taken when it was created, gets
    // one now.
    if (!m_byWindow.count(window)) moved.push_back({window, newFull});
    // All old names are erased before any new one is added, so no moved window finds its new name
    // blocked by the old name of another.
    for (auto& entry : moved) {
      auto old = m_byWindow.find(entry.first);
      if (old != m_byWindow.end()) {
        m_byName.erase(old->second);
        m_byWindow.erase(old);
      }
    }
    for (auto& entry : moved) {
      if (!m_byName.count(entry.second)) add(entry.second, const_cast<CEGUI::Window*>(entry.first));
    }
    return true;
  }

 private:
  // Counts a window as below itself, as the walk starts at the window and not at its parent.
  static bool isBelow(const CEGUI::Window* window, const CEGUI::Window* ancestor) {
    for (const CEGUI::Window* w = window; w; w = w->getParent())
      if (w == ancestor) return true;
    return false;
  }

  // CEGUI gives unnamed windows generated names with this seven-character start; nobody looks them
  // up, so they stay out when windows are registered by their own names.
  static bool isAuto(const CEGUI::String& name) { return name.compare(0, 7, "__auto_") == 0; }

  // Walks the tree depth first, parents before children. A child with the AbsoluteName user string
  // starts a new path: its full name is its own name, and its descendants build on that instead of
  // on the path from the root.
  static void collect(CEGUI::Window* window, const CEGUI::String& full,
                      std::vector<std::pair<CEGUI::String, CEGUI::Window*>>& names) {
    names.push_back({full, window});
    for (size_t i = 0; i < window->getChildCount(); ++i) {
      CEGUI::Window* child = window->getChildAtIdx(i);
      collect(child, child->isUserStringDefined(AbsoluteNameKey) ? child->getName() : full + "/" + child->getName(),
              names);
    }
  }

  // Gives up the window's earlier name first, so that a window never has two entries in m_byName.
  // The caller must have made sure that the new name is free.
  void add(const CEGUI::String& name, CEGUI::Window* window) {
    auto old = m_byWindow.find(window);
    if (old != m_byWindow.end()) {
      m_byName.erase(old->second);
      m_byWindow.erase(old);
    }
    m_byName[name] = window;
    m_byWindow[window] = name;
  }

  void remove(const CEGUI::Window* window) {
    auto it = m_byWindow.find(window);
    if (it != m_byWindow.end()) {
      m_byName.erase(it->second);
      m_byWindow.erase(it);
    }
    // Entries are set to null rather than erased, because running loads hold start positions into
    // this list that must stay valid.
    for (auto& pending : m_pending)
      if (pending == window) pending = nullptr;
  }

  // Windows created during a load that are not part of its tree keep their own names.
  void registerLeftovers(size_t start) {
    for (size_t i = start; i < m_pending.size(); ++i) {
      CEGUI::Window* window = m_pending[i];
      if (window && !m_byWindow.count(window)) addOwn(window);
    }
    m_pending.resize(start);
  }

  // Takes the load's windows off the waiting list, then destroys the tree; the destroyed event
  // clears whatever the maps still hold for it.
  void drop(CEGUI::Window* root, size_t start) {
    m_pending.resize(start);
    m_wm->destroyWindow(root);
  }

  // The first holder of a name keeps it. A later window with the same name is only logged and
  // stays out of the maps, though it can still be renamed into them.
  void addOwn(CEGUI::Window* window) {
    const CEGUI::String& name = window->getName();
    if (isAuto(name)) return;
    if (m_byName.count(name)) {
      stageLog(1, "window name in use: " + Os::utf8ToGbk(name.c_str()));
      return;
    }
    add(name, window);
  }

  bool onCreated(const CEGUI::EventArgs& args) {
    CEGUI::Window* window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (m_loading)
      m_pending.push_back(window);
    else
      addOwn(window);
    return false;
  }

  bool onDestroyed(const CEGUI::EventArgs& args) {
    remove(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    return false;
  }

  CEGUI::WindowManager* m_wm = nullptr;
  CEGUI::Event::Connection m_created, m_destroyed;
  std::map<CEGUI::String, CEGUI::Window*> m_byName;
  // Keyed by address, so an entry must go when its window is destroyed; onDestroyed sees to that.
  std::map<const CEGUI::Window*, CEGUI::String> m_byWindow;
  // Windows created during loads, in order of creation; null marks one destroyed before its load
  // ended.
  std::vector<CEGUI::Window*> m_pending;
  // A count and not a flag, so that the end of an inner load does not end the waiting of the outer
  // one.
  int m_loading = 0;
};

WindowNames& names() {
  static WindowNames instance;
  return instance;
}

}  // namespace

bool isWindowPresent(const CEGUI::String& fullName) { return names().get(fullName) != nullptr; }

CEGUI::Window* getWindow(const CEGUI::String& fullName) { return names().get(fullName); }

// An unregistered window still answers with its own name; null gives an empty string.
CEGUI::String windowName(const CEGUI::Window* window) {
  if (!window) return CEGUI::String();
  CEGUI::String name;
  if (names().nameOf(window, name)) return name;
  return window->getName();
}

bool renameWindow(CEGUI::Window* window, const CEGUI::String& name) { return names().rename(window, name); }

// Tries the registry first, then compares own names over all windows. The second step finds a
// nested window by its short name, "Ok" for "Root/Ok"; when several share it, the first one in the
// manager's order is returned.
CEGUI::Window* findWindow(const CEGUI::String& globalName) {
  if (!CEGUI::WindowManager::getSingletonPtr()) return nullptr;
  if (CEGUI::Window* window = names().get(globalName)) return window;
  for (CEGUI::WindowManager::WindowIterator it = CEGUI::WindowManager::getSingleton().getIterator(); !it.isAtEnd();
       ++it) {
    CEGUI::Window* window = *it;
    if (window->getName() == globalName) return window;
  }
  return nullptr;
}

// Reads text such as "x:12 y:-4" into (12, -4). Both numbers must be present, otherwise point
// keeps its value and the result is false.
bool readPoint(const CEGUI::String& value, CEGUI::Vector2f& point) {
  float x = 0, y = 0;
  if (std::sscanf(value.c_str(), " x:%g y:%g", &x, &y) != 2) return false;
  point = CEGUI::Vector2f(x, y);
  return true;
}

CEGUI::Window* getGuiSheet() {
  if (!CEGUI::System::getSingletonPtr()) return nullptr;
  return CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
}

void setGuiSheet(CEGUI::Window* sheet) {
  if (CEGUI::System::getSingletonPtr()) CEGUI::System::getSingleton().getDefaultGUIContext().setRootWindow(sheet);
}

namespace {
AnimPropertyHandler g_animHandler = nullptr;
}

void setAnimPropertyHandler(AnimPropertyHandler handler) { g_animHandler = handler; }
AnimPropertyHandler getAnimPropertyHandler() { return g_animHandler; }

// CEGUI calls this for each property in a layout before setting it. Name and value are references,
// so rewriting them changes what is set, and returning false makes the loader skip the property.
// "Anim" takes that way because it is kept as a user string and passed to the handler instead.
bool layoutPropertyCallback(CEGUI::Window* window, CEGUI::String& name, CEGUI::String& value, void* userData) {
  if (name == "Anim") {
    window->setUserString(name, value);
    if (g_animHandler) g_animHandler(window, name, value, userData);
    return false;
  }
  name = propertyName(name);
  value = propertyValue(value);
  return true;
}

CEGUI::Window* loadLayout(const CEGUI::String& file, const CEGUI::String& group) {
  return loadWindowLayout(file, "", group);
}

CEGUI::Window* loadWindowLayout(const CEGUI::String& file, const CEGUI::String& prefix, const CEGUI::String& group) {
  if (!CEGUI::WindowManager::getSingletonPtr()) return nullptr;
  return names().load(file, prefix, group);
}

// ---- imagesets --------------------------------------------------------------------

bool isImagesetDefined(const CEGUI::String& imageset) {
  if (!CEGUI::ImageManager::getSingletonPtr() || imageset.empty()) return false;
  // With the slash included, asking for "Main" does not match images of a set called "Main2".
  const CEGUI::String prefix = imageset + "/";
  for (CEGUI::ImageManager::ImageIterator it = CEGUI::ImageManager::getSingleton().getIterator(); !it.isAtEnd(); ++it) {
    if (it.getCurrentKey().compare(0, prefix.length(), prefix) == 0) return true;
  }
  return false;
}

// Gives a single picture the form of an imageset: a texture under the set's name and one image,
// "<set>/full_image", covering it. The CEGUI system and its renderer must exist already.
void createImagesetFromImageFile(const CEGUI::String& imageset, const CEGUI::String& file, const CEGUI::String& group) {
  CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
  CEGUI::Texture& texture = renderer->isTextureDefined(imageset) ? renderer->getTexture(imageset)
                                                                 : renderer->createTexture(imageset, file, group);
  try {
    auto& image = static_cast<CEGUI::BasicImage&>(
        CEGUI::ImageManager::getSingleton().create("BasicImage", imageName(imageset, "full_image")));
    image.setTexture(&texture);
    // The original data size is that of the picture in the file; the texture itself may be larger
    // if the renderer pads it.
    image.setArea(CEGUI::Rectf(CEGUI::Vector2f(0, 0), texture.getOriginalDataSize()));
    image.setAutoScaled(CEGUI::ASM_Disabled);
  } catch (...) {
    renderer->destroyTexture(texture);
    throw;
  }
}

void destroyImageset(const CEGUI::String& imageset) {
  if (!CEGUI::ImageManager::getSingletonPtr() || imageset.empty()) return;
  CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
  const CEGUI::String prefix = imageset + "/";
  // Names are collected first, since destroying an image during the walk would break the iterator.
  std::vector<CEGUI::String> doomed;
  for (CEGUI::ImageManager::ImageIterator it = images.getIterator(); !it.isAtEnd(); ++it) {
    if (it.getCurrentKey().compare(0, prefix.length(), prefix) == 0) doomed.push_back(it.getCurrentKey());
  }
  for (const CEGUI::String& name : doomed) images.destroy(name);
  // The texture goes last, after the images that refer to it.
  CEGUI::Renderer* renderer = CEGUI::System::getSingletonPtr() ? CEGUI::System::getSingleton().getRenderer() : nullptr;
  if (renderer && renderer->isTextureDefined(imageset)) renderer->destroyTexture(imageset);
}

// ---- modal window -----------------------------------------------------------------

CEGUI::Window* getModalWindow() {
  if (!CEGUI::System::getSingletonPtr()) return nullptr;
  return CEGUI::System::getSingleton().getDefaultGUIContext().getModalWindow();
}

bool getModalState(const CEGUI::Window* window) { return window && window->getModalState(); }

void setModalState(CEGUI::Window* window, bool modal) {
  if (window && CEGUI::System::getSingletonPtr()) window->setModalState(modal);
}

// ---- default tooltip ----------------------------------------------------------------

namespace {

// Holds the offset from the mouse as text on the tip itself, so the handler needs no state of its
// own.
const CEGUI::String kExcursionKey("TooltipExcursion");
const CEGUI::String kExcursionBusy("TooltipExcursionBusy");

// Runs after every move of the tip, positionSelf's included, and places it again.
bool excursionMoved(const CEGUI::EventArgs& args) {
  CEGUI::Window* tip = dynamic_cast<CEGUI::Window*>(static_cast<const CEGUI::ElementEventArgs&>(args).element);
  CEGUI::Vector2f offset;
  if (!tip || !tip->isUserStringDefined(kExcursionKey) || !readPoint(tip->getUserString(kExcursionKey), offset))
    return false;
  // The setPosition call below raises the moved event again; this check ends that inner call and
  // prevents endless recursion.
  if (tip->isUserStringDefined(kExcursionBusy) && tip->getUserString(kExcursionBusy) == "1") return false;
  const CEGUI::Vector2f mouse = tip->getGUIContext().getMouseCursor().getPosition();
  const CEGUI::Sizef screen = tip->getRootContainerSize();
  const CEGUI::Sizef size = tip->getUnclippedOuterRect().get().getSize();
  CEGUI::Vector2f position = mouse + offset;
  // A tip that would cross the right edge goes to the left of the mouse. On a screen 800 wide,
  // with the mouse at 780, offset 10 and width 100, 890 is too far, so x becomes 780 - 100 - 5 =
  // 675. The bottom edge works the same way.
  if (position.d_x + size.d_width > screen.d_width) position.d_x = mouse.d_x - size.d_width - 5;
  if (position.d_y + size.d_height > screen.d_height) position.d_y = mouse.d_y - size.d_height - 5;
  tip->setUserString(kExcursionBusy, "1");
  tip->setPosition(CEGUI::UVector2(CEGUI::UDim(0, position.d_x), CEGUI::UDim(0, position.d_y)));
  tip->setUserString(kExcursionBusy, "");
  return false;
}

}  // namespace

// Makes the tip appear at a fixed offset from the mouse. The offset is written in the format
// readPoint expects and is read back at each move, so a later call with the same tip only needs to
// replace the text.
CEGUI::Tooltip* setDefaultTooltip(const CEGUI::String& type, float hoverTime, const CEGUI::Vector2f& excursion) {
  if (!CEGUI::System::getSingletonPtr()) return nullptr;
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  context.setDefaultTooltipType(type);
  CEGUI::Tooltip* tip = context.getDefaultTooltipObject();
  if (!tip) return nullptr;
  tip->setHoverTime(hoverTime);
  char text[64];
  std::snprintf(text, sizeof text, "x:%g y:%g", excursion.d_x, excursion.d_y);
  // Must be read before the key is set: its presence shows that this tip already has the handler,
  // and a second subscription would run it twice for each move.
  const bool subscribed = tip->isUserStringDefined(kExcursionKey);
  tip->setUserString(kExcursionKey, text);
  if (!subscribed) tip->subscribeEvent(CEGUI::Window::EventMoved, CEGUI::Event::Subscriber(&excursionMoved));
  return tip;
}

void drawImage(CEGUI::Window* window, const CEGUI::Image& image, const CEGUI::Rectf& dest, const CEGUI::Rectf* clip,
               const CEGUI::ColourRect& colours) {
  if (window) image.render(window->getGeometryBuffer(), dest, clip, colours);
}

}  // namespace CeguiCompat
}  // namespace Ci
