#pragma once
// What every reader of zip archives in the tree checks of a member: that no two members
// share stored bytes, and that a member's data gives exactly the size its entry
// declares. The package reader and the launcher's unzipper both go through here.
// `zip` is a minizip archive handle (unzFile).
#include <cstdint>
#include <memory>
#include <string>

#include "bundlezip/BundlezipApi.h"

namespace Bundle {

// Goes through the archive's directory and finds the first two members whose stored
// bytes overlap (they would inflate the same data again and again): true, with their
// names as stored. The archive is left on no particular member.
BUNDLEZIP_API bool findSharedData(void* zip, std::string* first, std::string* second);

// The data of the archive's current member, read raw and inflated here, so that it can
// be held to the size its entry declares.
class BUNDLEZIP_API CMemberReader {
 public:
  CMemberReader();
  ~CMemberReader();
  CMemberReader(const CMemberReader&) = delete;
  CMemberReader& operator=(const CMemberReader&) = delete;

  // Opens the current member of `zip`, whose entry declares `size` bytes; with `crc`,
  // the data must also match that check sum. False, with error(), when it cannot be read.
  bool open(void* zip, uint64_t size, const uint32_t* crc = nullptr);
  // Up to `count` bytes, fewer only at the declared end; 0 at the end. Negative, with
  // error(), once the data is damaged, ends before the declared size or runs past it;
  // the reader then stays failed.
  int32_t read(void* buf, uint32_t count);
  // Closes the member's data (not the archive).
  void close();

  bool isOpen() const { return m_zip != nullptr; }
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  uint64_t position() const { return m_pos; }
  uint64_t size() const { return m_size; }

 private:
  struct Decoder;
  int32_t decode(unsigned char* out, uint32_t count);
  int32_t fail(const std::string& why);

  void* m_zip = nullptr;
  uint64_t m_size = 0;
  uint64_t m_pos = 0;
  bool m_checked = false;  // nothing follows the declared end
  std::string m_error;
  std::unique_ptr<Decoder> m_decoder;
};

}  // namespace Bundle
