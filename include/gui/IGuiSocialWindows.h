#pragma once
// Social and shop windows: chat, lobby chat, chat settings, emoticons, font colours,
// phrases, loudspeakers, friends, mail, gifts, gift statistics, shop, cart message,
// bag, stamps, the avatar editor and the two cards.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <CEGUI/String.h>
#include <CEGUI/Vector.h>

#include "gui/IGuiBasePublic.h"

// Chat window. A channel picks a view: 0 private, 1 club, 2 public.
class VELA_FORMS_API IGuiChat {
  VELA_GUI_INTERFACE(IGuiChat);
  virtual void insertBeginRow(int channel) = 0;
  virtual void insertLink(int channel, const std::string& text1, const std::string& text2, const std::string& text3,
                          const std::string& text4, const std::string& text5, const std::string& text6) = 0;
  virtual void insertImage(int channel, const std::string& imageset, const std::string& image) = 0;
  virtual void insertImageAni(int channel, const std::string& imageset, const std::string& image,
                              const std::string& frames) = 0;
  virtual void insertText(int channel, const std::string& text, const std::string& font, const std::string& colour) = 0;
  virtual void insertEndRow(int channel) = 0;
  virtual void clean(int channel) = 0;
  virtual void cleanFirst(int channel) = 0;
  // The index of the sheet shown.
  virtual int getChannel() = 0;
  virtual void createEdit(Ci::CUiMgr* uiMgr) = 0;
  virtual void createViews(Ci::CUiMgr* uiMgr) = 0;
  virtual void setFont(const Gui::_tChatFont& font) = 0;
  // The input's current colour text.
  virtual const std::string& getFontColour() = 0;
  virtual void setFontColour(const std::string& colour) = 0;
  virtual void addTarget(const int& id, const std::string& name) = 0;
  virtual void renameTarget(const int& id, const std::string& name) = 0;
  virtual void removeTarget(const int& id) = 0;
  virtual bool setTargetEnabled(const int& id, const bool& enabled) = 0;
  virtual void addAndSelectTarget(const int& id, const std::string& name) = 0;
  virtual void resetTarget(bool selectEveryone) = 0;
  virtual void insertEditImage(const std::string& imageset, const std::string& image, const std::string& file) = 0;
  virtual void insertEditImageAni(const std::string& imageset, const std::string& image, const std::string& frames) = 0;
  virtual void insertEditText(const std::string& text) = 0;
  virtual std::string getEditText() = 0;
  virtual std::string getEditPlainText() = 0;
  // Writes the filtered text back over the input.
  virtual void setEditText(const std::string& text) = 0;
  virtual void showSendError(unsigned kind) = 0;
  virtual void setNewMessageFlag(bool shown) = 0;
  virtual void setMailCount(int count, int ignored) = 0;
  virtual void cleanEdit() = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void setEditAction(int ignored) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // True keeps the input (the message was refused).
    virtual bool onSendChat(const Gui::_tGuiChatInfo& chat) = 0;
    virtual void onClickedBtnFaces() = 0;
    virtual void onClickedBtnPhrase() = 0;
    virtual void onSelectTarget(int id) = 0;
    virtual void onClickedLink(std::string link) = 0;
    virtual void onClickedBtnSpeaker() = 0;
  };
};

// Chat settings; the flags come as the texts "true" and "false".
class VELA_FORMS_API IGuiChatSet {
  VELA_GUI_INTERFACE(IGuiChatSet);
  virtual void setShowPublic(const char* flag) = 0;
  virtual void setShowPrivate(const char* flag) = 0;
  virtual void setShowInRoom(const char* flag) = 0;
  virtual void setShowGift(const char* flag) = 0;
  virtual void setAutoBack(const char* flag) = 0;
  virtual void setAutoBackText(const std::string& text) = 0;
  virtual bool isShowPublic() = 0;
  virtual bool isShowPrivate() = 0;
  virtual bool isShowInRoom() = 0;
  virtual bool isShowGift() = 0;
  virtual bool isAutoBack() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onApply(bool showPublic, bool showPrivate, bool showInRoom, bool showGift, bool autoBack,
                         const std::string& autoBackText) = 0;
  };
};

// Lobby chat view; reports nothing.
class VELA_FORMS_API IGuiLobbyChat {
  VELA_GUI_INTERFACE(IGuiLobbyChat);
  virtual void insertBeginRow() = 0;
  virtual void insertLink(const std::string& text1, const std::string& text2, const std::string& text3,
                          const std::string& text4, const std::string& text5, const std::string& text6) = 0;
  virtual void insertImage(const std::string& imageset, const std::string& image) = 0;
  virtual void insertImageAni(const std::string& imageset, const std::string& image, const std::string& frames) = 0;
  virtual void insertText(const std::string& text, const std::string& font, const std::string& colour) = 0;
  virtual void insertEndRow() = 0;
  virtual void clean() = 0;
  virtual void cleanFirst() = 0;
  virtual void createView(Ci::CUiMgr* uiMgr) = 0;
  virtual void setVisible(bool visible) = 0;
};

class VELA_FORMS_API IGuiFaces {
  VELA_GUI_INTERFACE(IGuiFaces);
  // Reads "gui_faces.xml" from the folder.
  virtual void load(const std::string& dir) = 0;
  virtual void reserved() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onSelectFace(const std::string& imageset, const std::string& image, const std::string& file) = 0;
  };
};

class VELA_FORMS_API IGuiFontColor {
  VELA_GUI_INTERFACE(IGuiFontColor);
  // Reads "gui_colors.xml" from the folder.
  virtual void load(const std::string& dir) = 0;
  virtual void reserved() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onSelectColor(const std::string& colour) = 0;
  };
};

// Phrase list; a non-zero kind is the chat, 0 the loudspeaker.
class VELA_FORMS_API IGuiPhrase {
  VELA_GUI_INTERFACE(IGuiPhrase);
  // Reads "gui_phraselist.xml" from the folder.
  virtual void load(const std::string& dir) = 0;
  virtual void clear() = 0;
  virtual void show(int kind) = 0;
  virtual void hide() = 0;
  virtual void addPhrase(const std::string& phrase) = 0;
  virtual void removePhrase(const std::string& phrase) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onSelectPhrase(const std::string& phrase, int& kind) = 0;
  };
};

class VELA_FORMS_API IGuiAddPhrase {
  VELA_GUI_INTERFACE(IGuiAddPhrase);
  // Makes the player the owner of the editor's phrases and refills them.
  virtual void setUser(int playerId) = 0;
  virtual void show() = 0;
  // Reads the user's own phrases from the settings file.
  virtual void loadPhrases(const std::string& path) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};

// Loudspeaker view: its first two operations stand before the destructor.
class VELA_FORMS_API IGuiSpeaker {
 public:
  VELA_GUI_SPECIAL_MEMBERS(IGuiSpeaker);
  virtual void createView(Ci::CUiMgr* uiMgr) = 0;
  // "/Button1" (the settings button) is disabled while true.
  virtual void setSettingsDisabled(bool disabled) = 0;
  virtual ~IGuiSpeaker();
  virtual void insertBeginRow() = 0;
  virtual void insertLink(const std::string& text1, const std::string& text2, const std::string& text3,
                          const std::string& text4, const std::string& text5, const std::string& text6) = 0;
  virtual void insertImage(const std::string& imageset, const std::string& image) = 0;
  virtual void insertImageAni(const std::string& imageset, const std::string& image, const std::string& frames) = 0;
  virtual void insertText(const std::string& text, const std::string& font, const std::string& colour) = 0;
  virtual void insertEndRow() = 0;
  virtual void clean() = 0;
  virtual void cleanFirst() = 0;
  virtual void setEnabled(bool enabled) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onSelectLink(const std::string& link) = 0;
  };
};

class VELA_FORMS_API IGuiSpeakerSet {
  VELA_GUI_INTERFACE(IGuiSpeakerSet);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setSoundOn(bool on) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onApply(int value) = 0;
    virtual void onSoundChanged(bool on) = 0;
  };
};

class VELA_FORMS_API IGuiSpeakerSend {
  VELA_GUI_INTERFACE(IGuiSpeakerSend);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void createEdit(Ci::CUiMgr* uiMgr) = 0;
  virtual void setFont(const Gui::_tChatFont& font) = 0;
  virtual void insertImage(const std::string& imageset, const std::string& image, const std::string& file) = 0;
  virtual void insertImageAni(const std::string& imageset, const std::string& image, const std::string& frames) = 0;
  virtual void insertText(const std::string& text) = 0;
  virtual void setFontColour(const std::string& colour) = 0;
  // The input's chat markup.
  virtual std::string getEditText() = 0;
  // The input's visible text.
  virtual std::string getEditPlainText() = 0;
  // Writes the filtered text back over the input.
  virtual void setEditText(const std::string& text) = 0;
  virtual void setRemaining(int characters, int emoticons) = 0;
  virtual void close() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // True keeps the window and the edit.
    virtual bool onSend(const Gui::_tGuiChatInfo& chat) = 0;
    virtual void onClickedBtnFaces() = 0;
    virtual void onClickedBtnPhrase() = 0;
  };
};

// Declared only: no window implements it.
class VELA_FORMS_API IGuiSpeakerTip {
  VELA_GUI_INTERFACE(IGuiSpeakerTip);
  virtual void Show();

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onClicked() = 0;
  };
};

class VELA_FORMS_API IGuiFriendList {
  VELA_GUI_INTERFACE(IGuiFriendList);
  virtual void setVisible(bool visible) = 0;
  virtual bool isVisible() = 0;
  virtual void addFriend(const Gui::_tGuiFriendInfo& info) = 0;
  virtual void deleteFriend(int id) = 0;
  virtual void addBlack(const Gui::_tGuiBlackInfo& info) = 0;
  virtual void deleteBlack(int id) = 0;
  virtual void setFriendCount(int online, int total) = 0;
  virtual bool isBlack(int id) = 0;
  virtual void clearAll() = 0;
  // Report the listener's onShow and onHide.
  virtual void notifyShown() = 0;
  virtual void notifyHidden() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onFriendMenu(int id) = 0;
    virtual void onBlackMenu(int id) = 0;
    virtual void onFriendRowButton(int value1, int value2) = 0;
    virtual void onBlackTextButton(int id) = 0;
    virtual void onSearch(std::string text) = 0;
    virtual void onAddBlack(std::string idText) = 0;
    virtual void onChatTo(int id) = 0;
    virtual void onShow() = 0;
    virtual void onHide() = 0;
  };
};

class VELA_FORMS_API IGuiAddFriendMsg {
  VELA_GUI_INTERFACE(IGuiAddFriendMsg);
  virtual void hide() = 0;
  virtual void show(int id, const std::string& nickname, const std::string& message) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // answer 0 agree, 1 refuse, 2 ignore.
    virtual void onAnswer(int answer, int requesterId) = 0;
  };
};

// Mail window; boxes 1 inbox, 2 sent, 3 system mail.
class VELA_FORMS_API IGuiEmail {
  VELA_GUI_INTERFACE(IGuiEmail);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual const int& getBoxKind() = 0;
  // Clears the marks; the next show starts on the inbox.
  virtual void reset() = 0;
  virtual void reply(const Gui::_tEmailMsg& mail) = 0;
  // Hands the marked mails to the listener's onDeleteEmails with the shown box kind.
  virtual void requestDelete(int page, int pageCount, const std::vector<int>& ids) = 0;
  // A page of the shown box: the page count first, then the page.
  virtual void setEmailPage(int pageCount, int page, const std::vector<Gui::_tEmailList>& lines, int kind) = 0;
  // notMine: true for a mail the user did not send (it can be answered).
  virtual void showEmail(const Gui::_tEmailMsg& mail, bool notMine) = 0;
  // The result of a send: false when sent, which empties the composer; the value is unused.
  virtual void sendResult(bool keep, int ignored) = 0;
  // The result of a deletion: false on success, the box kind, the page, an unused value
  // and the count.
  virtual void deleteResult(bool failed, int kind, int page, int unused, int count) = 0;
  virtual void refreshList() = 0;
  virtual void writeTo(int id, const std::string& name) = 0;
  virtual void addReceiver(int id, const std::string& name) = 0;
  virtual void selectBox(const int& kind) = 0;
  virtual void createEditor(Ci::CUiMgr* uiMgr) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onRequestPage(int kind, int page, int pageSize) = 0;
    virtual void onSendEmail(const Gui::_tEmailSend& mail) = 0;
    virtual void onDeleteEmails(int kind, int page, int pageCount, const std::vector<int>& ids) = 0;
    virtual void onOpenEmail(int id) = 0;
  };
};

class VELA_FORMS_API IGuiEmailShow {
  VELA_GUI_INTERFACE(IGuiEmailShow);
  virtual void show(const Gui::_tEmailMsg& mail, bool notMine) = 0;
  virtual void hide() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};

class VELA_FORMS_API IGuiConfirmDelMail {
  VELA_GUI_INTERFACE(IGuiConfirmDelMail);
  virtual void hide() = 0;
  virtual void show(int kind, int page, int pageCount, const std::vector<int>& ids) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onConfirm(int kind, int page, int pageCount, const std::vector<int>& ids) = 0;
    virtual void onCancel() = 0;
  };
};

class VELA_FORMS_API IGuiGifts : public IGuiBasePublic {
  VELA_GUI_INTERFACE(IGuiGifts);
  virtual void show() = 0;
  virtual void setMyInfo(const Gui::_tGuiMyInfo& info) = 0;
  virtual void setBadgeTooltip(const std::string& text) = 0;
  virtual void setOnlineTime(int minutes) = 0;
  virtual void setMoney(int gold, int silver) = 0;
  virtual void addReceiver(int id, const std::string& name) = 0;
  virtual void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, int value) = 0;
  // True while the gift list's tab is the one chosen.
  virtual bool isGiftSheetActive() = 0;
  virtual void setGiftImage(int id, const std::string& imageset) = 0;
  virtual void setBusy(bool busy) = 0;
  virtual void setWaiting(bool waiting) = 0;
  virtual void disableAll() = 0;
  virtual void enableAll() = 0;
  virtual void setItemEnabled(int n, bool enabled) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onGiveGift(int receiverId, int giftId, int value1, int value2, int value3, int count) = 0;
    virtual void onClickedBtnRecharge() = 0;
    virtual void onClickedBtnShop() = 0;
    virtual void onShowRoomGifts() = 0;
    virtual void onShowMyItems() = 0;
  };
};

class VELA_FORMS_API IGuiGiveGifts {
  VELA_GUI_INTERFACE(IGuiGiveGifts);
  virtual void setPosition(const CEGUI::UVector2& position) = 0;
  virtual void hide() = 0;
  // The receiver of the gift.
  virtual void setPlayerId(int playerId) = 0;
  virtual void setGiftImage(int id, const std::string& imageset) = 0;
  virtual void setGifts(const std::vector<Gui::_tGuiRoomGift>& gifts, bool flag) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onGiveGift(int giftId, int receiverId, int count) = 0;
  };
};

class VELA_FORMS_API IGuiGiveItem {
  VELA_GUI_INTERFACE(IGuiGiveItem);
  virtual void show(int itemId, int value, const CEGUI::String& name, const CEGUI::String& image, int value1,
                    int value2, int value3) = 0;
  virtual void hide() = 0;
  virtual void addFriend(int id, const std::string& name) = 0;
  virtual void reset(int ignored1, int ignored2) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};

class VELA_FORMS_API IGuiGiftStat {
  VELA_GUI_INTERFACE(IGuiGiftStat);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setSentStat(const std::vector<Gui::_GiftStatInfo>& stats) = 0;
  virtual void setReceivedStat(const std::vector<Gui::_GiftStatInfo>& stats) = 0;
  // Fills one line in field order; lines of one key add up their amounts.
  virtual void addStatItem(const std::string& text1, int key, int amount, const std::string& text2, int value,
                           const std::string& text3) = 0;
  // Copies the window's statistics lines out into items.
  virtual void getStatItems(std::vector<Gui::_GiftStatItemInfo>& items) = 0;
  virtual void clear() = 0;
  virtual void clearStatItems() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onShowSent() = 0;
    virtual void onShowReceived() = 0;
  };
};

class VELA_FORMS_API IGuiShop {
 public:
  class IListener;
  VELA_GUI_SPECIAL_MEMBERS(IGuiShop);
  virtual ~IGuiShop();
  virtual IListener* getListener() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void showTip(const std::string& text) = 0;
  virtual void setModelGender(bool male) = 0;
  virtual void openPack() = 0;
  virtual void showCart() = 0;
  virtual void setMoney(int gold, int silver) = 0;
  // A page of goods for the grid: the page count first, then the page shown.
  virtual void addItem(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) = 0;
  virtual void updateItem(const Gui::_tShopItem& goods) = 0;
  virtual void addItem2(int pageCount, int page, const std::vector<Gui::_tShopItem>& goods) = 0;
  virtual void updateItem2(const Gui::_tShopItem& goods) = 0;
  virtual void setItemImage(int id, const std::string& imageset) = 0;
  virtual void clearCart(bool flag, int ignored) = 0;
  virtual void resetGiveItem() = 0;
  virtual void addCartItem(int id, const std::string& name, int gold, int silver, int days, int count,
                           const std::string& picture) = 0;
  // The cart look-up: fills info for the goods and answers whether the cart holds them.
  virtual bool getCartItem(int goodsId, Gui::_tItemBuyInfo* info) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onQueryGoods(int page, int sheet, int value1, int value2, int sort, std::string filter,
                              int value3) = 0;
    virtual void onTryOn(int value1, int value2, int value3, int value4) = 0;
    // A present from the item sending dialog.
    virtual void onBuyItem(int value1, int value2, const std::string& receiver, int value3, int value4, int value5,
                           int value6, const std::string& message) = 0;
    // A goods cell's cart button: the picture as "set:%s image:full_image", empty for none.
    virtual void onAddToCart(int goodsId, const std::string& name, int gold, int silver, int days, int count,
                             const std::string& picture) = 0;
    virtual void onRemoveFromCart(int itemId) = 0;
    virtual void onCartCleared() = 0;
    // The cart's entries, owned by the window; valid during the call.
    virtual void onBuyCart(const std::vector<Gui::_tItemBuyInfo>* cart) = 0;
    // From the window's timer while a turn button is held.
    virtual void onRotateAvatar(bool direction, float angle) = 0;
    virtual void onResetAvatar() = 0;
    virtual void onOpenPack() = 0;
    virtual void onChangeModel(bool male) = 0;
    virtual void onClickedBtnRecharge() = 0;
  };
};

class VELA_FORMS_API IGuiShopCarMsg {
  VELA_GUI_INTERFACE(IGuiShopCarMsg);
  virtual void hide() = 0;
  virtual void show(bool kind) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};

class VELA_FORMS_API IGuiPack {
  VELA_GUI_INTERFACE(IGuiPack);
  virtual void show() = 0;
  virtual void hide() = 0;
  // Sends the last bag query again.
  virtual void requery() = 0;
  virtual void setMoney(int gold, int silver) = 0;
  // A page of the bag: the page count first, then the page shown.
  virtual void setItems(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) = 0;
  virtual void updateItem(const Gui::_tPackItem& item) = 0;
  virtual void setItems2(int pageCount, int page, const std::vector<Gui::_tPackItem>& items) = 0;
  virtual void updateItem2(const Gui::_tPackItem& item) = 0;
  virtual void setItemImage(int id, const std::string& imageset) = 0;
  virtual void refreshAfterRemove(int ignored1, int ignored2) = 0;
  virtual void queryCurrentPage() = 0;
  virtual void queryItem(int itemId) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onQueryBag(int page, int sheet, int value1, int value2, int value3, std::string filter,
                            int value4) = 0;
    virtual void onWearItem(int itemId, int value, int kind) = 0;
    virtual void onQueryItem(int itemId) = 0;
    virtual void onRotateAvatar(bool direction, float angle) = 0;
    virtual void onUseItem() = 0;
    virtual void onSaveAvatar() = 0;
    virtual void onClickedBtnRecharge() = 0;
    virtual void onOpenShop() = 0;
  };
};

class VELA_FORMS_API IGuiStampBox : public IGuiBasePublic {
  VELA_GUI_INTERFACE(IGuiStampBox);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setStamps(const std::vector<Gui::_tStampItem>& stamps) = 0;
  virtual void setItemImage(int stampId, const std::string& pictureFile) = 0;
  virtual void setTarget(int playerId) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onUseStamp(int targetId, int stampId) = 0;
  };
};

class VELA_FORMS_API IGuiEditAvatar {
  VELA_GUI_INTERFACE(IGuiEditAvatar);
  virtual void show(bool firstTime, const std::string& nickname, const std::vector<Gui::_tGuiAvatarPartInfo>& parts1,
                    const std::vector<Gui::_tGuiAvatarPartInfo>& parts2,
                    const std::vector<Gui::_tGuiAvatarPartInfo>& parts3,
                    const std::vector<Gui::_tGuiAvatarPartInfo>& parts4) = 0;
  virtual void enableButtons() = 0;
  virtual void setButtonsEnabled(bool enabled) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    // The nickname typed.
    virtual void onConfirm(const std::string& nickname) = 0;
    virtual void onCancel() = 0;
    virtual void onRotateAvatar(int direction, float angle) = 0;
    virtual void onSelectPart(int itemId) = 0;
  };
};

// Player card tooltip.
class VELA_FORMS_API IGuiToolTip {
  VELA_GUI_INTERFACE(IGuiToolTip);
  // Asks the listener for the player's record.
  virtual void requestInfo(int playerId) = 0;
  virtual void setPlayerInfo(const Gui::_tGuiPlayerInfo& info) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onShowPlayer(int playerId) = 0;
    virtual void onClickedBtn1() = 0;
    virtual void onClickedBtn2() = 0;
  };
};

// Item card tooltip.
class VELA_FORMS_API IGuiToolTipItems {
  VELA_GUI_INTERFACE(IGuiToolTipItems);
  // Asks the listener for the item's record.
  virtual void requestInfo(int itemId) = 0;
  virtual void setItemInfo(const Gui::_tItemInfo& info) = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
    virtual void onShowItem(int itemId) = 0;
  };
};

// Declared only: no window implements it and nothing calls it.
class VELA_FORMS_API IGuiIME {
  VELA_GUI_INTERFACE(IGuiIME);
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setText(const std::string& text) = 0;
  virtual bool isVisible() = 0;

  class VELA_FORMS_API IListener {
    VELA_GUI_INTERFACE(IListener);
  };
};
