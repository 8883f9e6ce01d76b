#pragma once
// Bmw documents: a binary tree of named nodes with typed attributes and children.
// All integers of the file are little endian; wide strings are UTF-16 code units there.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "basekit/BasekitApi.h"

namespace Co {

class CBmwNode;

class BASEKIT_API CBmwAttr {
 public:
  enum _eValueType : int16_t {
    kBool = 1,
    kShort = 2,  // int16_t
    kInt = 3,    // int32_t
    kLong = 4,   // int32_t (a 32-bit long)
    kFloat = 5,
    kDouble = 6,
    kUtfString = 7,  // std::string
    kWString = 8,    // std::wstring
  };

  CBmwAttr();
  CBmwAttr(const CBmwAttr& other);
  CBmwAttr(const std::string& key, _eValueType type, const boost::any& value);
  CBmwAttr& operator=(const CBmwAttr& other);
  virtual ~CBmwAttr();

  _eValueType getType() const { return mType; }
  const boost::any& getValue() const { return mValue; }

 private:
  friend class CBmwNode;

  const std::string& _getKeyName() const { return mKey; }
  bool _getValueAsBool() const;
  int16_t _getValueAsShort() const;
  int32_t _getValueAsInt() const;
  int32_t _getValueAsLong() const;
  float _getValueAsFloat() const;
  double _getValueAsDouble() const;
  std::string _getValueAsUtfString() const;
  std::wstring _getValueAsWString() const;
  // Reads one attribute record from the block; false when it does not hold one.
  bool _load(const char* data, size_t length);
  // Throws boost::bad_any_cast when the value does not hold the type's C++ type.
  void _save(FILE* file) const;
  bool _fits() const;

  std::string mKey;
  _eValueType mType;
  boost::any mValue;
};

class BASEKIT_API CBmwNode {
 public:
  CBmwNode();
  explicit CBmwNode(const std::string& name);
  virtual ~CBmwNode();
  CBmwNode(const CBmwNode&) = delete;
  CBmwNode& operator=(const CBmwNode&) = delete;

  const std::string& getName() const { return mName; }
  short getChildNodeNum() const;
  // Throws std::out_of_range for an index outside 0 .. count - 1.
  CBmwNode* getChildNode(short index) const;
  CBmwNode* appendChildNode(const std::string& name);

  bool existAttr(const std::string& key) const;
  // Replaces an attribute of the same key. The value must hold the type's C++ type.
  void addAttr(const std::string& key, CBmwAttr::_eValueType type, const boost::any& value);
  // The key must exist (std::out_of_range otherwise); a different stored type
  // throws boost::bad_any_cast.
  bool getAttrBool(const std::string& key) const;
  int16_t getAttrShort(const std::string& key) const;
  int32_t getAttrInt(const std::string& key) const;
  int32_t getAttrLong(const std::string& key) const;
  float getAttrFloat(const std::string& key) const;
  double getAttrDouble(const std::string& key) const;
  std::string getAttrUtfString(const std::string& key) const;
  std::wstring getAttrWString(const std::string& key) const;

  const std::map<std::string, CBmwAttr*>& getAttrs() const { return mAttrs; }

 private:
  friend class CBmwDoc;

  const CBmwAttr& _attr(const std::string& key) const;
  // Reads this node and its subtree from the block, which must hold exactly one node
  // record. Every count is checked against the bytes left before anything is built.
  // False, with the reason in `why`, when the block does not hold the record.
  bool _load(const char* data, size_t length, std::string* why);
  void _save(FILE* file) const;
  // Whether every length and count of the subtree fits the file's 16-bit fields.
  bool _fits() const;

  std::string mName;
  std::map<std::string, CBmwAttr*> mAttrs;
  std::vector<CBmwNode*> mChildren;
};

class BASEKIT_API CBmwDoc {
 public:
  CBmwDoc();
  virtual ~CBmwDoc();
  CBmwDoc(const CBmwDoc&) = delete;
  CBmwDoc& operator=(const CBmwDoc&) = delete;

  CBmwNode* get() const { return mRoot; }
  void clear();

  // Reads the file as the block below. False when the file cannot be opened, or (with
  // a log line) when it does not hold a document; the document is kept then.
  bool load(const std::string& fileName);
  // Parses a block as the file's bytes. False, with the document kept and a log line,
  // when the block is null or empty, ends inside the root record, announces more
  // attributes or children than its bytes can hold, or has bytes after the record.
  bool load(const char* data, unsigned long length);
  // False when the file cannot be created, or when a name, key, string or count of
  // the tree exceeds 32767 units (nothing is written then).
  bool save(const std::string& fileName) const;
  // The file's bytes in memory; false in the same cases as save.
  bool saveToBuffer(std::string& bytes) const;

 private:
  bool _parse(const char* data, size_t length, const std::string& source);

  CBmwNode* mRoot;
};

}  // namespace Co
