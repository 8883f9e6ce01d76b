/*
 * Converts between a tree of nodes and its byte form, in both directions without recursion over
 * the tree. Loading runs through a bounds-checked Reader: readNodeHead takes a node's name,
 * attributes and child count, and CBmwNode::_load links the nodes with its own stack. CBmwDoc
 * swaps in the new root only once the whole block has been read. Saving first walks the tree with
 * _fits, which finds oversized parts and values of the wrong type, and then writes with _save in
 * the order the loader expects. Nodes own their attributes and children through raw pointers and
 * free them in the destructor.
 */
#include "basekit/CBmwDoc.h"

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "base/ICommonMgr.h"
#include "oskit/Text.h"

namespace Co {
namespace {

// The largest int16_t. A length of 32768 would be read back as -32768, which the reader treats as
// empty.
constexpr size_t kMaxUnits = 32767;

// Reading side: a block of bytes; anything that does not fit what is left fails the
// whole load with the reason.
struct Reader {
  // p and left describe the unread rest of the block and must move together, since the bounds
  // checks look at left alone.
  const unsigned char* p;
  size_t left;
  // An empty string means no failure so far, so a reason passed to fail must not be empty.
  std::string why;

  bool failed() const { return !why.empty(); }
  // Keeps the first reason, because later ones would only be consequences of it. The constant
  // false lets a caller return the result directly.
  bool fail(const std::string& reason) {
    if (why.empty()) why = reason;
    return false;
  }
  // After a failure nothing more is consumed and `out` stays unwritten. Callers therefore return 0
  // or preset their variable, and may check for failure once after several reads.
  bool bytes(void* out, size_t n, const char* what) {
    if (failed()) return false;
    if (n > left)
      return fail(std::string(what) + " needs " + std::to_string(n) + " bytes, " + std::to_string(left) + " left");
    if (n) std::memcpy(out, p, n);
    p += n;
    left -= n;
    return true;
  }
  int16_t i16(const char* what) {
    unsigned char b[2];
    if (!bytes(b, 2, what)) return 0;
    // The cast restores the sign: the bytes FF 7F give 32767, and 00 80 give -32768.
    return static_cast<int16_t>(b[0] | (b[1] << 8));
  }
  uint32_t u32(const char* what) {
    unsigned char b[4];
    if (!bytes(b, 4, what)) return 0;
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  }
  uint64_t u64(const char* what) {
    unsigned char b[8];
    if (!bytes(b, 8, what)) return 0;
    uint64_t v = 0;
    // Starts at the highest byte, so that b[0] ends up in the lowest eight bits.
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  }
  // A 16-bit length, then that many bytes; 0 or negative reads nothing.
  std::string text(const char* what) {
    const int16_t n = i16(what);
    if (n <= 0 || failed()) return std::string();
    if (static_cast<size_t>(n) > left) {
      fail(std::string(what) + " of " + std::to_string(n) + " bytes, " + std::to_string(left) + " left");
      return std::string();
    }
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    p += n;
    left -= static_cast<size_t>(n);
    return s;
  }
};

// Writing side.
struct Writer {
  FILE* file;
  void bytes(const void* data, size_t n) {
    if (n > 0) std::fwrite(data, 1, n, file);
  }
  // Writes just the low 16 bits of v, so sizes must have passed _fits before. Negative shorts
  // arrive as uint16_t: -2 becomes 0xFFFE and is written as FE FF.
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

// Falls back to stderr when there is no common manager or it has no log, so a failed load is still
// reported.
void logError(const std::string& text) {
  ICommonMgr* mgr = getCommonMgr();
  ICommonLog* log = mgr ? mgr->getLog(1) : nullptr;
  if (!log) {
    std::fprintf(stderr, "basekit: %s\n", text.c_str());
    return;
  }
  *log << ICommonLog::LC_LIGHTRED << text << std::string("\n");
}

}  // namespace

// ---------------------------------------------------------------- CBmwAttr

CBmwAttr::CBmwAttr() : mType(static_cast<_eValueType>(0)) {}
CBmwAttr::CBmwAttr(const CBmwAttr& other) = default;
CBmwAttr::CBmwAttr(const std::string& key, _eValueType type, const boost::any& value)
    : mKey(key), mType(type), mValue(value) {}
CBmwAttr& CBmwAttr::operator=(const CBmwAttr& other) = default;
CBmwAttr::~CBmwAttr() = default;

// any_cast converts nothing: it needs exactly the C++ type that was stored and throws otherwise,
// so reading a kShort value as int32_t fails. mType is not consulted by these getters.
bool CBmwAttr::_getValueAsBool() const { return boost::any_cast<bool>(mValue); }
int16_t CBmwAttr::_getValueAsShort() const { return boost::any_cast<int16_t>(mValue); }
int32_t CBmwAttr::_getValueAsInt() const { return boost::any_cast<int32_t>(mValue); }
int32_t CBmwAttr::_getValueAsLong() const { return boost::any_cast<int32_t>(mValue); }
float CBmwAttr::_getValueAsFloat() const { return boost::any_cast<float>(mValue); }
double CBmwAttr::_getValueAsDouble() const { return boost::any_cast<double>(mValue); }
std::string CBmwAttr::_getValueAsUtfString() const { return boost::any_cast<std::string>(mValue); }
std::wstring CBmwAttr::_getValueAsWString() const { return boost::any_cast<std::wstring>(mValue); }

namespace {

// Reads key, type and value in the order CBmwAttr::_save writes them. The outputs may be partly
// filled when this returns false; the Reader's failure state decides, not the values.
bool loadAttr(Reader& r, std::string& key, CBmwAttr::_eValueType& type, boost::any& value) {
  key = r.text("attribute key");
  type = static_cast<CBmwAttr::_eValueType>(r.i16("attribute type"));
  switch (type) {
    case CBmwAttr::kBool: {
      // Preset because a failed read leaves b unwritten. Any nonzero byte counts as true and is
      // saved again as 1.
      unsigned char b = 0;
      r.bytes(&b, 1, "bool value");
      value = bool(b != 0);
      break;
    }
    case CBmwAttr::kShort: value = r.i16("short value"); break;
    // Both types hold an int32_t, so getAttrInt and getAttrLong each accept either of them.
    case CBmwAttr::kInt:
    case CBmwAttr::kLong: value = static_cast<int32_t>(r.u32("int value")); break;
    case CBmwAttr::kFloat: {
      const uint32_t bits = r.u32("float value");
      float f;
      // Copies the bit pattern instead of converting the number; 0x3F800000 becomes 1.0f.
      std::memcpy(&f, &bits, 4);
      value = f;
      break;
    }
    case CBmwAttr::kDouble: {
      const uint64_t bits = r.u64("double value");
      double d;
      std::memcpy(&d, &bits, 8);
      value = d;
      break;
    }
    case CBmwAttr::kUtfString: value = r.text("string value"); break;
    case CBmwAttr::kWString: {
      const int16_t n = r.i16("wide string length");
      std::u16string units;
      if (n > 0 && !r.failed()) {
        // The length counts 16-bit units, so 5 units need 10 bytes. Checking before the loop
        // matters because it reads through r.p directly, without the check in Reader::bytes.
        if (static_cast<size_t>(n) * 2 > r.left) {
          r.fail("wide string of " + std::to_string(n) + " units, " + std::to_string(r.left) + " bytes left");
        } else {
          units.resize(static_cast<size_t>(n));
          for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(r.p[2 * i] | (r.p[2 * i + 1] << 8));
          r.p += 2 * units.size();
          r.left -= 2 * units.size();
        }
      }
      value = units.empty() ? std::wstring() : Os::utf16ToWide(units);
      break;
    }
    // An unknown type has no value bytes here, so reading goes on right after the type field. The
    // type number is kept with an empty value, and _save likewise writes no value for it.
    default: value = boost::any(); break;
  }
  return !r.failed();
}

}  // namespace

// Fills the members directly, so they may have changed even when the result is false. Bytes left
// over after the record are not reported.
bool CBmwAttr::_load(const char* data, size_t length) {
  Reader r{reinterpret_cast<const unsigned char*>(data), length, {}};
  return loadAttr(r, mKey, mType, mValue);
}

// Runs before writing starts. The getters are called for their exception alone: a value that does
// not match mType throws here, while no output has been produced yet.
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
    // Measured after conversion, because a character above U+FFFF is one wchar_t but two UTF-16
    // units.
    case kWString: return toUtf16(_getValueAsWString()).size() <= kMaxUnits;
    default: break;
  }
  return true;
}

// The field order and widths must stay in step with loadAttr, as the format has no record length
// by which a reader could skip a mismatch.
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

// Frees the attributes, then the whole subtree. Pointers to nodes or attributes below this node
// are invalid afterwards.
CBmwNode::~CBmwNode() {
  for (auto& kv : mAttrs) delete kv.second;
  // Without recursion, so that deep trees cannot exhaust the stack.
  std::vector<CBmwNode*> work;
  work.swap(mChildren);
  while (!work.empty()) {
    CBmwNode* n = work.back();
    work.pop_back();
    work.insert(work.end(), n->mChildren.begin(), n->mChildren.end());
    // The grandchildren now belong to `work`. Without the clear, the destructor of n would delete
    // them as well and they would be freed twice.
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

// This node owns the returned child. The pointer stays valid while further children are appended,
// because the vector moves pointers, not nodes.
CBmwNode* CBmwNode::appendChildNode(const std::string& name) {
  mChildren.push_back(new CBmwNode(name));
  return mChildren.back();
}

bool CBmwNode::existAttr(const std::string& key) const { return mAttrs.count(key) != 0; }

// The attribute is built before the map is touched, so an exception while copying the value leaves
// the old one in place. For a new key the slot starts as null, and deleting null does nothing.
// Replacing an attribute invalidates pointers to the old one taken from getAttrs.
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
std::string CBmwNode::getAttrUtfString(const std::string& key) const { return _attr(key)._getValueAsUtfString(); }
std::wstring CBmwNode::getAttrWString(const std::string& key) const { return _attr(key)._getValueAsWString(); }

namespace {

// The smallest records: an attribute is a key length and a type, a node a name length
// and two counts. Counts are checked against them before anything is built.
constexpr size_t kMinAttrBytes = 4;
constexpr size_t kMinNodeBytes = 6;

// Name and attributes of one node record; returns the child count that follows.
// `owed` is what the records still announced by the enclosing nodes need at least.
int readNodeHead(Reader& r, size_t owed, std::string& name, std::map<std::string, CBmwAttr*>& attrs) {
  name = r.text("node name");
  const int16_t attrCount = r.i16("attribute count");
  // With 10 attributes announced and three more nodes still owed, 10 * 4 + 18 = 58 bytes must be
  // left. A false count is thus refused before the loop allocates anything.
  if (attrCount > 0 && !r.failed() && static_cast<size_t>(attrCount) * kMinAttrBytes + owed > r.left) {
    r.fail("node claims " + std::to_string(attrCount) + " attributes, " + std::to_string(r.left) + " bytes left");
    return 0;
  }
  for (int i = 0; i < attrCount && !r.failed(); ++i) {
    std::string key;
    CBmwAttr::_eValueType type;
    boost::any value;
    if (!loadAttr(r, key, type, value)) break;
    // A repeated key replaces the earlier attribute, which is deleted first to avoid a leak. The
    // map can then hold fewer entries than the record announced.
    CBmwAttr*& slot = attrs[key];
    delete slot;
    slot = new CBmwAttr(key, type, value);
  }
  const int16_t childCount = r.i16("child count");
  if (childCount > 0 && !r.failed() && static_cast<size_t>(childCount) * kMinNodeBytes + owed > r.left) {
    r.fail("node claims " + std::to_string(childCount) + " children, " + std::to_string(r.left) + " bytes left");
    return 0;
  }
  // A negative count is taken as no children, so _load can multiply the result as a size_t.
  return r.failed() || childCount < 0 ? 0 : childCount;
}

}  // namespace

// Expects a freshly built node, since it adds to the attributes and children without clearing
// them. On failure the part read so far stays attached and is freed with this node.
bool CBmwNode::_load(const char* data, size_t length, std::string* why) {
  Reader r{reinterpret_cast<const unsigned char*>(data), length, {}};
  struct Pending {
    CBmwNode* node;
    int left;
  };
  // Holds the path from the root to the node being read, with the children each still lacks.
  // Nesting depth thus costs heap memory instead of call stack.
  std::vector<Pending> stack;
  size_t owed = 0;  // kMinNodeBytes for every child announced and not yet read
  const int rootChildren = readNodeHead(r, 0, mName, mAttrs);
  stack.push_back({this, rootChildren});
  owed += static_cast<size_t>(rootChildren) * kMinNodeBytes;
  while (!stack.empty() && !r.failed()) {
    Pending& top = stack.back();
    if (top.left <= 0) {
      stack.pop_back();
      continue;
    }
    // Must happen before the push_back on the stack below, which may reallocate and leave `top`
    // dangling.
    --top.left;
    // This child's own bytes are read next, so its reserve is released. With 3 root children owed
    // is 18, then 12 while the first is read. If that child announces 2 of its own, 2 * 6 + 12 =
    // 24 bytes must be left, and owed becomes 24.
    owed -= kMinNodeBytes;
    CBmwNode* child = new CBmwNode;
    // Attached before it is read, so that the parent's destructor frees it if reading fails.
    top.node->mChildren.push_back(child);
    const int count = readNodeHead(r, owed, child->mName, child->mAttrs);
    stack.push_back({child, count});
    owed += static_cast<size_t>(count) * kMinNodeBytes;
  }
  if (!r.failed() && r.left > 0) r.fail(std::to_string(r.left) + " bytes after the root record");
  // Also written on success, where it becomes empty.
  if (why) *why = r.why;
  return !r.failed();
}

// Visits the subtree in no particular order, as the answer does not depend on it. Passes on the
// exception of an attribute whose value does not match its type.
bool CBmwNode::_fits() const {
  std::vector<const CBmwNode*> work{this};
  while (!work.empty()) {
    const CBmwNode* n = work.back();
    work.pop_back();
    if (n->mName.size() > kMaxUnits || n->mAttrs.size() > kMaxUnits || n->mChildren.size() > kMaxUnits) return false;
    for (const auto& kv : n->mAttrs)
      if (!kv.second->_fits()) return false;
    work.insert(work.end(), n->mChildren.begin(), n->mChildren.end());
  }
  return true;
}

// Writes a node's head, then its children one after another, each with its whole subtree: the
// order in which _load reads them. The caller must have checked _fits, because counts are cut to
// 16 bits here.
void CBmwNode::_save(FILE* file) const {
  Writer w{file};
  auto writeHead = [&w, file](const CBmwNode* n) {
    w.text(n->mName);
    w.i16(n->mAttrs.size());
    // The map iterates in key order, so the bytes do not depend on the order in which attributes
    // were added.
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
    // The index advances before the push_back below, which may invalidate `top`.
    const CBmwNode* child = top.node->mChildren[top.next++];
    writeHead(child);
    stack.push_back({child, 0});
  }
}

// ---------------------------------------------------------------- CBmwDoc

CBmwDoc::CBmwDoc() : mRoot(new CBmwNode) {}
CBmwDoc::~CBmwDoc() { delete mRoot; }

// Pointers obtained from get() or from nodes of the old tree are invalid afterwards. A new empty
// root takes its place because the other methods use mRoot without a null check.
void CBmwDoc::clear() {
  delete mRoot;
  mRoot = new CBmwNode;
}

bool CBmwDoc::load(const std::string& fileName) {
  FilePtr file(std::fopen(fileName.c_str(), "rb"));
  if (!file) return false;
  std::string bytes;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, n);
  // fread returns 0 both at the end of the file and on an error, so the two must be told apart
  // here. Opening a folder can succeed, for example, and then fail on reading.
  if (std::ferror(file.get())) {
    logError("Bmw document " + fileName + " cannot be read");
    return false;
  }
  // An empty file is refused by the parser, with "node name needs 2 bytes, 0 left" as the reason.
  return _parse(bytes.data(), bytes.size(), fileName);
}

bool CBmwDoc::load(const char* data, unsigned long length) {
  if (data == nullptr || length == 0) return false;
  return _parse(data, length, "in memory");
}

// Builds a separate tree and exchanges the roots only after success, which is what keeps the old
// document on failure. After success, pointers into the old tree are invalid.
bool CBmwDoc::_parse(const char* data, size_t length, const std::string& source) {
  auto root = std::make_unique<CBmwNode>();
  std::string why;
  if (!root->_load(data, length, &why)) {
    logError("Bmw document " + source + " not loaded: " + why);
    return false;
  }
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
  // Flushed explicitly because FileCloser discards the result of fclose, so an error in this last
  // write would go unnoticed.
  return std::fflush(file.get()) == 0;
}

// A new document gives 6 zero bytes: an empty name, no attributes and no children. On false,
// `bytes` is left unchanged.
bool CBmwDoc::saveToBuffer(std::string& bytes) const {
  if (!mRoot->_fits()) return false;
  char* buf = nullptr;
  size_t size = 0;
  {
    // The inner scope closes the stream before buf and size are used, since open_memstream
    // guarantees them only after a flush or close. The buffer outlives the stream and has to be
    // freed separately.
    FilePtr file(open_memstream(&buf, &size));
    if (!file) return false;
    mRoot->_save(file.get());
  }
  bytes.assign(buf ? buf : "", size);
  std::free(buf);
  return true;
}

}  // namespace Co
