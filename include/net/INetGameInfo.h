#pragma once
// The client's synchronous queries of the plug-in's server data; callable
// from the client's main thread at any time.

namespace Net {

class INetGameInfo {
 public:
  // Entries in the current room's microphone queue.
  virtual int getMicQueueCount() = 0;
  // 0-based position of the player's entry; the count when he is not queued.
  virtual int getMicQueueIndex(int idx) = 0;
  // Song id of the player's entry; 0 when he is not queued.
  virtual int getMicQueueValue(int idx) = 0;
  virtual bool isKxSoundCard() = 0;
  // The client never deletes the object through the interface.
  virtual ~INetGameInfo() = default;
};

}  // namespace Net
