#pragma once
// The icon page of the room manager window ("RoomIconCtrl"): "Button1" chooses a picture
// file, which is copied into the client's icon folder and shown in "Image1"; "Button2"
// hands the copy to the listener for the upload.
#include <functional>
#include <optional>
#include <string>

#include "vela_forms/core/Form.h"

class IRoomManagerPageOwner;

class VELA_FORMS_API CGuiCtrlRoomIconSet : public Gui::Core::Form {
 public:
  // Asks the user for a picture file: its path (UTF-8), or nullopt when cancelled.
  using Chooser = std::function<std::optional<std::string>()>;

  // The icon folder under the client's root folder.
  static const char* const IconFolder;

  explicit CGuiCtrlRoomIconSet(IRoomManagerPageOwner* owner);
  ~CGuiCtrlRoomIconSet() override;

  virtual void onPageShown();
  virtual void setRoomIcon(const std::string& image);

  void onAttached() override;
  void onButton(int index) override;

  // The open-file dialog by default.
  void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
  // The client's root folder (UTF-8), two folders above the program's by default.
  void setClientRoot(const std::string& root) { m_clientRoot = root; }
  const std::string& clientRoot() const { return m_clientRoot; }
  // The path of the copy last shown (GBK), empty until a picture was chosen.
  const std::string& chosenIcon() const { return m_chosenIcon; }

  // The copy's file name: the part of the name before its first "." as Base64 text with
  // "/" turned into "_", then the rest unchanged.
  static std::string iconFileName(const std::string& fileName);
  // Copies the chosen file (UTF-8) into the icon folder, overwriting: the copy's path
  // (GBK), or nullopt (and an error line) when it cannot be made.
  std::optional<std::string> copyIconFile(const std::string& source) const;

 private:
  CEGUI::Window* child(const char* name) const;
  void choose();

  IRoomManagerPageOwner* m_owner;
  bool m_chooseEnabled = true;
  std::string m_chosenIcon;
  Chooser m_chooser;
  std::string m_clientRoot;
};
