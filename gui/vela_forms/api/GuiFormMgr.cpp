#include "vela_forms/api/GuiFormMgr.h"

#include "vela_forms/api/DeferredPopUps.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>

#include "base/ICommonMgr.h"
#include "basekit/CUtility.h"
#include "basekit/XmlText.h"
#include "oskit/Clock.h"
#include "oskit/Profile.h"
#include "oskit/Text.h"
#include "stagecore/CCiCoreUiExMultiEdit.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CCiCoreUiExSingleEdit.h"
#include "stagecore/CUtility.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/core/GuiConsole.h"
#include "vela_forms/core/GuiInputSystem.h"
#include "vela_forms/core/GuiParticles.h"
#include "vela_forms/core/GuiWndLyric.h"
#include "vela_forms/core/GuiWndNotice.h"
#include "vela_forms/core/GuiWndWave.h"
#include "vela_forms/core/Log.h"
#include "vela_forms/core/Names.h"
#include "vela_forms/core/Prune.h"
#include "vela_forms/core/Root.h"
#include "vela_forms/core/ShownWindows.h"
#include "vela_forms/core/System.h"
#include "vela_forms/core/Tooltip.h"
#include "vela_forms/forms/lobby_room_stage/FormCreateGreenRoom.h"
#include "vela_forms/forms/lobby_room_stage/FormGreenRoomList.h"
#include "vela_forms/forms/lobby_room_stage/FormLobbyCtrl.h"
#include "vela_forms/forms/lobby_room_stage/FormLobbyList.h"
#include "vela_forms/forms/lobby_room_stage/FormMasterVideo.h"
#include "vela_forms/forms/lobby_room_stage/FormMissionGuide.h"
#include "vela_forms/forms/lobby_room_stage/FormMissionStart.h"
#include "vela_forms/forms/lobby_room_stage/FormMyInfo.h"
#include "vela_forms/forms/lobby_room_stage/FormPlayerVideo.h"
#include "vela_forms/forms/lobby_room_stage/FormRankingList.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomControl.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomList.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomManager.h"
#include "vela_forms/forms/lobby_room_stage/FormRoomPswConfirm.h"
#include "vela_forms/forms/lobby_room_stage/FormSetSound.h"
#include "vela_forms/forms/lobby_room_stage/FormSong.h"
#include "vela_forms/forms/lobby_room_stage/FormSongSelect.h"
#include "vela_forms/forms/lobby_room_stage/FormStage.h"
#include "vela_forms/forms/social_shop/FormAddFriendMsg.h"
#include "vela_forms/forms/social_shop/FormAddPhrase.h"
#include "vela_forms/forms/social_shop/FormChat.h"
#include "vela_forms/forms/social_shop/FormChatSet.h"
#include "vela_forms/forms/social_shop/FormConfirmDelMail.h"
#include "vela_forms/forms/social_shop/FormEditAvatar.h"
#include "vela_forms/forms/social_shop/FormEmail.h"
#include "vela_forms/forms/social_shop/FormEmailShow.h"
#include "vela_forms/forms/social_shop/FormFaces.h"
#include "vela_forms/forms/social_shop/FormFontColor.h"
#include "vela_forms/forms/social_shop/FormFriendList.h"
#include "vela_forms/forms/social_shop/FormFriendMenu.h"
#include "vela_forms/forms/social_shop/FormGiftStat.h"
#include "vela_forms/forms/social_shop/FormGifts.h"
#include "vela_forms/forms/social_shop/FormGiveGifts.h"
#include "vela_forms/forms/social_shop/FormGiveItem.h"
#include "vela_forms/forms/social_shop/FormLobbyChat.h"
#include "vela_forms/forms/social_shop/FormPack.h"
#include "vela_forms/forms/social_shop/FormPhrase.h"
#include "vela_forms/forms/social_shop/FormShop.h"
#include "vela_forms/forms/social_shop/FormShopCarMsg.h"
#include "vela_forms/forms/social_shop/FormSpeaker.h"
#include "vela_forms/forms/social_shop/FormSpeakerSend.h"
#include "vela_forms/forms/social_shop/FormSpeakerSet.h"
#include "vela_forms/forms/social_shop/FormStampBox.h"
#include "vela_forms/forms/social_shop/FormToolTip.h"
#include "vela_forms/forms/social_shop/FormToolTipItems.h"
#include "vela_forms/shell/FormConfirmMsg.h"
#include "vela_forms/shell/FormFPS.h"
#include "vela_forms/shell/FormLogin.h"
#include "vela_forms/shell/FormMenu.h"
#include "vela_forms/shell/FormMsgBox.h"
#include "vela_forms/shell/FormMsgBoxConfirm.h"
#include "vela_forms/shell/FormMsgTips.h"
#include "vela_forms/shell/FormSetup.h"
#include "vela_forms/shell/FormSystemMenu.h"
#include "vela_forms/shell/FormTip.h"

using Gui::Core::Window;
namespace Compat = Ci::CeguiCompat;
namespace Names = Gui::Core::Names;

namespace {

// The table needs a plain function pointer for each class, which a constructor cannot give. The
// caller takes over the new window and has to hand it to the root or keep it for deletion.
template <class C>
Window* makeOf() {
  return new C();
}
// Gives null for a null window as well as for one of another class, so createStandard can pass on
// whatever the root returns and make a new window on null.
template <class C>
Window* castOf(Window* window) {
  return dynamic_cast<C*>(window);
}

const char* const kFrameLogin = "FrameLogin";
const char* const kFrameLobbySelect = "FrameLobbySelect";
const char* const kFrameAvatar = "FrameAvatar";
const char* const kFrameLobby = "FrameLobby";
const char* const kFrameRoom = "FrameRoom";
const char* const kFrames[] = {kFrameLogin, kFrameLobbySelect, kFrameAvatar, kFrameLobby, kFrameRoom};
// The windows with MsgTips creation all load this one layout. Their table name is passed to
// loadLayout as the second argument instead.
const char* const kMsgTipsLayout = "FormMsgTipsPanel";
const char* const kFriendMenuLayout = "FormFriendMenuPanel";
// The song list stays registered: its destruction names a window that is never there.
const char* const kSongStorage = "FormSongStoragePanel";

// Writes at level 0; problems in this code are logged at level 1.
void log(const std::string& text) { Gui::Core::guiLog(0, text); }

// Looked up at each use and null when there is no such window, so callers test the result.
CEGUI::Window* sheetWindow() { return Window::findCeguiWindow(Names::Root); }

// Prunes the window of that name and its descendants.
void prune(const CEGUI::String& name) {
  std::set<std::string> names;
  Gui::Core::makePropertyPruneList(names);
  Gui::Core::pruneWindowProperties(names, Window::findCeguiWindow(name));
}

// A folder or file handed to a window, with "/" between its parts.
std::string slashed(std::string text) {
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

// The decimal "value" attribute of an element as a flag; a missing one keeps `flag`.
void readFlag(const TiXmlElement* element, bool& flag) {
  // The number decides: "1" gives true and "0" gives false. Text without a leading number converts
  // to 0, so "true" reads as false here, although flagText produces that word for the window.
  if (!element) return;
  if (const char* value = element->Attribute("value")) flag = std::atol(value) != 0;
}

const char* flagText(bool flag) { return flag ? "true" : "false"; }

}  // namespace

// Rows are compared with this constant by address, not by text. A row meant for all frames has to
// use the constant itself, not another "*" literal.
const char* const CGuiFormMgr::AllFrames = "*";

// ---- the window table -----------------------------------------------------------------

#define VELA_ROW(id, layout, creation, frame, Class, extra) \
  { id, layout, Creation::creation, frame, &makeOf<Class>, &castOf<Class>, extra }

// Built once at the first call and never changed, so pointers to its rows stay valid. A row's
// index is also its index in m_slots, which the constructor sizes from this table.
const std::vector<CGuiFormMgr::Row>& CGuiFormMgr::table() {
  using M = CGuiFormMgr;
  // Rows marked Made or Console are not created by obtain: create, setUpFriendMenu and getConsole
  // see to them. The class in a row must match the one its extra function casts to, since those
  // casts are unchecked.
  static const std::vector<Row> rows = {
      VELA_ROW(GuiWnd::Login, "FormLoginPanel", Standard, kFrameLogin, CGuiFormLogin, nullptr),
      VELA_ROW(GuiWnd::LobbyList, "FormLobbylistPanel", Standard, kFrameLobbySelect, CGuiFormLobbyList, nullptr),
      VELA_ROW(GuiWnd::FriendList, "FormFriendPanel", Standard, kFrameRoom, CGuiFormFriendList, &M::openFriendList),
      VELA_ROW(GuiWnd::MyInfo, "FormLobbyAvatarPanel", Standard, kFrameLobby, CGuiFormMyInfo, nullptr),
      VELA_ROW(GuiWnd::Chat, "FormMessagePanel", Standard, kFrameRoom, CGuiFormChat, &M::buildChat),
      VELA_ROW(GuiWnd::LobbyChat, "FormLobbyMessagePanel", Standard, kFrameLobby, CGuiFormLobbyChat,
               &M::buildLobbyChat),
      VELA_ROW(GuiWnd::Speaker, "FormSpeakerPanel", Standard, kFrameRoom, CGuiFormSpeaker, &M::buildSpeaker),
      VELA_ROW(GuiWnd::SpeakerSet, "FormSpeakerToSet", Standard, nullptr, CGuiFormSpeakerSet, nullptr),
      VELA_ROW(GuiWnd::SpeakerSend, "FormSpeakerToSendMsg", Standard, nullptr, CGuiFormSpeakerSend,
               &M::buildSpeakerSend),
      VELA_ROW(GuiWnd::RoomList, "FormRoomlistPanel", Standard, kFrameLobby, CGuiFormRoomList, &M::refreshRoomList),
      VELA_ROW(GuiWnd::Menu, "FormMenuListPanel", Standard, nullptr, CGuiFormMenu, nullptr),
      VELA_ROW(GuiWnd::Tip, "FormTipPanel", Standard, nullptr, CGuiFormTip, nullptr),
      VELA_ROW(GuiWnd::MsgBox, "FormMsgBoxPanel", Standard, nullptr, CGuiFormMsgBox, nullptr),
      VELA_ROW(GuiWnd::MsgBoxConfirm, "FormMsgBoxConfirmPanel", Standard, nullptr, CGuiFormMsgBoxConfirm, nullptr),
      VELA_ROW(GuiWnd::MasterVideo, "FormMasterVideoPanel", Standard, kFrameRoom, CGuiFormMasterVideo, nullptr),
      VELA_ROW(GuiWnd::Stage, "FormStagePanel", Standard, kFrameRoom, CGuiFormStage, nullptr),
      VELA_ROW(GuiWnd::Faces, "FormMessageFaces", Standard, nullptr, CGuiFormFaces, &M::loadFaces),
      VELA_ROW(GuiWnd::FontColor, "FormFontColor", Standard, nullptr, CGuiFormFontColor, nullptr),
      VELA_ROW(GuiWnd::SystemMenu, "FormSystemMenuPanel", Standard, AllFrames, CGuiFormSystemMenu, nullptr),
      VELA_ROW(GuiWnd::LobbyCtrl, "FormLobbyControlPanel", Standard, kFrameLobby, CGuiFormLobbyCtrl, nullptr),
      VELA_ROW(GuiWnd::RoomControl, "FormRoomControlPanel", Standard, kFrameRoom, CGuiFormRoomControl,
               &M::openRoomControl),
      VELA_ROW(GuiWnd::PlayerVideo, "FormPlayerVideoPanel", Standard, kFrameRoom, CGuiFormPlayerVideo, &M::hideInFrame),
      VELA_ROW(GuiWnd::SetSound, "FormSetSoundPanel", Standard, nullptr, CGuiFormSetSound, nullptr),
      VELA_ROW(GuiWnd::Gifts, "FormGiftsPanel", Standard, kFrameRoom, CGuiFormGifts, nullptr),
      VELA_ROW(GuiWnd::SongSelect, "FormSongSelectPanel", Standard, nullptr, CGuiFormSongSelect, nullptr),
      VELA_ROW(GuiWnd::Song, "FormSongPanel", Standard, nullptr, CGuiFormSong, nullptr),
      VELA_ROW(GuiWnd::ToolTip, "TooltipPlayerinfoCard", Made, nullptr, CGuiFormToolTip, nullptr),
      {GuiWnd::Console, "Console", Creation::Console, nullptr, nullptr, nullptr, nullptr},
      VELA_ROW(GuiWnd::Phrase, "FormPhraseListPanel", Standard, nullptr, CGuiFormPhrase, &M::loadPhrases),
      VELA_ROW(GuiWnd::ChatSet, "FormMessageSetPanel", Standard, nullptr, CGuiFormChatSet, &M::loadChatSettings),
      VELA_ROW(GuiWnd::MsgTips, "MsgTips_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::EditAvatar, "FormEditAvatarPanel", Standard, kFrameAvatar, CGuiFormEditAvatar, nullptr),
      VELA_ROW(GuiWnd::RoomManager, "FormRoomManagerPanel", Standard, nullptr, CGuiFormRoomManager,
               &M::openRoomManager),
      VELA_ROW(GuiWnd::Shop, "FormShopPanel", Standard, nullptr, CGuiFormShop, &M::showShopMoney),
      VELA_ROW(GuiWnd::Pack, "FormPackPanel", Standard, nullptr, CGuiFormPack, &M::showPackMoney),
      VELA_ROW(GuiWnd::GiveItem, "FormItemSendDialog", Standard, nullptr, CGuiFormGiveItem, nullptr),
      VELA_ROW(GuiWnd::GiveGifts, "FormGiftsSendDialog", Standard, nullptr, CGuiFormGiveGifts, nullptr),
      VELA_ROW(GuiWnd::AddFriendMsg, "FormAddFriendMsgPanel", Standard, nullptr, CGuiFormAddFriendMsg, nullptr),
      VELA_ROW(GuiWnd::Email, "FormEmailPanel", Standard, nullptr, CGuiFormEmail, &M::buildEmail),
      VELA_ROW(GuiWnd::EmailShow, "FormEmailShowPanel", Standard, nullptr, CGuiFormEmailShow, nullptr),
      VELA_ROW(GuiWnd::ToolTipItems, "TooltipItemsInfoCard", Made, nullptr, CGuiFormToolTipItems, nullptr),
      VELA_ROW(GuiWnd::RoomPswConfirm, "FormRoomPSWPanel", Standard, nullptr, CGuiFormRoomPswConfirm, nullptr),
      VELA_ROW(GuiWnd::AddPhrase, "FormAddPhrase", Standard, nullptr, CGuiFormAddPhrase, &M::loadOwnPhrases),
      VELA_ROW(GuiWnd::ConfirmMsg, "FormConfirmMsg", Standard, nullptr, CGuiFormConfirmMsg, nullptr),
      VELA_ROW(GuiWnd::MsgBoxLogin, "MsgBoxLogin_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::MsgBoxLogout, "MsgBoxLogout_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::MsgBoxReInviteToVJMic, "MsgBoxReInviteToVJMic_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::MsgBoxLoginElsewhere, "MsgBoxLoginElsewhere_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::MsgBoxSpeakerPaid, "MsgBoxSpeakerPaid_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::ShopCarMsg, "FormShopCarMsg", Standard, nullptr, CGuiFormShopCarMsg, nullptr),
      VELA_ROW(GuiWnd::GreenRoomList, "FormGreenRoomlistPanel", Standard, kFrameLobby, CGuiFormGreenRoomList,
               &M::refreshGreenRoomList),
      VELA_ROW(GuiWnd::CreateGreenRoom, "FormCreateGreenRoomPanel", Standard, nullptr, CGuiFormCreateGreenRoom,
               nullptr),
      VELA_ROW(GuiWnd::ConfirmDelMail, "FormConfirmDelMail", Standard, nullptr, CGuiFormConfirmDelMail, nullptr),
      VELA_ROW(GuiWnd::StampBox, "FormStampBox", Standard, kFrameRoom, CGuiFormStampBox, nullptr),
      VELA_ROW(GuiWnd::RankingList, "FormRankinglistPanel", Standard, kFrameLobby, CGuiFormRankingList,
               &M::showRankingList),
      VELA_ROW(GuiWnd::Setup, "FormSetupPanel", Standard, nullptr, CGuiFormSetup, nullptr),
      VELA_ROW(GuiWnd::GiftStat, "FormGiftStatPanel", Standard, nullptr, CGuiFormGiftStat, nullptr),
      VELA_ROW(GuiWnd::MsgBoxGetBack, "MsgBoxGetBack_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::MissionStart, "FormMissionStartPanel", Standard, nullptr, CGuiFormMissionStart, nullptr),
      VELA_ROW(GuiWnd::MissionGuide, "FormMissionGuidePanel", Standard, nullptr, CGuiFormMissionGuide, nullptr),
      VELA_ROW(GuiWnd::MsgBoxDeleteFriend, "MsgBoxDeleteFriend_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::MsgEmailWrite, "MsgEmailWrite_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      VELA_ROW(GuiWnd::MsgBoxReInviteToJoinRoom, "MsgBoxJoinRoom_", MsgTips, nullptr, CGuiFormMsgTips, nullptr),
      {GuiWnd::WndNotice, "CGuiWndNotice", Creation::Made, nullptr, nullptr, nullptr, nullptr},
      VELA_ROW(GuiWnd::FriendMenu, kFriendMenuLayout, Made, kFrameRoom, CGuiFormFriendMenu, nullptr),
  };
  return rows;
}

#undef VELA_ROW

// Null for an id without a row, which obtain and deferred test for.
const CGuiFormMgr::Row* CGuiFormMgr::row(GuiWindowId id) {
  for (const Row& r : table())
    if (r.id == id) return &r;
  return nullptr;
}

// ---- life ---------------------------------------------------------------------------------

CGuiFormMgr::CGuiFormMgr() : m_slots(table().size(), nullptr) {}

// The cards are deleted below with m_unowned, so the root must let go of them first or it would
// keep pointers to freed windows. The comparison makes sure that only this manager's card is taken
// out.
CGuiFormMgr::~CGuiFormMgr() {
  for (GuiWindowId id : {GuiWnd::ToolTip, GuiWnd::ToolTipItems}) {
    const Row* r = row(id);
    Window* tip = window(id);
    if (m_root && tip && m_root->getTooltip(r->layout) == tip) m_root->removeTooltip(r->layout);
  }
  for (Window* w : m_unowned) delete w;
  m_unowned.clear();
  dropPlaceholders();
}

// Records the seconds since the previous call under the given name. The unsigned difference
// survives a wrap of the tick counter: from 4294967290 to 10 it is 16 ms, recorded as 0.016.
void CGuiFormMgr::phase(const char* name) {
  const uint32_t now = Os::tickCount();
  m_phases.emplace_back(name, static_cast<float>(static_cast<uint32_t>(now - m_phaseTick)) / 1000.0f);
  m_phaseTick = now;
}

template <class C>
Window* CGuiFormMgr::createTooltip(const CEGUI::String& name) {
  // A card the root already has is returned as it is and not put into m_unowned, so the destructor
  // does not delete a window this manager did not make.
  if (Gui::Core::Tooltip* existing = m_root->getTooltip(name)) return existing;
  C* tip = new C();
  m_unowned.push_back(tip);
  tip->loadLayout(name, "");
  tip->setFadeState(Gui::Core::Tooltip::FadingOut, 0);
  m_root->addTooltip(name, tip);
  CEGUI::Window* base = m_root->getCeguiWindow();
  CEGUI::Window* own = tip->getCeguiWindow();
  // A card that already hangs under the root window is left where it is.
  if (base && own && own->getParent() != base) base->addChild(own);
  return tip;
}

// The order matters: window factories come before any layout that names their types, the root
// before the windows attached to it, and the frames before a window is put into one. Windows with
// Standard or MsgTips creation are not made here but at their first request.
void CGuiFormMgr::create(Ci::CUiMgr* uiMgr) {
  log("CGuiFormMgr::create() 开始创建");
  m_uiMgr = uiMgr;
  m_phases.clear();
  m_phaseTick = Os::tickCount();
  phase("begin");

  // The factories are static because CEGUI keeps the pointers it is given; they have to outlive
  // this call and the manager.
  static Gui::CSongBeginFactory songBegin;
  static Gui::CGuiWndLyricFactory lyric;
  static Gui::CGuiWndWaveFactory wave;
  static CGuiRenderFactory render;
  static Gui::CGuiWaveEffectFactory waveEffect;
  static Ci::CCiCoreUiExSingleEditFactory singleEdit;
  static Ci::CCiCoreUiExMultiEditFactory multiEdit;
  static Ci::CCiCoreUiExShowFactory show;
  static Gui::CGuiWndNoticeFactory notice;
  static Gui::CGuiWndStageNoticeFactory stageNotice;
  CEGUI::WindowFactoryManager& factories = CEGUI::WindowFactoryManager::getSingleton();
  for (CEGUI::WindowFactory* factory : std::initializer_list<CEGUI::WindowFactory*>{
           &songBegin, &lyric, &wave, &render, &waveEffect, &singleEdit, &multiEdit, &show, &notice, &stageNotice}) {
    // CEGUI refuses a second factory for a type name, so a factory already there, as after an
    // earlier create in the same process, is skipped.
    if (!factories.isFactoryPresent(factory->getTypeName())) factories.addFactory(factory);
  }
  phase("add factories");
  // No work lies between this call and the one before, so this entry measures next to nothing.
  phase("add falagard window mapping");

  if (CEGUI::Tooltip* tip = Compat::setDefaultTooltip("Lumora/Tooltip", 0.0f, CEGUI::Vector2f(20.0f, 20.0f)))
    tip->setTextParsingEnabled(false);  // tooltips show nicknames and room names as they are
  else
    Gui::Core::guiLog(1, "CGuiFormMgr::create() no default tooltip of type Lumora/Tooltip");
  phase("system set");

  m_inputSystem = new CGuiInputSystem();

  m_root = Gui::Core::Root::getSingleton();
  m_root->create();
  phase("create root");

  // This window is not registered with the root through addWindow, so it goes into m_unowned and
  // the destructor deletes it.
  m_fps = new CGuiFormFPS();
  m_unowned.push_back(m_fps);
  m_fps->loadLayout("FormFPSPanel", "");
  putUnderSheet(m_fps);
  phase("create fps window");
  phase("create tips window");

  CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
  // A notice window that already exists is taken over, since a second one under the same name
  // could not be created.
  CEGUI::Window* noticeWindow = Window::findCeguiWindow("CGuiWndNotice");
  if (!noticeWindow) noticeWindow = wm.createWindow(Gui::CGuiWndNotice::WidgetTypeName, "CGuiWndNotice");
  // Null when a window of that name has another type; the uses of m_notice below and in update
  // test for it.
  m_notice = dynamic_cast<Gui::CGuiWndNotice*>(noticeWindow);
  if (CEGUI::Window* sheet = sheetWindow()) {
    if (noticeWindow->getParent() != sheet) sheet->addChild(noticeWindow);
  } else {
    Gui::Core::guiLog(1, "CGuiFormMgr::create() no window Root for the notice window");
  }
  if (m_notice) m_notice->reset();

  // The cards fill their slots here because their rows are marked Made and obtain would never
  // create them. They miss wire, so the manager is set by hand and their map entries follow below.
  Window* card = createTooltip<CGuiFormToolTip>("TooltipPlayerinfoCard");
  slot(GuiWnd::ToolTip) = card;
  if (IGuiBase* base = dynamic_cast<IGuiBase*>(card)) base->setGuiMgr(this);
  phase("create tooltips");
  Window* items = createTooltip<CGuiFormToolTipItems>("TooltipItemsInfoCard");
  slot(GuiWnd::ToolTipItems) = items;
  if (IGuiBase* base = dynamic_cast<IGuiBase*>(items)) base->setGuiMgr(this);
  phase("create tooltips Items");

  // putIntoFrame skips a frame that getFrame does not find, so all five are loaded before any
  // window asks for its place.
  for (const char* frame : kFrames) m_root->loadFrame(frame);
  phase("create all frames");

  // From here on registerListener reaches the cards. An entry may be null if the cast fails, which
  // setListener checks before use.
  m_windows[GuiWnd::ToolTip] = dynamic_cast<IGuiBase*>(card);
  m_windows[GuiWnd::ToolTipItems] = dynamic_cast<IGuiBase*>(items);
  if (m_notice) m_windows[GuiWnd::WndNotice] = m_notice;

  for (const char* target : {"StageRenderTarget", "AvatarRenderTarget", "PlayerVideoRenderTarget",
                             "VJVideoRenderTarget", "VideoSetupRenderTarget"})
    m_root->registerCeguiWindow(target);
  phase("render target define");

  const std::string plus(80, '+');
  log(plus);
  log("+                   Gui create performance statistics)                         +");
  log(plus);
  // Each phase starts where the last one ended, so the sum is the time from the first tick read to
  // the last phase, without the writing of this report.
  float total = 0;
  if (ICommonMgr* common = getCommonMgr()) {
    for (const auto& p : m_phases) {
      if (ICommonLog* line = common->getLog(0))
        *line << ICommonLog::LC_LIGHTCYAN << std::string("gui   ：") << std::string("  (") << p.second
              << std::string(") ") << p.first << std::string("\n");
      total += p.second;
    }
    if (ICommonLog* line = common->getLog(0))
      *line << ICommonLog::LC_LIGHTCYAN << std::string("gui   ：") << std::string("  (") << total
            << std::string(") total time") << std::string("\n");
  }
  log("CGuiFormMgr::create() 完成创建");

  // Covers the windows that exist under the sheet now. Those made later through createStandard or
  // setUpFriendMenu are pruned there.
  prune(Names::Root);
}

// Ends only the console and the input system; windows and placeholders are left to the destructor.
// The pointers are reset, so a second call does nothing.
void CGuiFormMgr::destroy() {
  log("CGuiFormMgr::destroy() 开始销毁");
  if (m_console) {
    m_console->cleanUp();
    delete m_console;
    m_console = nullptr;
    // The entry goes with the console, or a later setListener would call into freed memory.
    m_windows.erase(GuiWnd::Console);
  }
  if (m_inputSystem) {
    delete m_inputSystem;
    m_inputSystem = nullptr;
  }
  log("CGuiFormMgr::destroy() 完成销毁");
}

// The caller owns the manager and gives it back through destroyGui, which runs destroy before
// deleting it.
IGuiMgr* createGui(Ci::CUiMgr* uiMgr) {
  CGuiFormMgr* mgr = new CGuiFormMgr();
  mgr->create(uiMgr);
  return mgr;
}

void destroyGui(IGuiMgr* mgr) {
  if (!mgr) return;
  // destroy is called only on this class; any other implementation of the interface is just
  // deleted. A null manager is accepted.
  if (CGuiFormMgr* own = dynamic_cast<CGuiFormMgr*>(mgr)) own->destroy();
  delete mgr;
}

// ---- creation paths -------------------------------------------------------------------------

Window*& CGuiFormMgr::slot(GuiWindowId id) {
  // Returns a reference so that callers can fill or empty the slot. An id without a row gets this
  // shared dummy, which is reset at each such lookup, so nothing stored in it lasts.
  static Window* none = nullptr;
  const std::vector<Row>& rows = table();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return m_slots[i];
  none = nullptr;
  return none;
}

Window* CGuiFormMgr::window(GuiWindowId id) const {
  const std::vector<Row>& rows = table();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return m_slots[i];
  return nullptr;
}

// The room frame's windows that every switch to the login, the lobby or the room frame
// destroys: one made while another frame is current goes before it could be seen (the
// way to the room frame passes one of those switches).
bool CGuiFormMgr::goesBeforeShown(GuiWindowId id) const {
  using namespace GuiWnd;
  // The stage is not among them: its room information shows in other frames too.
  static const GuiWindowId kGone[] = {RoomControl, Gifts, Chat, Speaker, FriendList, StampBox, PlayerVideo};
  // For example, gifts asked for while the lobby frame is current give true, and obtain answers
  // with a placeholder. In the room frame they give false and the real window is made.
  if (std::find(std::begin(kGone), std::end(kGone), id) == std::end(kGone)) return false;
  const CEGUI::String current = m_root->getCurrentFrameName();
  // With no current frame yet the answer is false, so the window is made for real.
  return !current.empty() && current != kFrameRoom;
}

// A window of the row's class without its layout: what is asked of it goes nowhere, as
// with a window whose layout is missing. It has the window's listener but runs none of
// the window's extra set-up.
Window* CGuiFormMgr::placeholder(const Row& row) {
  // One placeholder is made per id and reused until the next drop. It is not stored in the slot,
  // so the update tick and destroyWindow pass it by and the real window can still be made later.
  Window*& w = m_placeholders[row.id];
  if (!w && row.make) {
    w = row.make();
    if (IGuiBase* base = dynamic_cast<IGuiBase*>(w)) {
      base->setGuiMgr(this);
      // The listener known now is set here; setListener also looks among the placeholders, so one
      // registered later arrives as well.
      base->setListener(m_listeners[row.id]);
    }
  }
  return w;
}

// Frees windows that getters may have handed out. A caller must not hold such a pointer over a
// switch to the login, lobby or room frame, but ask for it again.
void CGuiFormMgr::dropPlaceholders() {
  for (auto& entry : m_placeholders) delete entry.second;
  m_placeholders.clear();
}

// A pop-up that was never made, or whose making went with a frame switch, is not made
// until it shows: the stand-in keeps what it is given and makes it then. The song list,
// which the root keeps over every switch, is made once.
template <class I, class Deferred>
I* CGuiFormMgr::deferred(GuiWindowId id) {
  const Row* r = row(id);
  if (!r || !m_root) return nullptr;
  if (slot(id) || m_root->getWindow(r->layout)) return fetch<I>(id);
  std::unique_ptr<Gui::CDeferredBase>& held = m_deferred[id];
  if (!held) held = std::make_unique<Deferred>([this, id] { return fetch<I>(id); });
  return dynamic_cast<I*>(held.get());
}

void CGuiFormMgr::dropDeferred(GuiWindowId id) { m_deferred.erase(id); }

const Gui::CDeferredBase* CGuiFormMgr::deferredStandIn(GuiWindowId id) const {
  auto it = m_deferred.find(id);
  return it == m_deferred.end() ? nullptr : it->second.get();
}

Window* CGuiFormMgr::madeWindow(GuiWindowId id) {
  auto it = m_deferred.find(id);
  if (it != m_deferred.end()) it->second->make();
  return window(id);
}

Window* CGuiFormMgr::obtain(GuiWindowId id) {
  const Row* r = row(id);
  if (!r || !m_root) return nullptr;
  // The test needs an empty slot: a window already made is returned below, whatever frame is
  // current.
  if (!slot(id) && r->creation == Creation::Standard && goesBeforeShown(id)) return placeholder(*r);
  if (!slot(id)) {
    if (r->creation == Creation::Standard)
      createStandard(*r);
    else if (r->creation == Creation::MsgTips)
      createMsgTips(*r);
  }
  // For rows marked Made this is what create or setUpFriendMenu stored. The friend menu, for one,
  // is null until the first switch to the room frame.
  return slot(id);
}

// Connects a window to the manager and to the listener registered for its id, perhaps long before
// the window existed. A window without the IGuiBase interface is left alone.
void CGuiFormMgr::wire(GuiWindowId id, Window* window) {
  IGuiBase* base = dynamic_cast<IGuiBase*>(window);
  if (!base) return;
  base->setGuiMgr(this);
  m_windows[id] = base;
  // Has to follow the map entry above, because setListener finds the window through m_windows.
  setListener(id, m_listeners[id]);
}

void CGuiFormMgr::attachForm(const CEGUI::String& layout, Window* window) {
  if (!window) return;
  window->loadLayout(layout, "");
  // The qualified call runs the base class's hide and skips an override, so a form's own closing
  // steps do not run while it is being built.
  window->Window::hide();
  // The root may know the layout already, as with the song window, which outlives its slot; it is
  // not added twice.
  if (!m_root->getWindow(layout)) m_root->addWindow(layout, window);
  CEGUI::Window* base = m_root->getCeguiWindow();
  CEGUI::Window* own = window->getCeguiWindow();
  // This gives the window a parent under the root. For rows with a frame, putIntoFrame follows
  // later in createStandard.
  if (base && own && own->getParent() != base) base->addChild(own);
}

void CGuiFormMgr::putIntoFrame(const char* frame, const CEGUI::String& layout) {
  // Does nothing when the frame is not loaded; the window then stays under the root window.
  if (Gui::Core::Frame* f = m_root->getFrame(frame)) f->addWindow(layout);
}

// For windows that belong to no frame and that the manager deletes itself: the frame counter and
// the message windows. They lie above the other windows and start hidden.
void CGuiFormMgr::putUnderSheet(Window* window) {
  CEGUI::Window* own = window->getCeguiWindow();
  if (!own) return;
  if (CEGUI::Window* sheet = sheetWindow()) {
    if (own->getParent() != sheet) sheet->addChild(own);
  } else {
    Gui::Core::guiLog(1, "CGuiFormMgr: no window Root for " + Ci::CUtility::CeguiString2mbc(window->getWindowName()));
  }
  own->setAlwaysOnTop(true);
  own->moveToFront();
  own->hide();
}

// Makes a window or takes back one the root still holds. Slot and wiring come before the layout is
// loaded, so the form already has its manager and listener then, and a nested request for the same
// id finds the slot filled and makes no second window.
void CGuiFormMgr::createStandard(const Row& row) {
  const uint32_t began = Os::tickCount();
  // For the song window this finds the instance left by destroyWindow, with its contents. A window
  // of another class under that layout name gives null, and a new one is made.
  Window* window = row.cast(m_root->getWindow(row.layout));
  if (!window) window = row.make();
  slot(row.id) = window;
  wire(row.id, window);
  attachForm(row.layout, window);
  // An address comparison, which holds because the row stores the AllFrames constant itself.
  if (row.frame == AllFrames) {
    prune(window->getWindowName());
    // A window has one parent: the current frame takes it last, so that it shows at once.
    const CEGUI::String current = m_root->getCurrentFrameName();
    // This comparison is by text, as one side is a CEGUI string. With no current frame the string
    // is empty and differs from every name, so all five frames are given the window here.
    for (const char* frame : kFrames)
      if (current != frame) putIntoFrame(frame, row.layout);
    if (!current.empty()) putIntoFrame(current.c_str(), row.layout);
  } else {
    if (row.frame) putIntoFrame(row.frame, row.layout);
    prune(window->getWindowName());
  }
  if (row.extra) (this->*row.extra)(window);
  log("CGuiFormMgr: " + std::string(row.layout) + " made in " + std::to_string(Os::tickCount() - began) + " ms");
}

void CGuiFormMgr::createMsgTips(const Row& row) {
  CGuiFormMsgTips* tips = new CGuiFormMsgTips();
  // The root is not given these windows, so the destructor deletes them. switchFrame names none of
  // them in its lists and only hides them.
  m_unowned.push_back(tips);
  slot(row.id) = tips;
  tips->loadLayout(kMsgTipsLayout, row.layout);
  putUnderSheet(tips);
  m_windows[row.id] = tips;
  // The other message windows get the listener registered so far; the one with the id MsgTips gets
  // its listener only from a later registerListener call.
  if (row.id != GuiWnd::MsgTips) setListener(row.id, m_listeners[row.id]);
}

// The console belongs to the manager through m_console and has no slot, so the loops over the
// slots do not meet it. destroy deletes it.
void CGuiFormMgr::createConsole() {
  m_console = new CGuiConsole();
  m_console->create("Console");
  m_console->hide();
  m_windows[GuiWnd::Console] = m_console;
  setListener(GuiWnd::Console, m_listeners[GuiWnd::Console]);
}

// ---- extra set-up ------------------------------------------------------------------------------

void CGuiFormMgr::openFriendList(Window* window) { static_cast<CGuiFormFriendList*>(window)->notifyShown(); }

// Runs again for each new chat window, since switches to the login, lobby and room frames destroy
// the old one. The font is therefore set back to this default every time.
void CGuiFormMgr::buildChat(Window* window) {
  CGuiFormChat* chat = static_cast<CGuiFormChat*>(window);
  chat->createEdit(m_uiMgr);
  chat->createViews(m_uiMgr);
  Gui::_tChatFont font;
  font.size = 1;
  font.sizeName = "默认字号";
  font.font = "simhei_chat";
  font.colour = "FFFFFFFF";
  chat->setFont(font);
}

void CGuiFormMgr::buildLobbyChat(Window* window) { static_cast<CGuiFormLobbyChat*>(window)->createView(m_uiMgr); }
void CGuiFormMgr::buildSpeaker(Window* window) { static_cast<CGuiFormSpeaker*>(window)->createView(m_uiMgr); }
void CGuiFormMgr::buildSpeakerSend(Window* window) { static_cast<CGuiFormSpeakerSend*>(window)->createEdit(m_uiMgr); }

// attachForm has left the list hidden, so it is shown here. Clearing after the refresh makes a new
// window start without rooms.
void CGuiFormMgr::refreshRoomList(Window* window) {
  CGuiFormRoomList* list = static_cast<CGuiFormRoomList*>(window);
  list->refresh();
  list->clearRooms();
  list->show();
}

void CGuiFormMgr::openRoomControl(Window* window) { static_cast<CGuiFormRoomControl*>(window)->notifyOpen(); }

// The folder is read when the window is made, so setFilePaths has to come before the first request
// for it. The same holds for the phrases and the chat settings.
void CGuiFormMgr::loadFaces(Window* window) { static_cast<CGuiFormFaces*>(window)->load(slashed(m_dataDir)); }

// Runs after the frame has taken the window in, later than the hide in attachForm, and again uses
// the base class's version.
void CGuiFormMgr::hideInFrame(Window* window) { window->Window::hide(); }

void CGuiFormMgr::loadPhrases(Window* window) { static_cast<CGuiFormPhrase*>(window)->load(slashed(m_dataDir)); }

void CGuiFormMgr::loadChatSettings(Window* window) {
  // These defaults hold for whatever the user file lacks. With a file that has only ShowGift set
  // to "0", the window gets "true" for public, private and in-room, and "false" for gifts and for
  // the automatic answer.
  bool showPublic = true, showPrivate = true, showInRoom = true, showGift = true, autoBack = false;
  std::string autoBackText;
  TiXmlDocument doc;
  // The path is stored in GBK and converted for the loader. An empty path or a file that does not
  // load skips the block and leaves all the defaults.
  if (!m_userFile.empty() && Co::loadXmlFile(Os::gbkToUtf8(m_userFile), doc)) {
    const TiXmlElement* partial = doc.FirstChildElement("partial");
    const TiXmlElement* chat = partial ? partial->FirstChildElement("chat") : nullptr;
    if (chat) {
      readFlag(chat->FirstChildElement("ShowPublic"), showPublic);
      readFlag(chat->FirstChildElement("ShowPrivate"), showPrivate);
      readFlag(chat->FirstChildElement("ShowInRoom"), showInRoom);
      readFlag(chat->FirstChildElement("ShowGift"), showGift);
      if (const TiXmlElement* back = chat->FirstChildElement("AutoBack")) {
        readFlag(back->FirstChildElement("Auto"), autoBack);
        if (const TiXmlElement* content = back->FirstChildElement("Content")) {
          // The file's text is UTF-8 and is converted to the multibyte form the windows take.
          if (const char* value = content->Attribute("value")) Co::CUtility::utf2mbc(value, autoBackText);
        }
      }
    }
  }
  CGuiFormChatSet* set = static_cast<CGuiFormChatSet*>(window);
  set->setShowPublic(flagText(showPublic));
  set->setShowPrivate(flagText(showPrivate));
  set->setShowInRoom(flagText(showInRoom));
  set->setShowGift(flagText(showGift));
  // An empty text is not passed on, so the window keeps the text it has.
  if (!autoBackText.empty()) set->setAutoBackText(autoBackText);
  set->setAutoBack(flagText(autoBack));
}

void CGuiFormMgr::openRoomManager(Window* window) { static_cast<CGuiFormRoomManager*>(window)->notifyShown(); }
// A new window starts from the amounts last given to the manager's setMoney.
void CGuiFormMgr::showShopMoney(Window* window) { static_cast<CGuiFormShop*>(window)->setMoney(m_gold, m_silver); }
void CGuiFormMgr::showPackMoney(Window* window) { static_cast<CGuiFormPack*>(window)->setMoney(m_gold, m_silver); }

void CGuiFormMgr::buildEmail(Window* window) {
  CGuiFormEmail* email = static_cast<CGuiFormEmail*>(window);
  email->reset();
  email->createEditor(m_uiMgr);
}

void CGuiFormMgr::loadOwnPhrases(Window* window) {
  static_cast<CGuiFormAddPhrase*>(window)->loadPhrases(slashed(m_userFile));
}

void CGuiFormMgr::refreshGreenRoomList(Window* window) {
  CGuiFormGreenRoomList* list = static_cast<CGuiFormGreenRoomList*>(window);
  list->refresh();
  list->clearRooms();
  list->show();
}

void CGuiFormMgr::showRankingList(Window* window) { static_cast<CGuiFormRankingList*>(window)->show(); }

// ---- listeners and services -------------------------------------------------------------------

void CGuiFormMgr::setListener(unsigned short windowId, void* listener) {
  // Hands the listener to whatever exists for the id now, the window, the placeholder or both.
  // With neither, nothing happens, and wire brings the listener when the window is made.
  auto it = m_windows.find(windowId);
  if (it != m_windows.end() && it->second) it->second->setListener(listener);
  auto held = m_placeholders.find(windowId);
  if (held != m_placeholders.end())
    if (IGuiBase* base = dynamic_cast<IGuiBase*>(held->second)) base->setListener(listener);
}

// The pointer is stored raw and given to every later window of this id, so the listener must live
// until another is registered in its place. As it travels as void*, it has to be passed as the
// exact listener type of that window.
void CGuiFormMgr::registerListener(unsigned short windowId, void* listener) {
  m_listeners[windowId] = listener;
  setListener(windowId, listener);
}

void CGuiFormMgr::setVisible(bool show) {
  if (m_root) m_root->setVisible(show);
}

bool CGuiFormMgr::isVisible() {
  CEGUI::Window* window = m_root ? m_root->getCeguiWindow() : nullptr;
  // Effective visibility also takes the parents into account, so a shown root under a hidden
  // parent counts as not visible.
  return window && window->isEffectiveVisible();
}

// Converts the words to CEGUI strings and the answer back to multibyte text. Without a root the
// answer is empty. The return value is 0 in every case, so the outcome is only in the text, which
// the caller may leave out by passing null.
int CGuiFormMgr::executeCommand(const std::vector<std::string>& args, std::string* result) {
  std::vector<CEGUI::String> words;
  words.reserve(args.size());
  for (const std::string& arg : args) words.push_back(Ci::CUtility::mbc2CeguiString(arg));
  Gui::Core::CommandResult answer;
  if (m_root) answer = m_root->executeCommand(words);
  if (result) *result = Ci::CUtility::CeguiString2mbc(answer.text);
  return 0;
}

void CGuiFormMgr::closeModalForms(bool hide) { Gui::Core::System::getSingleton().clearModalStack(hide); }

int CGuiFormMgr::getModalCount() { return static_cast<int>(Gui::Core::System::getSingleton().getModalStack().size()); }

// The names are what the user reads; an unknown role number gives an empty string, not an error.
std::string CGuiFormMgr::getRoleName(int role) {
  switch (role) {
    case 1000: return "室主";
    case 1001: return "副室主";
    case 1002: return "主持人";
    case 1003: return "主持人助理";
    case 1004: return "会员";
    case 1005: return "普通用户";
    case 1006: return "GM";
    default: return std::string();
  }
}

IGuiInputSystem* CGuiFormMgr::getInputSystem() { return m_inputSystem; }

// Refills the shared table from scratch. With level=3 the keys "1", "2" and "3" are read into
// entries 0, 1 and 2, so level n is found at index n - 1. A level without a value gets 0.
void CGuiFormMgr::loadExpTable(const char* dir) {
  std::vector<int>& table = Gui::Core::experienceTable();
  table.clear();
  const Os::CProfile file(Os::gbkToUtf8(std::string(dir ? dir : "") + "/exp_level.ini"));
  // A missing file or key gives 0, which leaves the table empty and the stored count at 0.
  const int count = file.getInt("max", "level", 0);
  Gui::Core::experienceLevelCount() = count;
  if (count <= 0) return;
  table.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) table.push_back(file.getInt(std::to_string(i).c_str(), "exp", 0));
}

// Only stores the paths. Windows read them while they are being made, so those already made do not
// notice a change.
void CGuiFormMgr::setFilePaths(std::string dataDir, std::string userFile) {
  m_dataDir = std::move(dataDir);
  m_userFile = std::move(userFile);
}

// Does not reach windows that are already made: the amounts are used when the shop or the bag is
// next created.
void CGuiFormMgr::setMoney(int gold, int silver) {
  m_gold = gold;
  m_silver = silver;
}

// ---- update tick ---------------------------------------------------------------------------------

void CGuiFormMgr::update(float elapsed) {
  // The stage and the system menu run on every call, so that their movement does not drop to the
  // slower rhythm of the rest.
  if (CGuiFormStage* stage = existing<CGuiFormStage>(GuiWnd::Stage)) stage->onTimer(elapsed);
  if (CGuiFormSystemMenu* menu = existing<CGuiFormSystemMenu>(GuiWnd::SystemMenu)) {
    menu->onTimer(elapsed);
    menu->scrollMarquee();
  }
  gTickElapsed += elapsed;
  // The rest runs once at least 0.2 s have gathered. With calls every 0.016 s, twelve reach 0.192
  // and return here; the thirteenth makes 0.208, and that whole sum is passed on as t, so no time
  // is lost.
  if (gTickElapsed < 0.2f) return;
  const float t = gTickElapsed;
  if (m_root) m_root->updateAll(t);
  // The screens' walks read what is shown from the file VELA_SHOWN_WINDOWS names.
  static const char* const shownFile = std::getenv("VELA_SHOWN_WINDOWS");
  if (shownFile && *shownFile) Gui::Core::writeShownWindows(shownFile);
  auto timer = [this, t](GuiWindowId id) {
    Window* w = window(id);
    if (!w) return;
    // Every class the tick lists declares its own timed update.
    switch (id) {
      case GuiWnd::PlayerVideo: static_cast<CGuiFormPlayerVideo*>(w)->onTick(t); break;
      case GuiWnd::Chat: static_cast<CGuiFormChat*>(w)->onTimer(t); break;
      case GuiWnd::SpeakerSend: static_cast<CGuiFormSpeakerSend*>(w)->onTimer(t); break;
      case GuiWnd::Shop: static_cast<CGuiFormShop*>(w)->onTimer(t); break;
      case GuiWnd::Pack: static_cast<CGuiFormPack*>(w)->onTimer(t); break;
      case GuiWnd::Setup: static_cast<CGuiFormSetup*>(w)->onTimer(t); break;
      case GuiWnd::LobbyCtrl: static_cast<CGuiFormLobbyCtrl*>(w)->onTick(t); break;
      case GuiWnd::GreenRoomList: static_cast<CGuiFormGreenRoomList*>(w)->onTick(t); break;
      case GuiWnd::CreateGreenRoom: static_cast<CGuiFormCreateGreenRoom*>(w)->onTick(t); break;
      case GuiWnd::SongSelect: static_cast<CGuiFormSongSelect*>(w)->onTick(t); break;
      case GuiWnd::Song: static_cast<CGuiFormSong*>(w)->onTimer(t); break;
      case GuiWnd::MasterVideo: static_cast<CGuiFormMasterVideo*>(w)->onTick(t); break;
      case GuiWnd::RoomList: static_cast<CGuiFormRoomList*>(w)->onTick(t); break;
      case GuiWnd::RoomControl: static_cast<CGuiFormRoomControl*>(w)->onTick(t); break;
      case GuiWnd::Gifts: static_cast<CGuiFormGifts*>(w)->onTick(t); break;
      case GuiWnd::Email: static_cast<CGuiFormEmail*>(w)->onTimer(t); break;
      // Any id without a case above is taken for a message window, and the cast is unchecked. An
      // id of another class added to the lists below needs its own case.
      default: static_cast<CGuiFormMsgTips*>(w)->onTimer(t); break;
    }
  };
  // countDown gets no time: it advances one step per tick, so a step lasts 0.2 s or slightly more.
  if (auto* tip = existing<CGuiFormTip>(GuiWnd::Tip)) tip->countDown();
  if (auto* box = existing<CGuiFormMsgBox>(GuiWnd::MsgBox)) box->countDown();
  timer(GuiWnd::PlayerVideo);
  if (auto* confirm = existing<CGuiFormMsgBoxConfirm>(GuiWnd::MsgBoxConfirm)) confirm->countDown();
  timer(GuiWnd::Chat);
  timer(GuiWnd::SpeakerSend);
  timer(GuiWnd::MsgTips);
  if (m_console) m_console->processCommands(t);
  // A new id may be added here only if its class has a case in the timer above or is
  // CGuiFormMsgTips.
  for (GuiWindowId id : {GuiWnd::Shop,
                         GuiWnd::Pack,
                         GuiWnd::MsgBoxLogin,
                         GuiWnd::MsgBoxLogout,
                         GuiWnd::MsgBoxReInviteToVJMic,
                         GuiWnd::MsgBoxLoginElsewhere,
                         GuiWnd::MsgBoxSpeakerPaid,
                         GuiWnd::Setup,
                         GuiWnd::MsgBoxGetBack,
                         GuiWnd::LobbyCtrl,
                         GuiWnd::GreenRoomList,
                         GuiWnd::CreateGreenRoom,
                         GuiWnd::SongSelect,
                         GuiWnd::Song,
                         GuiWnd::MasterVideo,
                         GuiWnd::RoomList,
                         GuiWnd::RoomControl,
                         GuiWnd::Gifts,
                         GuiWnd::MsgBoxDeleteFriend,
                         GuiWnd::MsgEmailWrite})
    timer(id);
  if (Window* login = window(GuiWnd::Login)) login->update(t);
  if (m_notice) m_notice->updateNotice(t);
  timer(GuiWnd::Email);
  timer(GuiWnd::MsgBoxReInviteToJoinRoom);
  if (Window* manager = window(GuiWnd::RoomManager)) manager->update(t);
  // CEGUI's default tooltip has no slot, so it gets its time here, provided the CEGUI system still
  // exists.
  if (CEGUI::System::getSingletonPtr()) {
    if (CEGUI::Tooltip* tip = CEGUI::System::getSingleton().getDefaultGUIContext().getDefaultTooltipObject())
      tip->update(t);
  }
  // Reset only at the end; t already carries the full elapsed time, so nothing is left over.
  gTickElapsed = 0;
}

// ---- frame switch ------------------------------------------------------------------------------------

void CGuiFormMgr::destroyWindow(GuiWindowId id) {
  // What a stand-in kept goes where its window would; the song list keeps its contents.
  // The practice-room tab's listener hears it close whether or not it was made.
  const Row* r = row(id);
  // A reference, so that setting w to null further down empties the slot itself.
  Window*& w = slot(id);
  // The cast relies on the listener having been registered as exactly this type. A tab that was
  // made reports its closing through notifyClose below instead.
  if (id == GuiWnd::GreenRoomList && !w && m_deferred.count(id))
    if (auto* listener = static_cast<IGuiGreenRoomList::IListener*>(m_listeners[id])) listener->onClose();
  if (id != GuiWnd::Song) dropDeferred(id);
  if (!r || !w) return;
  // These forms are told while they are still whole and in their frame; after the root's
  // destroyWindow below it would be too late.
  switch (id) {
    case GuiWnd::FriendList: static_cast<CGuiFormFriendList*>(w)->notifyHidden(); break;
    case GuiWnd::RoomList: static_cast<CGuiFormRoomList*>(w)->notifyClose(); break;
    case GuiWnd::RoomControl: static_cast<CGuiFormRoomControl*>(w)->notifyClose(); break;
    case GuiWnd::RoomManager: static_cast<CGuiFormRoomManager*>(w)->notifyHidden(); break;
    case GuiWnd::GreenRoomList: static_cast<CGuiFormGreenRoomList*>(w)->notifyClose(); break;
    default: break;
  }
  // The frame has to drop the layout before the root destroys the window, or it would still list a
  // window that is gone. Windows in all frames are left out of this step.
  if (r->frame && r->frame != AllFrames) {
    if (Gui::Core::Frame* frame = m_root->getFrame(r->frame)) frame->removeWindow(r->layout);
  }
  if (id == GuiWnd::Song) {
    // Kept by the root, with its contents, for the next getSong.
    m_root->destroyWindow(kSongStorage);
    // Only the slot is emptied. The window and its entry in m_windows stay, so the tick stops but
    // a listener registered now still arrives, and createStandard finds the window again through
    // the root.
    w = nullptr;
    return;
  }
  m_root->destroyWindow(r->layout);
  w = nullptr;
  // No listener call may reach the freed window.
  m_windows.erase(id);
}

// Goes in the given order. Ids without a window are harmless, so the lists in switchFrame need not
// know what was made.
void CGuiFormMgr::destroyWindows(const std::vector<GuiWindowId>& ids) {
  for (GuiWindowId id : ids) destroyWindow(id);
}

// The friend menu's row is marked Made, so obtain never creates it; this runs at every switch to
// the room frame. An existing menu is kept, but its listener, layout and frame place are set
// again.
void CGuiFormMgr::setUpFriendMenu() {
  const Row* r = row(GuiWnd::FriendMenu);
  Window*& w = slot(GuiWnd::FriendMenu);
  if (!w) {
    // A menu the root still holds is taken back before a new one is made.
    w = r->cast(m_root->getWindow(kFriendMenuLayout));
    if (!w) w = r->make();
  }
  wire(GuiWnd::FriendMenu, w);
  attachForm(kFriendMenuLayout, w);
  putIntoFrame(kFrameRoom, kFriendMenuLayout);
  prune(w->getWindowName());
}

// Only windows in slots are touched, so the frame counter and the notice window stay as they are.
void CGuiFormMgr::hideRootWindows() {
  const std::vector<Row>& rows = table();
  for (size_t i = 0; i < rows.size(); ++i) {
    Window* w = m_slots[i];
    const Row& r = rows[i];
    // A frame's own windows leave with it.
    if (!w || r.frame) continue;
    // The cards and the console keep their own showing.
    if (r.id == GuiWnd::ToolTip || r.id == GuiWnd::ToolTipItems || r.id == GuiWnd::Console) continue;
    // This is the virtual hide, unlike in attachForm, so each form's own closing steps run.
    w->hide();
  }
}

int CGuiFormMgr::switchFrame(const std::string& frameName) {
  if (!m_root) return 0;
  // An unknown name is still passed to the root, but no window is hidden or destroyed for it.
  if (!m_root->getFrame(frameName)) {
    m_root->switchFrame(frameName);
    return 0;
  }
  // Nothing of the screen left stays drawn: the windows of other frames go with their
  // frame, the dialogs and tips of the root are hidden.
  hideRootWindows();
  // The root makes the new frame current here, before anything is destroyed or made below, so
  // goesBeforeShown already judges by the new frame.
  Gui::Core::Frame* frame = m_root->switchFrame(frameName);
  // The frame lies under the dialogs, pop-ups and tips of the root.
  if (CEGUI::Window* own = frame ? frame->getCeguiWindow() : nullptr) {
    own->setAlwaysOnTop(false);
    own->moveToBack();
  }
  using namespace GuiWnd;
  // The pop-ups outside the frames. The login and lobby switches destroy them all, and the room
  // switch spares only the room manager. The message windows are missing because the manager keeps
  // them until its end.
  static const std::vector<GuiWindowId> popUps = {
      Menu,           Tip,          MsgBox,     MsgBoxConfirm, SpeakerSet,      SpeakerSend,    Faces,
      FontColor,      SetSound,     SongSelect, Song,          Phrase,          ChatSet,        RoomManager,
      Shop,           Pack,         GiveItem,   GiveGifts,     AddFriendMsg,    Email,          EmailShow,
      RoomPswConfirm, AddPhrase,    ConfirmMsg, ShopCarMsg,    CreateGreenRoom, ConfirmDelMail, Setup,
      MissionStart,   MissionGuide, GiftStat};
  // The placeholders go where their windows would.
  if (frameName == kFrameLogin || frameName == kFrameLobby || frameName == kFrameRoom) dropPlaceholders();
  if (frameName == kFrameLogin) {
    destroyWindows(popUps);
    // The login window is made right away if it is not there, so the frame is not empty when it
    // comes up.
    if (!window(Login)) getLogin();
    destroyWindows({MyInfo, RoomList, LobbyCtrl, LobbyChat, Stage, RoomControl, MasterVideo, Gifts, Chat, Speaker,
                    FriendList, GreenRoomList, RankingList, StampBox, PlayerVideo, FriendMenu});
    // The window is tested first because the getter would create a menu just to clear its line.
    if (window(SystemMenu)) getSystemMenu()->setMarkupLine(std::string());
  } else if (frameName == kFrameLobbySelect) {
    // This frame destroys nothing. A stage that exists only hides its room information, which
    // could otherwise show here.
    if (window(Stage)) getStage()->setInfoVisible(false);
    if (window(SystemMenu)) getSystemMenu()->setMarkupLine(std::string());
  } else if (frameName == kFrameLobby) {
    destroyWindows(popUps);
    // The own info, the lobby controls and the lobby chat are left out of this list, so they
    // survive a return to the lobby if they exist. The two room lists go and start afresh.
    destroyWindows({Login, LobbyList, RoomList, Stage, RoomControl, MasterVideo, Gifts, Chat, Speaker, FriendList,
                    GreenRoomList, RankingList, StampBox, PlayerVideo, FriendMenu});
  } else if (frameName == kFrameRoom) {
    for (GuiWindowId id : popUps)
      if (id != RoomManager) destroyWindow(id);
    // The master video is not in this list, so one made before the switch remains, unlike the
    // stage, the chat and the gifts.
    destroyWindows({Login, LobbyList, MyInfo, RoomList, LobbyCtrl, LobbyChat, Stage, RoomControl, Gifts, Chat, Speaker,
                    FriendList, EditAvatar, GreenRoomList, RankingList, StampBox, PlayerVideo});
    // Comes after the destruction, so the menu joins a frame already rid of its old windows.
    setUpFriendMenu();
  } else if (frameName == kFrameAvatar) {
    // Going to the avatar frame drops just the two room lists; pop-ups and placeholders stay.
    destroyWindows({RoomList, GreenRoomList});
  }
  return 0;
}

// ---- accessors -----------------------------------------------------------------------------------------

IGuiLogin* CGuiFormMgr::getLogin() { return fetch<IGuiLogin>(GuiWnd::Login); }
// This window is destroyed by switches to the lobby and room frames. Like the other getters'
// results, its pointer should be asked for anew after a switch and not stored.
IGuiLobbyList* CGuiFormMgr::getLobbyList() { return fetch<IGuiLobbyList>(GuiWnd::LobbyList); }
// Asked for while another frame is current, this yields a placeholder, as do the chat, the
// speaker, the room controls, the player video, the gifts and the stamp box. What is set on it
// does not carry over to the real window.
IGuiFriendList* CGuiFormMgr::getFriendList() { return fetch<IGuiFriendList>(GuiWnd::FriendList); }
IGuiMyInfo* CGuiFormMgr::getMyInfo() { return fetch<IGuiMyInfo>(GuiWnd::MyInfo); }
IGuiChat* CGuiFormMgr::getChat() { return fetch<IGuiChat>(GuiWnd::Chat); }
IGuiLobbyChat* CGuiFormMgr::getLobbyChat() { return fetch<IGuiLobbyChat>(GuiWnd::LobbyChat); }
IGuiSpeaker* CGuiFormMgr::getSpeaker() { return fetch<IGuiSpeaker>(GuiWnd::Speaker); }
IGuiSpeakerSet* CGuiFormMgr::getSpeakerSet() { return fetch<IGuiSpeakerSet>(GuiWnd::SpeakerSet); }
IGuiSpeakerSend* CGuiFormMgr::getSpeakerSend() { return fetch<IGuiSpeakerSend>(GuiWnd::SpeakerSend); }
IGuiRoomList* CGuiFormMgr::getRoomList() { return fetch<IGuiRoomList>(GuiWnd::RoomList); }
IGuiMenu* CGuiFormMgr::getMenu() { return fetch<IGuiMenu>(GuiWnd::Menu); }

// Made at the first request, which needs a root. Without one the answer is null.
IGuiConsole* CGuiFormMgr::getConsole() {
  if (!m_console && m_root) createConsole();
  return m_console;
}

IGuiTip* CGuiFormMgr::getTip() { return fetch<IGuiTip>(GuiWnd::Tip); }
IGuiMsgBox* CGuiFormMgr::getMsgBox() { return fetch<IGuiMsgBox>(GuiWnd::MsgBox); }
IGuiMsgBoxConfirm* CGuiFormMgr::getMsgBoxConfirm() { return fetch<IGuiMsgBoxConfirm>(GuiWnd::MsgBoxConfirm); }
IGuiMasterVideo* CGuiFormMgr::getMasterVideo() { return fetch<IGuiMasterVideo>(GuiWnd::MasterVideo); }
// Made for real in any frame, since goesBeforeShown leaves it out; what is set on it ahead of the
// room frame is lost all the same, as the switch destroys the stage.
IGuiStage* CGuiFormMgr::getStage() { return fetch<IGuiStage>(GuiWnd::Stage); }
IGuiSystemMenu* CGuiFormMgr::getSystemMenu() { return fetch<IGuiSystemMenu>(GuiWnd::SystemMenu); }
IGuiLobbyCtrl* CGuiFormMgr::getLobbyCtrl() { return fetch<IGuiLobbyCtrl>(GuiWnd::LobbyCtrl); }
IGuiRoomControl* CGuiFormMgr::getRoomControl() { return fetch<IGuiRoomControl>(GuiWnd::RoomControl); }
IGuiFaces* CGuiFormMgr::getFaces() { return fetch<IGuiFaces>(GuiWnd::Faces); }
IGuiFontColor* CGuiFormMgr::getFontColor() { return fetch<IGuiFontColor>(GuiWnd::FontColor); }
IGuiPlayerVideo* CGuiFormMgr::getPlayerVideo() { return fetch<IGuiPlayerVideo>(GuiWnd::PlayerVideo); }
IGuiSetSound* CGuiFormMgr::getSetSound() { return fetch<IGuiSetSound>(GuiWnd::SetSound); }
IGuiGifts* CGuiFormMgr::getGifts() { return fetch<IGuiGifts>(GuiWnd::Gifts); }
IGuiSongSelect* CGuiFormMgr::getSongSelect() { return fetch<IGuiSongSelect>(GuiWnd::SongSelect); }
IGuiSong* CGuiFormMgr::getSong() { return deferred<IGuiSong, Gui::CDeferredSong>(GuiWnd::Song); }
// Comes from the slot that create fills; nothing is made on request.
IGuiToolTip* CGuiFormMgr::getToolTip() { return fetch<IGuiToolTip>(GuiWnd::ToolTip); }
IGuiPhrase* CGuiFormMgr::getPhrase() { return fetch<IGuiPhrase>(GuiWnd::Phrase); }
IGuiChatSet* CGuiFormMgr::getChatSet() { return fetch<IGuiChatSet>(GuiWnd::ChatSet); }
// Set in create and returned directly, because this window has no row in the table.
IGuiFPS* CGuiFormMgr::getFPS() { return m_fps; }
IGuiMsgTips* CGuiFormMgr::getMsgTips() { return fetch<IGuiMsgTips>(GuiWnd::MsgTips); }
IGuiEditAvatar* CGuiFormMgr::getEditAvatar() { return fetch<IGuiEditAvatar>(GuiWnd::EditAvatar); }
IGuiRoomManager* CGuiFormMgr::getRoomManager() {
  return deferred<IGuiRoomManager, Gui::CDeferredRoomManager>(GuiWnd::RoomManager);
}
IGuiShop* CGuiFormMgr::getShop() { return fetch<IGuiShop>(GuiWnd::Shop); }
IGuiPack* CGuiFormMgr::getPack() { return deferred<IGuiPack, Gui::CDeferredPack>(GuiWnd::Pack); }
IGuiGiveItem* CGuiFormMgr::getGiveItem() { return fetch<IGuiGiveItem>(GuiWnd::GiveItem); }
IGuiGiveGifts* CGuiFormMgr::getGiveGifts() { return fetch<IGuiGiveGifts>(GuiWnd::GiveGifts); }
IGuiAddFriendMsg* CGuiFormMgr::getAddFriendMsg() { return fetch<IGuiAddFriendMsg>(GuiWnd::AddFriendMsg); }
IGuiEmail* CGuiFormMgr::getEmail() { return deferred<IGuiEmail, Gui::CDeferredEmail>(GuiWnd::Email); }
IGuiEmailShow* CGuiFormMgr::getEmailShow() { return fetch<IGuiEmailShow>(GuiWnd::EmailShow); }
IGuiToolTipItems* CGuiFormMgr::getToolTipItems() { return fetch<IGuiToolTipItems>(GuiWnd::ToolTipItems); }
IGuiRoomPswConfirm* CGuiFormMgr::getRoomPswConfirm() { return fetch<IGuiRoomPswConfirm>(GuiWnd::RoomPswConfirm); }
IGuiAddPhrase* CGuiFormMgr::getAddPhrase() { return fetch<IGuiAddPhrase>(GuiWnd::AddPhrase); }
IGuiConfirmMsg* CGuiFormMgr::getConfirmMsg() { return fetch<IGuiConfirmMsg>(GuiWnd::ConfirmMsg); }
// The message windows share one class and one layout but have an id each, so several can be open
// with different listeners.
IGuiMsgTips* CGuiFormMgr::getMsgBoxLogin() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxLogin); }
IGuiMsgTips* CGuiFormMgr::getMsgBoxLogout() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxLogout); }
IGuiMsgTips* CGuiFormMgr::getMsgBoxReInviteToVJMic() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxReInviteToVJMic); }
IGuiMsgTips* CGuiFormMgr::getMsgBoxLoginElsewhere() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxLoginElsewhere); }
IGuiMsgTips* CGuiFormMgr::getMsgBoxSpeakerPaid() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxSpeakerPaid); }
IGuiShopCarMsg* CGuiFormMgr::getShopCarMsg() { return fetch<IGuiShopCarMsg>(GuiWnd::ShopCarMsg); }
IGuiGreenRoomList* CGuiFormMgr::getGreenRoomList() {
  return deferred<IGuiGreenRoomList, Gui::CDeferredGreenRoomList>(GuiWnd::GreenRoomList);
}
IGuiCreateGreenRoom* CGuiFormMgr::getCreateGreenRoom() { return fetch<IGuiCreateGreenRoom>(GuiWnd::CreateGreenRoom); }
IGuiConfirmDelMail* CGuiFormMgr::getConfirmDelMail() { return fetch<IGuiConfirmDelMail>(GuiWnd::ConfirmDelMail); }
IGuiRankingList* CGuiFormMgr::getRankingList() { return fetch<IGuiRankingList>(GuiWnd::RankingList); }
IGuiSetup* CGuiFormMgr::getSetup() { return fetch<IGuiSetup>(GuiWnd::Setup); }
IGuiStampBox* CGuiFormMgr::getStampBox() { return fetch<IGuiStampBox>(GuiWnd::StampBox); }
// Asking this one for its lines makes the window, while setting its statistics does not.
IGuiGiftStat* CGuiFormMgr::getGiftStat() { return deferred<IGuiGiftStat, Gui::CDeferredGiftStat>(GuiWnd::GiftStat); }
IGuiMsgTips* CGuiFormMgr::getMsgBoxGetBack() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxGetBack); }
IGuiMissionStart* CGuiFormMgr::getMissionStart() { return fetch<IGuiMissionStart>(GuiWnd::MissionStart); }
IGuiMissionGuide* CGuiFormMgr::getMissionGuide() { return fetch<IGuiMissionGuide>(GuiWnd::MissionGuide); }
IGuiMsgTips* CGuiFormMgr::getMsgBoxDeleteFriend() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxDeleteFriend); }
IGuiMsgTips* CGuiFormMgr::getMsgEmailWrite() { return fetch<IGuiMsgTips>(GuiWnd::MsgEmailWrite); }
IGuiMsgTips* CGuiFormMgr::getMsgBoxReInviteToJoinRoom() { return fetch<IGuiMsgTips>(GuiWnd::MsgBoxReInviteToJoinRoom); }
// Null when create has not run or found a window of another type under that name.
IGuiWndNotice* CGuiFormMgr::getWndNotice() { return m_notice; }
