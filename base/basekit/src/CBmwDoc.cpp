#include "basekit/CBmwDoc.h"

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "oskit/Text.h"

namespace Co {
namespace {

constexpr size_t kMaxUnits = 32767;

// Reading side: every short read yields zero and is remembered.
struct Reader {
  FILE* file;
  bool stopAtEnd;
  bool shortRead = false;

  bool stopped() const { return stopAtEnd && shortRead; }

  size_t bytes(void* out, size_t n) {
    if (n == 0 || stopped()) return 0;
    const size_t got = std::fread(out, 1, n, file);
    if (got < n) shortRead = true;
    return got;
  }
  int16_t i16() {
    unsigned char b[2];
    if (bytes(b, 2) < 2) return 0;
    return static_cast<int16_t>(b[0] | (b[1] << 8));
  }
  uint32_t u32() {
    unsigned char b[4];
    if (bytes(b, 4) < 4) return 0;
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  }
  uint64_t u64() {
    unsigned char b[8];
    if (bytes(b, 8) < 8) return 0;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  }
  // A 16-bit length, then that many bytes; 0 or negative reads nothing.
  std::string text() {
    const int16_t n = i16();
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    s.resize(bytes(&s[0], s.size()));
    return s;
  }
};

// Writing side.
struct Writer {
  FILE* file;
  void bytes(const void* data, size_t n) {
    if (n > 0) std::fwrite(data, 1, n, file);
  }
  void i16(size_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    bytes(b, 2);
  }
  void u32(uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    bytes(b, 4);
  }
  void u64(uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    bytes(b, 8);
  }
  void text(const std::string& s) {
    i16(s.size());
    bytes(s.data(), s.size());
  }
};

std::u16string toUtf16(const std::wstring& w) { return w.empty() ? std::u16string() : Os::wideToUtf16(w); }

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

// ---------------------------------------------------------------- CBmwAttr

CBmwAttr::CBmwAttr() : mType(static_cast<_eValueType>(0)) {}
CBmwAttr::CBmwAttr(const CBmwAttr& other) = default;
CBmwAttr::CBmwAttr(const std::string& key, _eValueType type, const boost::any& value)
    : mKey(key), mType(type), mValue(value) {}
CBmwAttr& CBmwAttr::operator=(const CBmwAttr& other) = default;
CBmwAttr::~CBmwAttr() = default;

bool CBmwAttr::_getValueAsBool() const { return boost::any_cast<bool>(mValue); }
int16_t CBmwAttr::_getValueAsShort() const { return boost::any_cast<int16_t>(mValue); }
int32_t CBmwAttr::_getValueAsInt() const { return boost::any_cast<int32_t>(mValue); }
int32_t CBmwAttr::_getValueAsLong() const { return boost::any_cast<int32_t>(mValue); }
float CBmwAttr::_getValueAsFloat() const { return boost::any_cast<float>(mValue); }
double CBmwAttr::_getValueAsDouble() const { return boost::any_cast<double>(mValue); }
std::string CBmwAttr::_getValueAsUtfString() const { return boost::any_cast<std::string>(mValue); }
std::wstring CBmwAttr::_getValueAsWString() const { return boost::any_cast<std::wstring>(mValue); }

namespace {

bool loadAttr(Reader& r, std::string& key, CBmwAttr::_eValueType& type, boost::any& value) {
  key = r.text();
  type = static_cast<CBmwAttr::_eValueType>(r.i16());
  switch (type) {
    case CBmwAttr::kBool: {
      unsigned char b = 0;
      r.bytes(&b, 1);
      value = bool(b != 0);
      break;
    }
    case CBmwAttr::kShort: value = r.i16(); break;
    case CBmwAttr::kInt:
    case CBmwAttr::kLong: value = static_cast<int32_t>(r.u32()); break;
    case CBmwAttr::kFloat: {
      const uint32_t bits = r.u32();
      float f;
      std::memcpy(&f, &bits, 4);
      value = f;
      break;
    }
    case CBmwAttr::kDouble: {
      const uint64_t bits = r.u64();
      double d;
      std::memcpy(&d, &bits, 8);
      value = d;
      break;
    }
    case CBmwAttr::kUtfString: value = r.text(); break;
    case CBmwAttr::kWString: {
      const int16_t n = r.i16();
      std::u16string units;
      if (n > 0) {
        std::string raw(static_cast<size_t>(n) * 2, '\0');
        raw.resize(r.bytes(&raw[0], raw.size()) / 2 * 2);
        units.resize(raw.size() / 2);
        for (size_t i = 0; i < units.size(); ++i)
          units[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                           (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
      }
      value = units.empty() ? std::wstring() : Os::utf16ToWide(units);
      break;
    }
    default: value = boost::any(); break;
  }
  return !r.shortRead;
}

}  // namespace

bool CBmwAttr::_load(FILE* file) {
  Reader r{file, false};
  return loadAttr(r, mKey, mType, mValue);
}

bool CBmwAttr::_fits() const {
  if (mKey.size() > kMaxUnits) return false;
  switch (mType) {
    case kBool: (void)_getValueAsBool(); break;
    case kShort: (void)_getValueAsShort(); break;
    case kInt: (void)_getValueAsInt(); break;
    case kLong: (void)_getValueAsLong(); break;
    case kFloat: (void)_getValueAsFloat(); break;
    case kDouble: (void)_getValueAsDouble(); break;
    case kUtfString: return _getValueAsUtfString().size() <= kMaxUnits;
    case kWString: return toUtf16(_getValueAsWString()).size() <= kMaxUnits;
    default: break;
  }
  return true;
}

void CBmwAttr::_save(FILE* file) const {
  Writer w{file};
  w.text(mKey);
  w.i16(static_cast<uint16_t>(mType));
  switch (mType) {
    case kBool: {
      const unsigned char b = _getValueAsBool() ? 1 : 0;
      w.bytes(&b, 1);
      break;
    }
    case kShort: w.i16(static_cast<uint16_t>(_getValueAsShort())); break;
    case kInt: w.u32(static_cast<uint32_t>(_getValueAsInt())); break;
    case kLong: w.u32(static_cast<uint32_t>(_getValueAsLong())); break;
    case kFloat: {
      const float f = _getValueAsFloat();
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      w.u32(bits);
      break;
    }
    case kDouble: {
      const double d = _getValueAsDouble();
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      w.u64(bits);
      break;
    }
    case kUtfString: w.text(_getValueAsUtfString()); break;
    case kWString: {
      const std::u16string units = toUtf16(_getValueAsWString());
      w.i16(units.size());
      for (char16_t u : units) w.i16(u);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------- CBmwNode

CBmwNode::CBmwNode() = default;
CBmwNode::CBmwNode(const std::string& name) : mName(name) {}

CBmwNode::~CBmwNode() {
  for (auto& kv : mAttrs) delete kv.second;
  // Without recursion, so that deep trees cannot exhaust the stack.
  std::vector<CBmwNode*> work;
  work.swap(mChildren);
  while (!work.empty()) {
    CBmwNode* n = work.back();
    work.pop_back();
    work.insert(work.end(), n->mChildren.begin(), n->mChildren.end());
    n->mChildren.clear();
    delete n;
  }
}

short CBmwNode::getChildNodeNum() const { return static_cast<short>(mChildren.size()); }

CBmwNode* CBmwNode::getChildNode(short index) const {
  if (index < 0 || static_cast<size_t>(index) >= mChildren.size())
    throw std::out_of_range("CBmwNode::getChildNode: index out of range");
  return mChildren[static_cast<size_t>(index)];
}

CBmwNode* CBmwNode::appendChildNode(const std::string& name) {
  mChildren.push_back(new CBmwNode(name));
  return mChildren.back();
}

bool CBmwNode::existAttr(const std::string& key) const { return mAttrs.count(key) != 0; }

void CBmwNode::addAttr(const std::string& key, CBmwAttr::_eValueType type, const boost::any& value) {
  auto attr = std::make_unique<CBmwAttr>(key, type, value);
  CBmwAttr*& slot = mAttrs[key];
  delete slot;
  slot = attr.release();
}

const CBmwAttr& CBmwNode::_attr(const std::string& key) const {
  auto it = mAttrs.find(key);
  if (it == mAttrs.end()) throw std::out_of_range("CBmwNode: no attribute \"" + key + "\"");
  return *it->second;
}

bool CBmwNode::getAttrBool(const std::string& key) const { return _attr(key)._getValueAsBool(); }
int16_t CBmwNode::getAttrShort(const std::string& key) const { return _attr(key)._getValueAsShort(); }
int32_t CBmwNode::getAttrInt(const std::string& key) const { return _attr(key)._getValueAsInt(); }
int32_t CBmwNode::getAttrLong(const std::string& key) const { return _attr(key)._getValueAsLong(); }
float CBmwNode::getAttrFloat(const std::string& key) const { return _attr(key)._getValueAsFloat(); }
double CBmwNode::getAttrDouble(const std::string& key) const { return _attr(key)._getValueAsDouble(); }
std::string CBmwNode::getAttrUtfString(const std::string& key) const {
  return _attr(key)._getValueAsUtfString();
}
std::wstring CBmwNode::getAttrWString(const std::string& key) const {
  return _attr(key)._getValueAsWString();
}

namespace {

// Name and attributes of one node record; returns the child count that follows.
int readNodeHead(Reader& r, std::string& name, std::map<std::string, CBmwAttr*>& attrs) {
  name = r.text();
  const int16_t attrCount = r.i16();
  for (int i = 0; i < attrCount && !r.stopped(); ++i) {
    std::string key;
    CBmwAttr::_eValueType type;
    boost::any value;
    loadAttr(r, key, type, value);
    if (r.stopped()) break;
    CBmwAttr*& slot = attrs[key];
    delete slot;
    slot = new CBmwAttr(key, type, value);
  }
  const int16_t childCount = r.i16();
  return childCount > 0 ? childCount : 0;
}

}  // namespace

bool CBmwNode::_load(FILE* file, bool stopAtEnd) {
  Reader r{file, stopAtEnd};
  struct Pending {
    CBmwNode* node;
    int left;
  };
  std::vector<Pending> stack;
  stack.push_back({this, readNodeHead(r, mName, mAttrs)});
  while (!stack.empty() && !r.stopped()) {
    Pending& top = stack.back();
    if (top.left <= 0) {
      stack.pop_back();
      continue;
    }
    --top.left;
    CBmwNode* child = new CBmwNode;
    top.node->mChildren.push_back(child);
    const int count = readNodeHead(r, child->mName, child->mAttrs);
    stack.push_back({child, count});
  }
  return !r.shortRead;
}

bool CBmwNode::_fits() const {
  std::vector<const CBmwNode*> work{this};
  while (!work.empty()) {
    const CBmwNode* n = work.back();
    work.pop_back();
    if (n->mName.size() > kMaxUnits || n->mAttrs.size() > kMaxUnits || n->mChildren.size() > kMaxUnits)
      return false;
    for (const auto& kv : n->mAttrs)
      if (!kv.second->_fits()) return false;
    work.insert(work.end(), n->mChildren.begin(), n->mChildren.end());
  }
  return true;
}

void CBmwNode::_save(FILE* file) const {
  Writer w{file};
  auto writeHead = [&w, file](const CBmwNode* n) {
    w.text(n->mName);
    w.i16(n->mAttrs.size());
    for (const auto& kv : n->mAttrs) kv.second->_save(file);
    w.i16(n->mChildren.size());
  };
  struct Pending {
    const CBmwNode* node;
    size_t next;
  };
  std::vector<Pending> stack;
  writeHead(this);
  stack.push_back({this, 0});
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next >= top.node->mChildren.size()) {
      stack.pop_back();
      continue;
    }
    const CBmwNode* child = top.node->mChildren[top.next++];
    writeHead(child);
    stack.push_back({child, 0});
  }
}

// ---------------------------------------------------------------- CBmwDoc

CBmwDoc::CBmwDoc() : mRoot(new CBmwNode) {}
CBmwDoc::~CBmwDoc() { delete mRoot; }

void CBmwDoc::clear() {
  delete mRoot;
  mRoot = new CBmwNode;
}

bool CBmwDoc::load(const std::string& fileName) {
  FilePtr file(std::fopen(fileName.c_str(), "rb"));
  if (!file) return false;
  clear();
  mRoot->_load(file.get());
  return true;
}

bool CBmwDoc::load(const char* data, unsigned long length) {
  if (data == nullptr || length == 0) return false;
  FilePtr file(fmemopen(const_cast<char*>(data), length, "rb"));
  if (!file) return false;
  auto root = std::make_unique<CBmwNode>();
  if (!root->_load(file.get(), true)) return false;
  if (std::fgetc(file.get()) != EOF) return false;  // bytes after the root record
  delete mRoot;
  mRoot = root.release();
  return true;
}

bool CBmwDoc::save(const std::string& fileName) const {
  // Checked before the file is touched: a value of the wrong type throws here.
  if (!mRoot->_fits()) return false;
  FilePtr file(std::fopen(fileName.c_str(), "wb"));
  if (!file) return false;
  mRoot->_save(file.get());
  return std::fflush(file.get()) == 0;
}

bool CBmwDoc::saveToBuffer(std::string& bytes) const {
  if (!mRoot->_fits()) return false;
  char* buf = nullptr;
  size_t size = 0;
  {
    FilePtr file(open_memstream(&buf, &size));
    if (!file) return false;
    mRoot->_save(file.get());
  }
  bytes.assign(buf ? buf : "", size);
  std::free(buf);
  return true;
}

}  // namespace Co
