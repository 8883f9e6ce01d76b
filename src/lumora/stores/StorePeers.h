#pragma once
// The client features the stores call, as the stores see them. The features implement
// these; a store takes them where it is given a feature.
#include <string>
#include <vector>

#include "net/NetRecords.h"

// The own avatar for the shop's preview.
struct tAvatarPartList {
  struct Part {
    int objectId = -1;  // the bag object; -1 when there is none
    int partType = 0;
    int itemId = 0;
  };
  std::string avatarName;
  std::vector<Part> parts;
};

// The own player: the shop's buyer and wearer. The player manager.
class IStorePlayers {
 public:
  virtual Net::_tNetPlayerInfo& getSelfInfo() = 0;
  virtual bool isSelf(int id) const = 0;
  // Puts the model's default item in place of a worn piece of clothing.
  virtual bool takeOffPart(int itemId) = 0;
  virtual bool getSelfAvatarParts(tAvatarPartList& out) = 0;
  // Appends the own clothing and decoration item ids, then the body id to the decorations.
  virtual bool getSelfPartIds(std::vector<int>& clothing, std::vector<int>& decorations) = 0;

 protected:
  ~IStorePlayers() = default;
};

// The own place in the room: the song library's microphone checks. The game information.
class IStoreGameInfo {
 public:
  virtual Net::_tNetPlayerInfo* getSelfInfo() = 0;
  virtual Net::_tNetMicOrderItem* getSingerMicInfo() = 0;
  virtual Net::_tNetPlayerInfo* getVjInfo() = 0;
  virtual bool isSelfInMicQueue() const = 0;
  // The song the own player holds on the microphone queue or sings; 0 for none.
  virtual int getSelfRoomUserValue() = 0;

 protected:
  ~IStoreGameInfo() = default;
};

// The chat's system prompts. The chat.
class IStoreChat {
 public:
  // "[系统提示] " and the formatted text on a chat channel; returns the formatted length.
  virtual int showSystemPrompt(int channel, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;

 protected:
  ~IStoreChat() = default;
};

// The room permission table, read again after an update. The permission manager.
class IStorePermissions {
 public:
  // Reads the table from the program's folder; false when it cannot be read.
  virtual bool load() = 0;

 protected:
  ~IStorePermissions() = default;
};
