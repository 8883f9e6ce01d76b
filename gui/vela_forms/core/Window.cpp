/*
 * Binds wrapper objects to CEGUI windows through a stored window name, which is empty while
 * unbound and which later operations resolve again. Binding goes from loadLayout or attachByName
 * into attach, which stores the name, raises the registered top children, subscribes the event
 * handlers, creates the layoutboxes and finally calls onAttached. After that CEGUI events enter
 * through the ev handlers, which unpack the arguments and call the matching virtual hook. detach
 * undoes this and must run before the object dies, since the subscriptions hold its address.
 * DynamicImage builds on the same cycle by collecting its pictures in onAttached.
 */
#include "vela_forms/core/Window.h"

#include <algorithm>

#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/core/PlainText.h"

namespace Gui {
namespace Core {

namespace Compat = Ci::CeguiCompat;

namespace {
// Set by the system object while it lives.
Window::ModalLeave g_modalLeave = nullptr;
}  // namespace

Object::Object() = default;
Object::~Object() = default;
void Object::update(float) {}

CommandTarget::CommandTarget() = default;
CommandTarget::~CommandTarget() = default;

WindowVector::~WindowVector() = default;

// Null elements are skipped, and the comparison uses getName, the name attach copies into m_name,
// so an element keeps matching after it has been detached.
int WindowVector::indexOf(const CEGUI::String& name) const {
  for (size_t i = 0; i < size(); ++i) {
    if ((*this)[i] && (*this)[i]->getName() == name) return static_cast<int>(i);
  }
  return -1;
}

Window::Window() = default;

Window::~Window() {
  // Virtual calls made from here reach only Window's own hooks, because the derived part is
  // already gone. A class that needs its own onDetached or onPreDetach to run must call detach in
  // its own destructor, as DynamicImage does.
  detach();
  if (m_ownedWindow) {
    // Destroyed by name: the pointer may be stale when CEGUI destroyed the window itself.
    CEGUI::Window* owned = m_ownedWindow;
    m_ownedWindow = nullptr;
    // The manager may already be gone at shutdown, and isAlive compares the pointer with the
    // living windows before it is used.
    if (CEGUI::WindowManager::getSingletonPtr() && CEGUI::WindowManager::getSingleton().isAlive(owned))
      CEGUI::WindowManager::getSingleton().destroyWindow(owned);
  }
  for (Window* box : m_layoutboxes) delete box;
}

void Window::update(float) {}
// An override that returns false stops attach before the new window is bound; by then the earlier
// binding has already been released.
bool Window::onPreAttach() { return true; }
// An override that returns false makes detach return at once, with the name, connections and
// layoutboxes all kept.
bool Window::onPreDetach() { return true; }
void Window::onAttached() {}
void Window::onDetached() {}
void Window::onZOrderRefreshed() {}
void Window::onShownInFrame() {}
void Window::onActivated() {}
void Window::onDeactivated() {}
void Window::onZOrderChanged() {}
void Window::onMouseEnters() {}
void Window::onMouseLeaves() {}
void Window::onMouseMove(const CEGUI::Vector2f&, const CEGUI::Vector2f&, unsigned) {}
void Window::onMouseWheel(float) {}
void Window::onMouseButtonDown(CEGUI::MouseButton) {}
void Window::onMouseButtonUp(CEGUI::MouseButton) {}
void Window::onMouseClick(CEGUI::MouseButton) {}
void Window::onMouseDoubleClick(CEGUI::MouseButton) {}
void Window::onMouseTripleClick(CEGUI::MouseButton) {}
void Window::onKeyDown(CEGUI::Key::Scan, unsigned) {}
void Window::onKeyUp(CEGUI::Key::Scan, unsigned) {}
void Window::onCharacterKey(CEGUI::utf32, unsigned) {}
void Window::onVertScroll(float) {}
void Window::onHorzScroll(float) {}

namespace {
// The text is built on the first call and then shared, so callers get a reference that stays
// valid.
const CEGUI::String& helpText() {
  static const CEGUI::String text(
      "\nGui::Core::Window Commands:\n\n"
      "     ?            print help information.\n"
      "     help         print help information.\n"
      "     show         show window.\n"
      "     hide         hide window.\n"
      "     setposition  set window position,");
  return text;
}
}  // namespace

// The first argument selects the command. An empty list or an unknown word gives back a default
// result, and show and hide do nothing while unbound.
CommandResult Window::executeCommand(const std::vector<CEGUI::String>& args) {
  CommandResult result;
  if (args.empty()) return result;
  if (args[0] == "?" || args[0] == "help") {
    result.text = helpText();
  } else if (args[0] == "show" || args[0] == "hide") {
    if (isAttached()) setVisible(args[0] == "show");
  }
  return result;
}

// ---- binding ------------------------------------------------------------------------

bool Window::loadLayout(const CEGUI::String& name, const CEGUI::String& prefix) {
  detach();
  if (!CEGUI::WindowManager::getSingletonPtr()) return false;
  // A window already present under this name is reused; the layout is loaded only when the lookup
  // finds none.
  CEGUI::Window* window = findCeguiWindow(name);
  if (!window) {
    window = Compat::loadWindowLayout(name + Names::LayoutSuffix, prefix);
    if (!window) {
      guiLog(1, "layout not loaded: " + Ci::CUtility::CeguiString2mbc(name + Names::LayoutSuffix));
      return false;
    }
  }
  // Ownership is taken before attach runs, so the destructor destroys the window even when
  // onPreAttach refuses the binding. This applies to a reused window as well as to a freshly
  // loaded one.
  m_ownedWindow = window;
  return attach(window);
}

bool Window::attach(CEGUI::Window* window) {
  if (!window) return false;
  detach();
  if (!onPreAttach()) return false;
  window->setRiseOnClickEnabled(true);
  // The name has to be set before the steps below: the z-order refresh, the scrollbar lookups and
  // the layoutbox names all start from it.
  m_windowName = Compat::windowName(window);
  // Top children registered before binding are raised here. The layoutboxes do not exist yet, so
  // this call reaches only the window's own children.
  refreshZOrder();

  typedef bool (Window::*Handler)(const CEGUI::EventArgs&);
  // The table holds addresses of CEGUI's event name strings, not copies, and pairs each with the
  // handler that receives it.
  static const struct {
    const CEGUI::String* event;
    Handler handler;
  } events[] = {
      {&CEGUI::Window::EventZOrderChanged, &Window::evZOrderChanged},
      {&CEGUI::Window::EventMouseEntersSurface, &Window::evMouseEnters},
      {&CEGUI::Window::EventMouseLeavesSurface, &Window::evMouseLeaves},
      {&CEGUI::Window::EventMouseMove, &Window::evMouseMove},
      {&CEGUI::Window::EventMouseWheel, &Window::evMouseWheel},
      {&CEGUI::Window::EventMouseButtonDown, &Window::evMouseButtonDown},
      {&CEGUI::Window::EventMouseButtonUp, &Window::evMouseButtonUp},
      {&CEGUI::Window::EventMouseClick, &Window::evMouseClick},
      {&CEGUI::Window::EventMouseDoubleClick, &Window::evMouseDoubleClick},
      {&CEGUI::Window::EventMouseTripleClick, &Window::evMouseTripleClick},
      {&CEGUI::Window::EventKeyDown, &Window::evKeyDown},
      {&CEGUI::Window::EventKeyUp, &Window::evKeyUp},
      {&CEGUI::Window::EventCharacterKey, &Window::evCharacterKey},
      {&CEGUI::Window::EventActivated, &Window::evActivated},
      {&CEGUI::Window::EventDeactivated, &Window::evDeactivated},
  };
  // Each subscription captures this object's address, so the connection is stored for detach to
  // disconnect; otherwise CEGUI could call into a destroyed wrapper.
  for (const auto& e : events)
    addConnection(window->subscribeEvent(*e.event, CEGUI::Event::Subscriber(e.handler, this)));

  // Scroll events are fired by the scrollbar child and not by the bound window, so they need a
  // subscription of their own. A window without the child simply gets none.
  if (CEGUI::Window* bar = getVertScrollbar())
    addConnection(bar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                                      CEGUI::Event::Subscriber(&Window::evVertScroll, this)));
  if (CEGUI::Window* bar = getHorzScrollbar())
    addConnection(bar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged,
                                      CEGUI::Event::Subscriber(&Window::evHorzScroll, this)));

  // Index 0 tries the plain name and 1 to 19 add the number, so at most 20 boxes are made. A
  // missing number is skipped and does not end the search: with the plain name and number 3
  // present, two boxes result.
  for (int i = 0; i < 20; ++i) {
    CEGUI::String candidate = m_windowName + "/" + Names::LayoutAutoLoad;
    if (i > 0) candidate += CEGUI::PropertyHelper<int>::toString(i);
    if (!findCeguiWindow(candidate)) continue;
    Layoutbox* box = new Layoutbox();
    box->attachByName(candidate);
    m_layoutboxes.push_back(box);
  }

  // The hook runs last, so an override can already use the name, the connections and the
  // layoutboxes.
  m_name = m_windowName;
  onAttached();
  return true;
}

bool Window::attachByName(const CEGUI::String& name) {
  CEGUI::Window* window = findCeguiWindow(name);
  if (!window) return false;
  return attach(window);
}

// Releases the binding but leaves the CEGUI window itself alone. The top child list and m_name are
// kept, so a later attach applies the same order again.
void Window::detach() {
  if (m_windowName.empty() || !onPreDetach()) return;
  // The boxes go first, while this object's window name is still set.
  for (Window* box : m_layoutboxes) {
    box->onDetached();
    delete box;
  }
  m_layoutboxes.clear();
  for (CEGUI::Event::Connection& connection : m_connections) {
    if (connection.isValid()) connection->disconnect();
  }
  m_connections.clear();
  // The name is cleared before the hook, so inside onDetached getCeguiWindow returns null and
  // isAttached is false.
  m_windowName = CEGUI::String();
  onDetached();
}

CEGUI::Window* Window::getCeguiWindow() const {
  if (m_windowName.empty()) return nullptr;
  return findCeguiWindow(m_windowName);
}

// Invalid connections are dropped here, which lets callers pass the result of subscribeEvent on
// without checking it.
void Window::addConnection(const CEGUI::Event::Connection& connection) {
  if (connection.isValid()) m_connections.push_back(connection);
}

// ---- showing and order ---------------------------------------------------------------

void Window::setVisible(bool visible) {
  if (CEGUI::Window* window = getCeguiWindow()) window->setVisible(visible);
}

void Window::hide() {
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  // A window that is not modal has no place on the modal stack, so this path ends without calling
  // the leave callback.
  if (!Compat::getModalState(window)) {
    window->setZOrderingEnabled(true);
    Compat::setModalState(window, false);
    window->hide();
    return;
  }
  window->hide();
  window->setZOrderingEnabled(true);
  // The modal state is released before the callback runs, because the callback may hand it to
  // another form and a later release here would come after that.
  Compat::setModalState(window, false);
  if (g_modalLeave) g_modalLeave(this);
}

// There is one callback for all wrappers. Passing null makes hide skip the call.
void Window::setModalLeave(ModalLeave leave) { g_modalLeave = leave; }

void Window::refreshZOrder() {
  for (Window* box : m_layoutboxes) box->refreshZOrder();
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  // The list is walked backwards because each moveToFront puts its child above those moved before.
  // For the list A, B, first B is raised and then A, so A ends on top.
  for (auto it = m_topChildren.rbegin(); it != m_topChildren.rend(); ++it) {
    for (size_t i = 0; i < window->getChildCount(); ++i) {
      CEGUI::Window* child = window->getChildAtIdx(i);
      if (Compat::windowName(child) == *it) {
        child->moveToFront();
        // Raising a child can change the child indices, so the scan stops here and starts afresh
        // for the next name.
        break;
      }
    }
  }
  // Reached only when the bound window exists; the layoutboxes above are refreshed either way.
  onZOrderRefreshed();
}

// Position 0 is the topmost place. An existing entry is removed first, so adding a name twice
// moves it, and the position is then clamped to the shortened list. With A, B, C, adding A at 5
// leaves B, C, so 5 becomes 2 and the result is B, C, A. The windows themselves move only at the
// next refreshZOrder.
void Window::addTopChild(const CEGUI::String& name, int position) {
  m_topChildren.remove(name);
  const int count = static_cast<int>(m_topChildren.size());
  position = std::max(0, std::min(position, count));
  auto it = m_topChildren.begin();
  std::advance(it, position);
  m_topChildren.insert(it, name);
}

void Window::removeTopChild(const CEGUI::String& name) {
  auto it = std::find(m_topChildren.begin(), m_topChildren.end(), name);
  if (it != m_topChildren.end()) m_topChildren.erase(it);
}

// Affects the direct children present at the time of the call; deeper descendants and children
// added later are not touched.
void Window::setChildrenMousePassThrough() {
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  for (size_t i = 0; i < window->getChildCount(); ++i) window->getChildAtIdx(i)->setMousePassThroughEnabled(true);
}

void Window::setTooltipText(const CEGUI::String& text) {
  if (CEGUI::Window* window = getCeguiWindow()) window->setTooltipText(text);
}

// ---- properties -----------------------------------------------------------------------

CEGUI::String Window::getProperty(const CEGUI::String& name) const {
  // An empty result can mean that the window is gone, that it lacks the property, or that the
  // value is itself empty.
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !window->isPropertyPresent(Compat::propertyName(name))) return CEGUI::String();
  return Compat::getProperty(window, name);
}

bool Window::setProperty(const CEGUI::String& name, const CEGUI::String& value) {
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !window->isPropertyPresent(Compat::propertyName(name))) return false;
  Compat::setProperty(window, name, value);
  return true;
}

// ---- numbered children ------------------------------------------------------------------

CEGUI::String Window::childName(const CEGUI::String& kind, int index) const {
  // The separator is added only when the kind does not bring its own. For a window "Form", both
  // "Item" and "/Item" with index 0 give "Form/Item1".
  CEGUI::String name = m_windowName;
  if (kind.empty() || kind[0] != '/') name += "/";
  return name + kind + CEGUI::PropertyHelper<int>::toString(index + 1);
}

CEGUI::Window* Window::numberedChild(const CEGUI::String& kind, int index) const {
  // Without this check an unbound wrapper would search for a name that starts with the separator.
  if (m_windowName.empty()) return nullptr;
  return findCeguiWindow(childName(kind, index));
}

void Window::setLabelText(int index, const CEGUI::String& text) {
  showAsText(numberedChild(Names::Label, index), text);
}

void Window::setText(int index, const CEGUI::String& text) { showAsText(numberedChild(Names::SlashText, index), text); }

void Window::setEditText(int index, const CEGUI::String& text, bool activate) {
  if (CEGUI::Window* child = numberedChild(Names::Edit, index)) {
    showAsText(child, text);
    if (activate) child->activate();
  }
}

CEGUI::String Window::getEditText(int index) const {
  CEGUI::Window* child = numberedChild(Names::Edit, index);
  return child ? child->getText() : CEGUI::String();
}

void Window::setButtonText(int index, const CEGUI::String& text) {
  showAsText(numberedChild(Names::Button, index), text);
}

void Window::setTextButtonText(int index, const CEGUI::String& text) {
  showAsText(numberedChild(Names::TextButton, index), text);
}

void Window::setImage(int index, const CEGUI::String& image) {
  CEGUI::Window* child = numberedChild(Names::ImageKind, index);
  // The property is checked first because a child of another window type may not have it.
  if (child && child->isPropertyPresent(Names::Image)) Compat::setProperty(child, Names::Image, image);
}

void Window::setDynamicImage(int index, int value) {
  CEGUI::Window* child = numberedChild(Names::DynamicImage, index);
  if (!child) return;
  // A temporary wrapper is bound just for this call: attach collects the child's pictures,
  // setValue picks one, and detach removes the subscriptions again. The picture list is therefore
  // read anew on each call.
  DynamicImage image;
  if (image.attach(child)) {
    image.setValue(value);
    image.detach();
  }
}

void Window::setNumber(int index, float value) {
  // The cast drops the fraction towards zero, so 7.9 shows as 7 and -2.5 as -2.
  if (CEGUI::Window* child = numberedChild(Names::Number, index))
    child->setText(Ci::CUtility::fmtAsCeguiString("%d", static_cast<int>(value)));
}

void Window::setProgress(int index, float value) {
  // The cast gives null both for a missing child and for a child of another type, so either case
  // is ignored.
  if (auto* bar = dynamic_cast<CEGUI::ProgressBar*>(numberedChild(Names::Progress, index))) bar->setProgress(value);
}

void Window::setCheck(int index, bool selected) {
  if (auto* box = dynamic_cast<CEGUI::ToggleButton*>(numberedChild(Names::Check, index))) box->setSelected(selected);
}

void Window::setButtonDisabled(int index, bool disabled) {
  CEGUI::Window* target = numberedChild(Names::Button, index);
  // Without such a numbered child the call applies to the bound window itself, which lets a
  // wrapper bound directly to a button use it. On a form, an index with no button therefore
  // changes the whole form.
  if (!target) target = getCeguiWindow();
  if (target) target->setEnabled(!disabled);
}

void Window::setButtonVisible(int index, bool visible) {
  CEGUI::Window* target = numberedChild(Names::Button, index);
  if (!target) target = getCeguiWindow();
  if (target) target->setVisible(visible);
}

void Window::setProgressVisible(int index, bool visible) {
  // Falls back to the bound window in the same way as setButtonVisible.
  CEGUI::Window* target = numberedChild(Names::Progress, index);
  if (!target) target = getCeguiWindow();
  if (target) target->setVisible(visible);
}

CEGUI::Window* Window::getVertScrollbar() const {
  if (m_windowName.empty()) return nullptr;
  return findCeguiWindow(m_windowName + "/" + Names::VerticalScrollbar);
}

CEGUI::Window* Window::getHorzScrollbar() const {
  if (m_windowName.empty()) return nullptr;
  return findCeguiWindow(m_windowName + "/" + Names::HorizontalScrollbar);
}

// ---- statics ------------------------------------------------------------------------------

std::string Window::createImagesetFromFile(const std::string& path, std::string& name) {
  if (!CEGUI::System::getSingletonPtr()) return std::string();
  std::string copy = path;
  std::replace(copy.begin(), copy.end(), '/', '\\');
  const std::string::size_type slash = copy.rfind('\\');
  // Only the part after the last separator is kept: "ui/icons/a.png" gives "a.png". The folder is
  // not passed on, so files with equal names in different folders share one imageset.
  name = slash == std::string::npos ? copy : copy.substr(slash + 1);
  const CEGUI::String imageset = Ci::CUtility::mbc2CeguiString(name);
  // An imageset already defined under this name is reused and not loaded again.
  if (!Compat::isImagesetDefined(imageset)) {
    try {
      Compat::createImagesetFromImageFile(imageset, imageset, "");
    } catch (...) {
      // The output name has already been written at this point, so callers must judge success by
      // the returned string.
      return std::string();
    }
  }
  return name;
}

void Window::destroyImageset(const std::string& name) {
  // Exceptions are swallowed, so the caller is not told whether anything was destroyed.
  try {
    const CEGUI::String imageset = Ci::CUtility::mbc2CeguiString(name);
    if (Compat::isImagesetDefined(imageset)) Compat::destroyImageset(imageset);
  } catch (...) {
  }
}

CEGUI::String Window::ellipsize(CEGUI::Window* window, const CEGUI::String& text) {
  static const CEGUI::String dots("...");
  if (!window) return dots;
  const CEGUI::Font* font = window->getFont(true);
  if (!font) return dots;
  const float width = window->getPixelSize().d_width;
  // The comparison is strict: a text exactly as wide as the window is still cut.
  if (font->getTextExtent(text, 1.0f) < width) return text;
  const float dotsExtent = font->getTextExtent(dots, 1.0f);
  // n grows until the first n characters plus the dots no longer fit, so n - 1 characters are
  // kept. With 10 characters of 10 pixels, dots of 15 and a width of 60, n = 4 needs 55 and
  // passes, n = 5 needs 65 and stops, and 4 characters remain.
  size_t n = 1;
  while (n < text.length() && font->getTextExtent(text.substr(0, n), 1.0f) + dotsExtent < width) ++n;
  // Not even one character fits beside the dots, or the text has only one.
  if (n <= 1) return dots;
  return text.substr(0, n - 1) + dots;
}

CEGUI::Window* Window::findCeguiWindow(const CEGUI::String& name) {
  // The manager check lets lookups made before CEGUI starts or after it shuts down return null.
  if (name.empty() || !CEGUI::WindowManager::getSingletonPtr()) return nullptr;
  return Compat::isWindowPresent(name) ? Compat::getWindow(name) : nullptr;
}

// ---- event handlers ------------------------------------------------------------------------

namespace {
// The cast is unchecked, so it may be used only in handlers subscribed to mouse events; the same
// holds for key and keyboard events.
const CEGUI::MouseEventArgs& mouse(const CEGUI::EventArgs& args) {
  return static_cast<const CEGUI::MouseEventArgs&>(args);
}
const CEGUI::KeyEventArgs& key(const CEGUI::EventArgs& args) { return static_cast<const CEGUI::KeyEventArgs&>(args); }
}  // namespace

// This handler and those below, up to the scroll handlers, return false so that CEGUI regards the
// event as not handled by the wrapper.
bool Window::evZOrderChanged(const CEGUI::EventArgs&) {
  onZOrderChanged();
  return false;
}
bool Window::evMouseEnters(const CEGUI::EventArgs&) {
  onMouseEnters();
  return false;
}
bool Window::evMouseLeaves(const CEGUI::EventArgs&) {
  onMouseLeaves();
  return false;
}
bool Window::evMouseMove(const CEGUI::EventArgs& args) {
  const CEGUI::MouseEventArgs& m = mouse(args);
  onMouseMove(m.position, m.moveDelta, m.sysKeys);
  return false;
}
bool Window::evMouseWheel(const CEGUI::EventArgs& args) {
  onMouseWheel(mouse(args).wheelChange);
  return false;
}
bool Window::evMouseButtonDown(const CEGUI::EventArgs& args) {
  onMouseButtonDown(mouse(args).button);
  return false;
}
bool Window::evMouseButtonUp(const CEGUI::EventArgs& args) {
  onMouseButtonUp(mouse(args).button);
  return false;
}
bool Window::evMouseClick(const CEGUI::EventArgs& args) {
  onMouseClick(mouse(args).button);
  return false;
}
bool Window::evMouseDoubleClick(const CEGUI::EventArgs& args) {
  onMouseDoubleClick(mouse(args).button);
  return false;
}
bool Window::evMouseTripleClick(const CEGUI::EventArgs& args) {
  onMouseTripleClick(mouse(args).button);
  return false;
}
bool Window::evKeyDown(const CEGUI::EventArgs& args) {
  onKeyDown(key(args).scancode, key(args).sysKeys);
  return false;
}
bool Window::evKeyUp(const CEGUI::EventArgs& args) {
  onKeyUp(key(args).scancode, key(args).sysKeys);
  return false;
}
bool Window::evCharacterKey(const CEGUI::EventArgs& args) {
  onCharacterKey(key(args).codepoint, key(args).sysKeys);
  return false;
}
bool Window::evActivated(const CEGUI::EventArgs&) {
  onActivated();
  return false;
}
bool Window::evDeactivated(const CEGUI::EventArgs&) {
  onDeactivated();
  return false;
}
// The position is read from the scrollbar, looked up again by name. Unlike the handlers above,
// both scroll handlers report the event as handled.
bool Window::evVertScroll(const CEGUI::EventArgs&) {
  if (auto* bar = dynamic_cast<CEGUI::Scrollbar*>(getVertScrollbar())) onVertScroll(bar->getScrollPosition());
  return true;
}
bool Window::evHorzScroll(const CEGUI::EventArgs&) {
  if (auto* bar = dynamic_cast<CEGUI::Scrollbar*>(getHorzScrollbar())) onHorzScroll(bar->getScrollPosition());
  return true;
}

// ---- dynamic image ----------------------------------------------------------------------------

DynamicImage::DynamicImage() = default;
// Detaching here runs the hooks while the picture list still exists; the base destructor then
// normally finds an empty name and has nothing left to release.
DynamicImage::~DynamicImage() { detach(); }

void DynamicImage::onAttached() {
  // Cleared first so that binding again does not append to the pictures of the earlier window.
  m_images.clear();
  CEGUI::Window* window = getCeguiWindow();
  if (!window) return;
  for (int n = 1;; ++n) {
    const CEGUI::String property = Names::Image + CEGUI::PropertyHelper<int>::toString(n);
    // The first missing number ends the list: with Image1, Image2 and Image4 present, only two
    // pictures are collected.
    if (!window->isPropertyPresent(property)) break;
    m_images.push_back(window->getProperty(property));
  }
}

void DynamicImage::setValue(int index) {
  CEGUI::Window* window = getCeguiWindow();
  if (!window || !window->isPropertyPresent(Names::DynamicImageProperty)) return;
  // Index 0 stands for Image1. An index outside the list, such as -1, writes an empty string to
  // the property in place of a picture name.
  const bool inRange = index >= 0 && index < static_cast<int>(m_images.size());
  Compat::setProperty(window, Names::DynamicImageProperty, inRange ? m_images[index] : CEGUI::String());
}

}  // namespace Core
}  // namespace Gui
