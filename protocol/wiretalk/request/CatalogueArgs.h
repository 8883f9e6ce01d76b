#pragma once
// Argument copying shared by the lobby and room request methods.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "wiretalk/request/Catalogue.h"
#include "wiretalk/request/Client.h"

namespace ac::args {

inline std::unique_ptr<CatalogueBlock> Block(std::initializer_list<int32_t> values = {}) {
  auto block = std::make_unique<CatalogueBlock>();
  int i = 0;
  for (int32_t v : values) block->args[i++] = v;
  return block;
}

// The block's bytes: n bytes of data; false for a null buffer with bytes.
inline bool Bytes(CatalogueBlock& b, const void* data, size_t n) {
  if (n && !data) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  b.data.assign(p, p + n);
  return true;
}

// A message: a length below 0 counts as none; cut to the message limit.
inline bool Message(CatalogueBlock& b, const char* data, int length) {
  const size_t n = length > 0 ? size_t(length) : 0;
  return Bytes(b, data, n < kMessageCut ? n : kMessageCut);
}

inline bool TextMessage(CatalogueBlock& b, const char* text) {
  return text && Message(b, text, int(std::min<size_t>(std::strlen(text), kMessageCut)));
}

// A text of at most max characters (a longer one is cut).
inline std::string Cut(const char* text, size_t max) {
  if (!text) return std::string();
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return std::string(text, n);
}

inline int Admit(int32_t type, std::unique_ptr<CatalogueBlock> block, int32_t extra = 0) {
  return AdmitCatalogue(Client().app, type, std::move(block), extra);
}

}  // namespace ac::args
