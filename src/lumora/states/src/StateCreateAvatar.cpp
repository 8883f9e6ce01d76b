// Avatar creation: the editor with its preview, the local nickname checks, try-on and
// the creation answer.
#include "lumora/features/CGameInfo.h"
#include "lumora/features/CPlayerMgr.h"
#include "lumora/frame/CForbiddenWord.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/states/CStateGameNew.h"
#include "lumora/stores/CStorageDb.h"
#include "net/INet.h"
#include "scene/ISceneBase.h"

namespace {

const char* const kRenderTarget = "AvatarRenderTarget";

// An image name for the editor and the item id that belongs to it.
struct Choice {
  const char* image;
  int id;
};

// The editor's twelve choices per model, in the order the editor shows them.
const Choice kMaleChoices[12] = {
    {"yadang_hair_0001", 1002},  {"yadang_hair_0011", 1042},  {"yadang_hair_0009", 1034},  {"yadang_coat_0001", 1001},
    {"yadang_coat_0011", 1041},  {"yadang_coat_0009", 1033},  {"yadang_pants_0001", 1003}, {"yadang_pants_0011", 1043},
    {"yadang_pants_0009", 1035}, {"yadang_shoes_0001", 1004}, {"yadang_shoes_0011", 1044}, {"yadang_shoes_0009", 1036},
};
const Choice kFemaleChoices[12] = {
    {"xiawa_hair_0014", 1122},  {"xiawa_hair_0001", 1070},  {"xiawa_hair_0006", 1090},  {"xiawa_coat_0014", 1121},
    {"xiawa_coat_0001", 1069},  {"xiawa_coat_0006", 1089},  {"xiawa_pants_0014", 1123}, {"xiawa_pants_0001", 1071},
    {"xiawa_pants_0006", 1091}, {"xiawa_shoes_0014", 1124}, {"xiawa_shoes_0001", 1072}, {"xiawa_shoes_0006", 1092},
};

// The default outfit: part code, item id of kind 3 ("yadang"), item id of kind 1 ("xiawa").
const int kDefaultOutfit[6][3] = {{2, 2, 8}, {3, 1, 7}, {4, 3, 9}, {6, 4, 10}, {1, 5, 11}, {5, 6, 12}};

// The kind selects the column of kDefaultOutfit and the default part list of the player manager.
const int kMaleKind = 3;
const int kFemaleKind = 1;

void showTip(IGuiMgr* gui, const std::string& text) {
  if (!gui) return;
  if (IGuiTip* tip = gui->getTip()) tip->show(text);
}

IGuiEditAvatar* editor(IGuiMgr* gui) { return gui ? gui->getEditAvatar() : nullptr; }

}  // namespace

CStateCreateAvatarNew::~CStateCreateAvatarNew() = default;

void CStateCreateAvatarNew::entry() { Frame::stateLine("CStateCreateAvatar - entry()"); }

// Takes down the preview that resetOutfit put on the scene, so it does not stay visible in the
// next state.
void CStateCreateAvatarNew::exit() {
  Box* services = box();
  if (services && services->mScene) services->mScene->hidePaperDollMe();
  Frame::stateLine("CStateCreateAvatar - exit()");
}

// Only entered with a player record.
void CStateCreateAvatarNew::init() {}

// Sets the render target, model and kind first, because resetOutfit at the end reads them. The
// editor is filled in between and is skipped without a GUI, while the outfit is prepared in either
// case.
void CStateCreateAvatarNew::init(const Net::_tNetPlayerInfo& self) {
  Frame::stateLine("CStateCreateAvatar - init()");
  const bool male = self.male != 0;
  mRenderTarget = kRenderTarget;
  mModelName = male ? "yadang" : "xiawa";
  mAvatarKind = male ? kMaleKind : kFemaleKind;
  // Without clearing, a second entry with the same state object would append to the old choices
  // and show 24 instead of 12.
  for (std::vector<Gui::_tGuiAvatarPartInfo>& list : mChoices) list.clear();
  // Both tables must keep the same length: the conditional expression yields an array to loop over
  // because the two types are identical. All the choices go into the first list; the other three
  // are passed on empty.
  for (const Choice& choice : male ? kMaleChoices : kFemaleChoices) mChoices[0].emplace_back(choice.image, choice.id);
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  if (gui) {
    gui->switchFrame("FrameAvatar");
    if (IGuiSystemMenu* menu = gui->getSystemMenu()) menu->setMode(1);
    if (IGuiEditAvatar* edit = gui->getEditAvatar()) {
      edit->setButtonsEnabled(true);
      edit->show(male, self.nick, mChoices[0], mChoices[1], mChoices[2], mChoices[3]);
    }
  }
  resetOutfit();
}

// Rebuilds the outfit that will be sent and then the preview. For the first row, {2, 2, 8}, kind 3
// takes column 1 and gets item 2 for part 2, while any other kind takes column 2 and gets item 8.
void CStateCreateAvatarNew::resetOutfit() {
  mOutfit.clear();
  const int column = mAvatarKind == kMaleKind ? 1 : 2;
  for (const auto& entry : kDefaultOutfit) {
    Net::_tNetAvatarPart part;
    part.kind = entry[0];
    part.itemId = entry[column];
    mOutfit.push_back(part);
  }
  Box* services = box();
  // The outfit is complete by now, so a missing scene costs just the preview.
  if (!services || !services->mScene) return;
  std::vector<int> ids;
  // The preview takes its parts from the player manager rather than from mOutfit, so the default
  // list there and kDefaultOutfit have to describe the same clothes. Without a player manager the
  // list stays empty.
  if (services->mPlayerMgr) services->mPlayerMgr->getDefaultPartList(mAvatarKind, ids);
  services->mScene->showPaperDollMe(mRenderTarget, mModelName, std::vector<uint32_t>(ids.begin(), ids.end()),
                                    std::vector<uint32_t>());
}

void CStateCreateAvatarNew::eventGuiCreateAvatarOnReset() { resetOutfit(); }

// As the lobby's own card turns it.
void CStateCreateAvatarNew::eventGuiCreateAvatarOnRotateAvatar(int right, float angle) {
  eventGuiMyInfoOnRotateAvatar(right != 0, angle);
}

// The first check that fails decides the message. A refused name is not sent, and the buttons are
// enabled again so the player can correct it; an accepted one goes out together with the model and
// the current outfit.
void CStateCreateAvatarNew::eventGuiCreateAvatarOnConfirm(const std::string& nickname) {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  const char* refusal = nullptr;
  if (nickname.empty())
    refusal = "昵称不可以为空！";
  else if (nickname.find('\'') != std::string::npos)
    refusal = "昵称不可以包含特殊字符(')！";
  else if (CForbiddenWord::getInstance().hasForbiddenWord(nickname))
    refusal = "昵称中包含非法字符！";
  if (refusal) {
    showTip(gui, refusal);
    if (IGuiEditAvatar* edit = editor(gui)) edit->setButtonsEnabled(true);
    return;
  }
  // The buttons stay disabled until the answer.
  if (IGuiEditAvatar* edit = editor(gui)) edit->setButtonsEnabled(false);
  if (services && services->mNet) services->mNet->createAvatar(nickname, mModelName, mOutfit);
}

// Changes the preview at once, then records the item in the outfit that confirming will send. The
// outfit holds one item per part: if the chosen item 1002 belongs to part 2, the entry {2, 2}
// becomes {2, 1002}.
void CStateCreateAvatarNew::eventGuiCreateAvatarOnSelectPart(int itemId) {
  Box* services = box();
  if (!services) return;
  if (services->mScene) services->mScene->setPaperDollMePart(static_cast<uint32_t>(itemId));
  _tDbItem item;
  // An item the store does not know changes only the preview.
  if (!services->mStorageDb || services->mStorageDb->queryItem(itemId, item) != 0) return;
  for (Net::_tNetAvatarPart& part : mOutfit) {
    if (part.kind == item.part) {
      part.itemId = itemId;
      return;
    }
  }
  // Reached when the outfit has no entry for this part yet.
  Net::_tNetAvatarPart added;
  added.kind = item.part;
  added.itemId = itemId;
  mOutfit.push_back(added);
}

// Returns to the login state without sending anything; the chosen outfit is dropped.
void CStateCreateAvatarNew::eventGuiSystemMenuOnClickBtnBack() { setState<CStateLoginNew>(); }

// A result of 0 means success. Any other result shows the message and leaves the player in the
// editor with the buttons enabled for another try.
void CStateCreateAvatarNew::eventNetOnCreateAvatar(int result, const std::string& message, const std::string& nickname,
                                                   const std::string& model,
                                                   const std::vector<Net::_tNetAvatarPart>& parts) {
  Box* services = box();
  IGuiMgr* gui = services ? services->mGui : nullptr;
  IGuiEditAvatar* edit = editor(gui);
  if (edit) edit->setButtonsEnabled(true);
  if (result != 0) {
    showTip(gui, message);
    if (edit) edit->enableButtons();
    return;
  }
  Net::_tNetPlayerInfo self;
  // Starting from a copy of the known record keeps the fields the answer does not carry; nick,
  // model and parts are then taken from the answer, not from what was typed or chosen here.
  if (services && services->mGameInfo) self = *services->mGameInfo->getSelfInfo();
  self.nick = nickname;
  self.avatarModel = model;
  self.avatarParts = parts;
  // Both holders of the player's own record are updated before the state changes, so the lobby
  // does not start with the old nick and outfit.
  if (services && services->mGameInfo) services->mGameInfo->setSelfInfo(self);
  if (services && services->mPlayerMgr) services->mPlayerMgr->setSelfInfo(self);
  setState<CStateLobbyNew>(self, 0);
}
