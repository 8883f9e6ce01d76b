/*
 * Packs animation bytes into one block with a length in front, compressing longer data with zlib.
 * On failure the block is left empty and the result is false.
 */
#include <zlib.h>

#include "StageTurn.h"
#include "lumora/frame/ChannelLog.h"

namespace Stage {

bool makeAnimBlock(const char* data, int length, std::vector<unsigned char>& block) {
  block.clear();
  if (length < 0 || (length > 0 && !data)) {
    Frame::gameLog().error("sendAnim : no data to send, length " + std::to_string(length));
    return false;
  }
  const unsigned char* payload = reinterpret_cast<const unsigned char*>(data);
  size_t size = size_t(length);
  unsigned char packed[kAnimPackedLimit];
  if (length > kAnimPlainLimit) {
    // Goes in as the room in the buffer and comes back as the packed size; data that needs more
    // than 1024 bytes packed fails here.
    uLongf packedSize = sizeof(packed);
    const int code = compress(packed, &packedSize, payload, uLong(size));
    if (code != Z_OK) {
      // A block that is not what its length says would be misread by every other client.
      Frame::gameLog().error("sendAnim compress error " + std::to_string(code) + ", nothing sent");
      return false;
    }
    payload = packed;
    size = packedSize;
  }
  // The length counts its own two bytes: 12 bytes of payload give 14, stored as 0x0e 0x00.
  const size_t total = size + 2;
  block.reserve(total);
  block.push_back(static_cast<unsigned char>(total & 0xff));
  block.push_back(static_cast<unsigned char>((total >> 8) & 0xff));
  block.insert(block.end(), payload, payload + size);
  return true;
}

}  // namespace Stage
