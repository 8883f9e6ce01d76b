#pragma once
// The user's chat display options and automatic reply, kept under "partial"/"chat" of
// "user_partial.xml" (UTF-8 in the file, GBK in memory) and shown in the chat settings
// window. Main thread.
#include <cstdint>
#include <string>

class IGuiMgr;

class CChatSet {
 public:
  explicit CChatSet(IGuiMgr* gui = nullptr) : m_gui(gui) {}
  virtual ~CChatSet() = default;
  // Keeps the path, reads the file (a missing one keeps the defaults) and pushes the
  // values into the settings window.
  virtual void load(const std::string& path);
  virtual void reserved() {}

  // Stores the values, the reply text without its last character (the window hands it
  // with the multi-line box's line feed), and writes the file. Returns 0.
  int save(uint8_t showPublic, uint8_t showPrivate, uint8_t showInRoom, uint8_t showGift, uint8_t autoBack,
           const std::string& autoBackText);

  uint8_t isShowPublic() const { return m_showPublic; }
  uint8_t isShowPrivate() const { return m_showPrivate; }
  uint8_t isShowInRoom() const { return m_showInRoom; }
  uint8_t isShowGift() const { return m_showGift; }
  uint8_t isAutoBack() const { return m_autoBack; }
  // The reply text; a non-empty one is pushed into the settings window first.
  std::string getAutoBackText();
  const std::string& path() const { return m_path; }

 private:
  void _push();

  IGuiMgr* m_gui;
  uint8_t m_showPublic = 1;
  uint8_t m_showPrivate = 1;
  uint8_t m_showInRoom = 1;
  uint8_t m_showGift = 1;
  uint8_t m_autoBack = 0;
  std::string m_autoBackText;
  std::string m_path;
};
