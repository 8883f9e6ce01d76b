#include "wiretalk/codec/CipherKeys.h"

#include <cstring>
#include <mutex>

namespace ac {
namespace {

const char kLobbyDefault[] = "QpTurnLeaf7Ka";
const char kRoomDefault[] = "MoltBrickWave42";

struct FixedKeys {
  std::mutex lock;
  CipherKey lobby = KeyFromText(kLobbyDefault);
  CipherKey room = KeyFromText(kRoomDefault);
};

FixedKeys& Keys() {
  static FixedKeys keys;
  return keys;
}

}  // namespace

void CipherKey::Clear() { std::memset(bytes, 0, sizeof bytes); }

CipherKey KeyFromText(const char* text) {
  CipherKey key;
  if (text)
    for (size_t i = 0; i < sizeof key.bytes && text[i]; ++i) key.bytes[i] = uint8_t(text[i]);
  return key;
}

CipherKey KeyFromBlob(const uint8_t* bytes, size_t n) {
  CipherKey key;
  if (bytes)
    for (size_t i = 0; i < n && i < sizeof key.bytes && bytes[i]; ++i) key.bytes[i] = bytes[i];
  return key;
}

void SetLobbyFixedKey(const char* text) {
  std::lock_guard<std::mutex> hold(Keys().lock);
  Keys().lobby = KeyFromText(text);
}

void SetRoomFixedKey(const char* text) {
  std::lock_guard<std::mutex> hold(Keys().lock);
  Keys().room = KeyFromText(text);
}

void ResetFixedKeys() {
  std::lock_guard<std::mutex> hold(Keys().lock);
  Keys().lobby = KeyFromText(kLobbyDefault);
  Keys().room = KeyFromText(kRoomDefault);
}

CipherKey LobbyFixedKey() {
  std::lock_guard<std::mutex> hold(Keys().lock);
  return Keys().lobby;
}

CipherKey RoomFixedKey() {
  std::lock_guard<std::mutex> hold(Keys().lock);
  return Keys().room;
}

}  // namespace ac
