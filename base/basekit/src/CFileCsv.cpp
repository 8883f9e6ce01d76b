/*
 * Splits CSV text into a table of rows and fields. The file name and plain text overloads of
 * CFileCsv::parse both end in the one taking a length, which runs the parser over a local field
 * and row. The parser moves mPos forward and calls two actions on what it matched: one appends a
 * field to the row, the other copies the finished row to the table. Parsing stops at the first
 * character that fits no rule, so a false result can come with the rows read so far.
 */
#include "basekit/CFileCsv.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Co {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void _tFieldAction::operator()(const char* first, const char* last) const {
  field.clear();
  for (const char* p = first; p < last; ++p) {
    field += *p;
    // Keeps one quote of a doubled pair: a""b is stored as a"b.
    if (*p == '"' && p + 1 < last && p[1] == '"') ++p;
  }
  row.push_back(field);
}

void _tRowAction::operator()(const char* first, const char* last) const {
  // An empty line still yields one empty field; skipping it here means that blank lines, and the
  // nothing after a final line break, add no row.
  if (first != last) result.push_back(row);
  row.clear();
}

_tCsvParser::_tCsvParser(std::string& field, CsvRow& row, CsvTable& result)
    : mFieldAction{field, row}, mRowAction{row, result} {}

bool _tCsvParser::parse(const char* first, const char* last) {
  mPos = first;
  mEnd = last;
  _row();
  while (_lineEnd()) _row();
  // Leftover text means a malformed line, such as the b in "a"b.
  return mPos == mEnd;
}

bool _tCsvParser::_lineEnd() {
  if (mPos < mEnd && *mPos == '\r') {
    ++mPos;
    if (mPos < mEnd && *mPos == '\n') ++mPos;
    return true;
  }
  if (mPos < mEnd && *mPos == '\n') {
    ++mPos;
    return true;
  }
  return false;
}

void _tCsvParser::_row() {
  const char* start = mPos;
  _field();
  while (mPos < mEnd && *mPos == ',') {
    ++mPos;
    _field();
  }
  mRowAction(start, mPos);
}

void _tCsvParser::_field() {
  // Quoted form first; its content is stored as soon as it has matched.
  const char* p = mPos;
  while (p < mEnd && isBlank(*p)) ++p;
  if (p < mEnd && *p == '"') {
    const char* content = ++p;
    for (;;) {
      if (p < mEnd && *p != '"') {
        ++p;
      } else if (p + 1 < mEnd && p[0] == '"' && p[1] == '"') {
        p += 2;
      } else {
        break;
      }
    }
    mFieldAction(content, p);
    if (p < mEnd && *p == '"') {
      ++p;
      while (p < mEnd && isBlank(*p)) ++p;
      mPos = p;
      return;
    }
  }
  // Unquoted form, from the field's start.
  p = mPos;
  while (p < mEnd && *p != ',' && *p != '"' && *p != '\r' && *p != '\n') ++p;
  mFieldAction(mPos, p);
  mPos = p;
}

CFileCsv::~CFileCsv() = default;

bool CFileCsv::parse(const char* data, size_t length, CsvTable& result) {
  result.clear();
  result.reserve(1000);
  if (data == nullptr) return false;
  // A zero byte ends the text even if length reaches further.
  const void* zero = std::memchr(data, '\0', length);
  const char* end = zero ? static_cast<const char*>(zero) : data + length;
  std::string field;
  CsvRow row;
  _tCsvParser parser(field, row, result);
  return parser.parse(data, end);
}

bool CFileCsv::parse(const char* text, CsvTable& result) {
  if (text == nullptr) {
    result.clear();
    return false;
  }
  return parse(text, std::strlen(text), result);
}

// A std::string is taken as a file name, a const char* as the text itself. Here result keeps its
// old rows if the file cannot be opened or is empty.
bool CFileCsv::parse(const std::string& fileName, CsvTable& result) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return false;
  return parse(bytes.data(), bytes.size(), result);
}

}  // namespace Co
