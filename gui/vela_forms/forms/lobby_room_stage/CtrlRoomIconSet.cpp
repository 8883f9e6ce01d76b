/*
 * Lets the user choose a picture, copies it into the client's icon folder, shows the copy and
 * hands its path to the listener on upload. choose() drives the steps in order: pick, copy, build
 * an imageset, show, remember the path, enable the upload. A failure at any step returns early and
 * leaves the earlier picture and path in place. Paths are UTF-8 for file operations and GBK for
 * the imageset, the log and the listener, so each conversion marks a border between the two.
 */
#include "vela_forms/forms/lobby_room_stage/CtrlRoomIconSet.h"

#include <filesystem>
#include <system_error>

#include "basekit/CBase64.h"
#include "oskit/FileDialog.h"
#include "oskit/Path.h"
#include "oskit/Text.h"
#include "stagecore/CUtility.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/forms/lobby_room_stage/RoomManagerPageOwner.h"

namespace {

// The folder two levels above the program's.
std::string defaultClientRoot() {
  // Each pass cuts the last folder: "/a/b/c/d" becomes "/a/b/c", then "/a/b". A path with too few
  // slashes ends up empty.
  std::string root = Os::programFolder();
  for (int cut = 0; cut < 2; ++cut) {
    const size_t slash = root.rfind('/');
    root = slash == std::string::npos ? std::string() : root.substr(0, slash);
  }
  return root;
}

std::optional<std::string> chooseWithDialog() {
  return Os::chooseFileToOpen("选择文件", "图形文件(*.jpg;*.png;*.tga)", {"*.jpg", "*.png", "*.tga"});
}

}  // namespace

const char* const CGuiCtrlRoomIconSet::IconFolder = "media/Sonara/Goods/Image";

CGuiCtrlRoomIconSet::CGuiCtrlRoomIconSet(IRoomManagerPageOwner* owner)
    : m_owner(owner), m_chooser(chooseWithDialog), m_clientRoot(defaultClientRoot()) {}

CGuiCtrlRoomIconSet::~CGuiCtrlRoomIconSet() { Gui::Core::Window::detach(); }

// Gives null while detached, so callers test the result before using it.
CEGUI::Window* CGuiCtrlRoomIconSet::child(const char* name) const {
  return isAttached() ? findCeguiWindow(m_windowName + "/" + name) : nullptr;
}

void CGuiCtrlRoomIconSet::onAttached() {
  Gui::Core::Form::onAttached();
  // There is nothing to upload until choose() has succeeded once, and that is what enables the
  // button.
  if (CEGUI::Window* upload = child("Button2")) upload->setEnabled(false);
}

void CGuiCtrlRoomIconSet::onPageShown() {
  if (m_owner) m_owner->setSaveEnabled(false);
  if (CEGUI::Window* choose = child("Button1")) choose->setEnabled(m_chooseEnabled);
}

// Changes only the picture shown. m_chosenIcon stays as it is, so an icon set from outside does
// not become the one to upload.
void CGuiCtrlRoomIconSet::setRoomIcon(const std::string& image) { setImage(0, Ci::CUtility::mbc2CeguiString(image)); }

void CGuiCtrlRoomIconSet::onButton(int index) {
  if (index == 0) {
    choose();
  } else if (index == 1) {
    IGuiRoomManager::IListener* listener = m_owner ? m_owner->listener() : nullptr;
    if (listener) listener->onChangeRoomIcon(m_chosenIcon);
  }
}

void CGuiCtrlRoomIconSet::choose() {
  const std::optional<std::string> source = m_chooser ? m_chooser() : std::nullopt;
  if (!source) return;
  const std::optional<std::string> copy = copyIconFile(*source);
  if (!copy) return;
  std::string name;
  const std::string imageset = createImagesetFromFile(*copy, name);
  if (imageset.empty()) {
    Gui::Core::guiLog(1, "CGuiCtrlRoomIconSet: cannot show the picture " + *copy);
    return;
  }
  // The imageset made from the copy is addressed by its generated name, with the whole picture as
  // its single image "full_image".
  setRoomIcon("set:" + imageset + " image:full_image");
  m_chosenIcon = *copy;
  if (CEGUI::Window* upload = child("Button2")) upload->setEnabled(true);
}

std::string CGuiCtrlRoomIconSet::iconFileName(const std::string& fileName) {
  // The first dot splits the name, so "room.tar.png" becomes "cm9vbQ==.tar.png". Without a dot the
  // whole name is encoded and nothing is appended.
  const size_t dot = fileName.find('.');
  std::string stem = Co::CBase64::encode(fileName.substr(0, dot));
  // A "/" of the Base64 text would name a folder.
  for (char& c : stem)
    if (c == '/') c = '_';
  return dot == std::string::npos ? stem : stem + fileName.substr(dot);
}

std::optional<std::string> CGuiCtrlRoomIconSet::copyIconFile(const std::string& source) const {
  const std::string sourceGbk = Os::utf8ToGbk(source);
  // Cut in UTF-8: the second byte of a GBK character may be a backslash.
  const size_t slash = source.rfind('/');
  // The name is turned into GBK before encoding, so the Base64 text stands for the GBK bytes and
  // differs from that of the UTF-8 name.
  const std::string fileName =
      iconFileName(Os::utf8ToGbk(slash == std::string::npos ? source : source.substr(slash + 1)));
  const std::string folder = m_clientRoot + "/" + IconFolder;
  // The part after the first dot is not encoded, so the joined path is still checked to lie inside
  // the icon folder.
  const std::optional<std::string> target = Os::resolveInside(folder, Os::gbkToUtf8(fileName));
  if (!target) {
    Gui::Core::guiLog(1, "CGuiCtrlRoomIconSet: no icon file name for " + sourceGbk);
    return std::nullopt;
  }
  std::error_code error;
  // The error_code overload reports a failed copy through `error` instead of throwing, which lets
  // the page log it and carry on.
  std::filesystem::copy_file(source, *target, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    Gui::Core::guiLog(
        1, "CGuiCtrlRoomIconSet: cannot copy " + sourceGbk + " to " + Os::utf8ToGbk(*target) + ": " + error.message());
    return std::nullopt;
  }
  return Os::utf8ToGbk(*target);
}
