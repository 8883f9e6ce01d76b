#pragma once
// Gift effects: the queue of broadcast gifts, played one entry per rendered frame of a
// room (the stage effect and the count-up lines of the room chat), and the announcement
// lines of a single gift to a player or to a room. Main thread.
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "net/NetRecords.h"

namespace Net {
class INet;
}
class IGuiMgr;
class ISceneBase;
class CGameInfo;
class CChat;
class CShop;
class CChatSet;
class CTransactionHandle;

class CGiftEffect {
 public:
  // None owned; null ones are skipped.
  explicit CGiftEffect(Net::INet* net = nullptr, IGuiMgr* gui = nullptr, ISceneBase* scene = nullptr,
                       CGameInfo* gameInfo = nullptr, CChat* chat = nullptr, CShop* shop = nullptr,
                       CChatSet* chatSet = nullptr);
  virtual ~CGiftEffect() = default;
  CGiftEffect(const CGiftEffect&) = delete;
  CGiftEffect& operator=(const CGiftEffect&) = delete;

  // Flowers (goods 100001..199999), gift props (200001..299999) and stamps
  // (300001..399999): the kind's display switch becomes `show`, the list's gifts of the
  // kind join the queue in list order and the queue plays from its first entry again.
  void queueGiftsKind1(const std::vector<Net::_tNetGiftInfo>& gifts, bool show);
  void queueGiftsKind2(const std::vector<Net::_tNetGiftInfo>& gifts, bool show);
  void queueGiftsKind3(const std::vector<Net::_tNetGiftInfo>& gifts, bool show);
  // Plays the current entry: the batches due after `seconds` more of its playing time.
  virtual void update(float seconds);
  // Empties the queue and clears the room-chat flag.
  void clearQueue();
  void setSinger(int playerId);
  void clearSinger();

  // A single gift of a kind from the catalogue: starts its announcement transaction; a
  // goods id missing from the kind's catalogue is not announced. Type 0 is a gift to a
  // player, 1 and 2 to a room.
  void announceGiftKind1(int type, int senderId, int receiverOrRoomId, int goodsId, int count);
  void announceGiftKind2(int type, int senderId, int receiverOrRoomId, int goodsId, int count);
  void announceGiftKind3(int type, int senderId, int receiverOrRoomId, int goodsId, int count);

  // A gift to a player: the system menu's marquee, the lobby chat panel and the room chat.
  virtual void showGiftToPlayer(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                const std::string& picture);
  virtual void showGiftToPlayerSpeaker(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                       const std::string& picture);
  virtual void showGiftToPlayerChat(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                    const std::string& picture);
  // A gift to a room: the same three places with the room name.
  virtual void showGiftToRoom(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                              const std::string& picture, const std::string& roomName);
  virtual void showGiftToRoomSpeaker(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                     const std::string& picture, const std::string& roomName);
  virtual void showGiftToRoomChat(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                                  const std::string& picture, const std::string& roomName);

  // The player of the room-player map with badge, level digits and nickname in the badge's
  // colour; nothing for a player missing from the map.
  void appendPlayerName(std::string& markup, int playerId);
  // The picture as the image "full_image" of an imageset named after its file, made once
  // from the file in the default resource group; nothing when the file cannot be loaded.
  void appendGiftImage(std::string& markup, const std::string& picture);

  // The next announcement also goes to the room chat; each room entry sets it.
  bool roomChat() const { return m_roomChat; }
  void setRoomChat(bool on) { m_roomChat = on; }

  // The maker of the announcement transaction, set by the layer that holds it; without
  // one an announcement only logs an error.
  struct TransMakers {
    std::function<CTransactionHandle*(Net::INet*, CGiftEffect*, const Net::_tNetGiftInfo&, const std::string&,
                                      const std::string&, const std::string&, int)>
        showFacebook;
  };
  void setTransMakers(const TransMakers& makers) { m_makers = makers; }

  size_t queuedCount() const { return m_queue.size(); }
  bool isSinging() const { return m_singing; }
  int singerId() const { return m_singerId; }

  // The effect level (1 to 5) that a count reaches by the five thresholds; 0 for none.
  static int effectLevel(int count, const int endpoints[5]);

 private:
  struct GiftEntry {
    Net::_tNetGiftInfo gift;
    float elapsed = 0;
    int remaining = 0;
    int price = 0;
  };
  enum Kind { kNone, kFlowers, kProps, kStamps };
  // What a catalogue record gives the lines and the effect.
  struct Goods {
    Kind kind = kNone;
    std::string name;
    std::string picture;
    std::string unit;
    int price = 0;
    const int* levels = nullptr;
    const int* endpoints = nullptr;
  };
  static Kind kindOf(uint32_t goodsId);
  // The record of the goods id in the kind's catalogue; kind kNone when absent.
  Goods findGoods(Kind kind, uint32_t goodsId) const;
  bool& displaySwitch(Kind kind);
  void queue(Kind kind, const std::vector<Net::_tNetGiftInfo>& gifts, bool show);
  void announce(Kind kind, int type, int senderId, int receiverOrRoomId, int goodsId, int count);
  // One batch of `left` still due; false when the entry must leave the queue now.
  bool playBatch(const GiftEntry& entry, const Goods& goods, int step, int left, bool firstFrame, int& base);
  void showStageEffect(const GiftEntry& entry, const Goods& goods);
  std::string announceLine(const Net::_tNetGiftInfo& gift, const std::string& name, const std::string& unit,
                           const std::string& picture, const std::string* roomName, bool prompt);

  Net::INet* m_net;
  IGuiMgr* m_gui;
  ISceneBase* m_scene;
  CGameInfo* m_gameInfo;
  CChat* m_chat;
  CShop* m_shop;
  CChatSet* m_chatSet;
  std::list<GiftEntry> m_queue;
  bool m_singing = false;
  int m_singerId = -1;
  bool m_showFlowers = true;
  bool m_showProps = true;
  bool m_showStamps = true;
  std::list<GiftEntry>::iterator m_position;
  bool m_roomChat = false;
  TransMakers m_makers;
};
