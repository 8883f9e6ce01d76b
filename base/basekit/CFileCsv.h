#pragma once
// Comma-separated tables: rows of field strings, bytes as in the text.
#include <string>
#include <vector>

#include "basekit/BasekitApi.h"

namespace Co {

using CsvRow = std::vector<std::string>;
using CsvTable = std::vector<CsvRow>;

// Stores a matched field (pairs of double quotes become one) into the row.
struct BASEKIT_API _tFieldAction {
  std::string& field;
  CsvRow& row;
  void operator()(const char* first, const char* last) const;
};

// Appends the row to the result unless the row's text was empty; empties the row.
struct BASEKIT_API _tRowAction {
  CsvRow& row;
  CsvTable& result;
  void operator()(const char* first, const char* last) const;
};

// table := row (lineEnd row)* end
// row   := field ("," field)*
// field := quoted | unquoted
// quoted := blank* '"' (non-quote | '""')* '"' blank*
// unquoted := [^,"\r\n]*
// lineEnd := "\r\n" | "\r" | "\n"
class BASEKIT_API _tCsvParser {
 public:
  _tCsvParser(std::string& field, CsvRow& row, CsvTable& result);
  // True when the grammar matched all of [first, last).
  bool parse(const char* first, const char* last);

 private:
  void _row();
  void _field();
  bool _lineEnd();

  _tFieldAction mFieldAction;
  _tRowAction mRowAction;
  const char* mPos = nullptr;
  const char* mEnd = nullptr;
};

class BASEKIT_API CFileCsv {
 public:
  CFileCsv() = default;
  CFileCsv(const CFileCsv&) = default;
  CFileCsv& operator=(const CFileCsv&) = default;
  virtual ~CFileCsv();

  // Parses a zero-terminated text. The result is cleared first; on false it holds
  // the rows completed before the failure.
  bool parse(const char* text, CsvTable& result);
  // Parses a whole file (up to a zero byte inside it). False, with the result
  // untouched, when the file cannot be read or is empty.
  bool parse(const std::string& fileName, CsvTable& result);
  // Parses `length` bytes, ending early at a zero byte.
  bool parse(const char* data, size_t length, CsvTable& result);
};

}  // namespace Co
