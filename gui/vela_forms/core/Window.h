#pragma once
// The wrapper every form and control derives from: bound by name to one CEGUI window,
// its input events turned into virtual calls, its numbered children reached by name.
// No CEGUI window pointer is kept: every operation looks the window up again and does
// nothing when it is gone.
#include <list>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "vela_forms/VelaFormsApi.h"
#include "vela_forms/core/Object.h"

namespace Gui {
namespace Core {

class Window;
class Layoutbox;

// Window pointers; owns nothing.
class VELA_FORMS_API WindowVector : public std::vector<Window*> {
 public:
  virtual ~WindowVector();
  // The first element whose name is `name`, or -1.
  int indexOf(const CEGUI::String& name) const;
};

class VELA_FORMS_API Window : public CommandTarget {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void update(float elapsed) override;
  virtual bool onPreAttach();
  virtual bool onPreDetach();
  virtual void onAttached();
  virtual void onDetached();
  virtual void onZOrderRefreshed();
  virtual void onShownInFrame();
  virtual void onActivated();
  virtual void onDeactivated();
  virtual void onZOrderChanged();
  virtual void onMouseEnters();
  virtual void onMouseLeaves();
  virtual void onMouseMove(const CEGUI::Vector2f& position, const CEGUI::Vector2f& delta, unsigned sysKeys);
  virtual void onMouseWheel(float change);
  virtual void onMouseButtonDown(CEGUI::MouseButton button);
  virtual void onMouseButtonUp(CEGUI::MouseButton button);
  virtual void onMouseClick(CEGUI::MouseButton button);
  virtual void onMouseDoubleClick(CEGUI::MouseButton button);
  virtual void onMouseTripleClick(CEGUI::MouseButton button);
  virtual void onKeyDown(CEGUI::Key::Scan key, unsigned sysKeys);
  virtual void onKeyUp(CEGUI::Key::Scan key, unsigned sysKeys);
  virtual void onCharacterKey(CEGUI::utf32 codePoint, unsigned sysKeys);
  virtual void onVertScroll(float position);
  virtual void onHorzScroll(float position);
  virtual CommandResult executeCommand(const std::vector<CEGUI::String>& args);

  // Binding.
  bool loadLayout(const CEGUI::String& name, const CEGUI::String& prefix);
  bool attach(CEGUI::Window* window);
  bool attachByName(const CEGUI::String& name);
  void detach();
  CEGUI::Window* getCeguiWindow() const;
  const CEGUI::String& getWindowName() const { return m_windowName; }
  bool isAttached() const { return !m_windowName.empty(); }

  // Showing and order.
  void setVisible(bool visible);
  void hide();
  void refreshZOrder();
  void addTopChild(const CEGUI::String& name, int position);
  void removeTopChild(const CEGUI::String& name);
  const std::list<CEGUI::String>& getTopChildren() const { return m_topChildren; }
  void setChildrenMousePassThrough();
  void setTooltipText(const CEGUI::String& text);

  // Properties of the bound window.
  CEGUI::String getProperty(const CEGUI::String& name) const;
  bool setProperty(const CEGUI::String& name, const CEGUI::String& value);

  // Numbered children: index i names the child numbered i + 1.
  void setLabelText(int index, const CEGUI::String& text);
  void setText(int index, const CEGUI::String& text);
  void setEditText(int index, const CEGUI::String& text, bool activate);
  CEGUI::String getEditText(int index) const;
  void setButtonText(int index, const CEGUI::String& text);
  void setTextButtonText(int index, const CEGUI::String& text);
  void setImage(int index, const CEGUI::String& image);
  void setDynamicImage(int index, int value);
  void setNumber(int index, float value);
  void setProgress(int index, float value);
  void setCheck(int index, bool selected);
  void setButtonDisabled(int index, bool disabled);
  void setButtonVisible(int index, bool visible);
  void setProgressVisible(int index, bool visible);
  CEGUI::Window* getVertScrollbar() const;
  CEGUI::Window* getHorzScrollbar() const;

  // Subscriptions; each valid connection is kept until the next detach.
  template <class T>
  void subscribe(const CEGUI::String& event, bool (T::*handler)(const CEGUI::EventArgs&)) {
    if (CEGUI::Window* window = getCeguiWindow())
      addConnection(window->subscribeEvent(event, CEGUI::Event::Subscriber(handler, static_cast<T*>(this))));
  }
  template <class T>
  void subscribeNamed(const CEGUI::String& windowName, const CEGUI::String& event,
                      bool (T::*handler)(const CEGUI::EventArgs&), T* target) {
    if (CEGUI::Window* window = findCeguiWindow(windowName))
      addConnection(window->subscribeEvent(event, CEGUI::Event::Subscriber(handler, target)));
  }
  void addConnection(const CEGUI::Event::Connection& connection);
  size_t connectionCount() const { return m_connections.size(); }
  const WindowVector& getLayoutboxes() const { return m_layoutboxes; }

  // Imagesets from picture files: the bare file name names the imageset. Empty on failure.
  static std::string createImagesetFromFile(const std::string& path, std::string& name);
  static void destroyImageset(const std::string& name);
  // The text cut with "..." to fit the window's width.
  static CEGUI::String ellipsize(CEGUI::Window* window, const CEGUI::String& text);
  static CEGUI::Window* findCeguiWindow(const CEGUI::String& name);
  // What hide does to the modal stack when the bound window is the modal one: take the
  // form off and give the new top its modal state back. The system object, which keeps
  // the stack, sets it when it is made and clears it when it goes; without one there is
  // no stack to leave.
  using ModalLeave = void (*)(Window* form);
  static void setModalLeave(ModalLeave leave);

 protected:
  // The child windowName + "/" + kind + (index + 1), or null.
  CEGUI::Window* numberedChild(const CEGUI::String& kind, int index) const;
  CEGUI::String childName(const CEGUI::String& kind, int index) const;

  CEGUI::Window* m_ownedWindow = nullptr;
  CEGUI::String m_windowName;
  std::vector<CEGUI::Event::Connection> m_connections;
  WindowVector m_layoutboxes;
  std::list<CEGUI::String> m_topChildren;

 private:
  bool evZOrderChanged(const CEGUI::EventArgs& args);
  bool evMouseEnters(const CEGUI::EventArgs& args);
  bool evMouseLeaves(const CEGUI::EventArgs& args);
  bool evMouseMove(const CEGUI::EventArgs& args);
  bool evMouseWheel(const CEGUI::EventArgs& args);
  bool evMouseButtonDown(const CEGUI::EventArgs& args);
  bool evMouseButtonUp(const CEGUI::EventArgs& args);
  bool evMouseClick(const CEGUI::EventArgs& args);
  bool evMouseDoubleClick(const CEGUI::EventArgs& args);
  bool evMouseTripleClick(const CEGUI::EventArgs& args);
  bool evKeyDown(const CEGUI::EventArgs& args);
  bool evKeyUp(const CEGUI::EventArgs& args);
  bool evCharacterKey(const CEGUI::EventArgs& args);
  bool evActivated(const CEGUI::EventArgs& args);
  bool evDeactivated(const CEGUI::EventArgs& args);
  bool evVertScroll(const CEGUI::EventArgs& args);
  bool evHorzScroll(const CEGUI::EventArgs& args);
};

// An image child whose picture is picked by index from its "Image1", "Image2", ...
class VELA_FORMS_API DynamicImage : public Window {
 public:
  DynamicImage();
  ~DynamicImage() override;
  void onAttached() override;
  void setValue(int index);
  const std::vector<CEGUI::String>& getImages() const { return m_images; }

 protected:
  std::vector<CEGUI::String> m_images;
};

// A placeholder child that pulls in a further layout when its parent is bound; the
// parent's attach makes one for each "LayoutAutoLoad" child and owns it.
class VELA_FORMS_API Layoutbox : public Window {
 public:
  Layoutbox();
  ~Layoutbox() override;

  void onAttached() override;
  void onZOrderRefreshed() override;
  const std::vector<CEGUI::String>& getLayoutNames() const { return m_layoutNames; }
  const std::vector<CEGUI::Window*>& getLoadedWindows() const { return m_loadedWindows; }

 private:
  void place(CEGUI::Window* window, CEGUI::Window* placeholder);
  std::vector<CEGUI::String> m_layoutNames;
  std::vector<CEGUI::Window*> m_loadedWindows;
};

}  // namespace Core
}  // namespace Gui
