// CSV parser: any bytes parse without fault; an accepted text never yields an empty row.
#include <cstdint>
#include <cstdlib>

#include "basekit/CFileCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Co::CFileCsv csv;
  Co::CsvTable rows;
  const bool ok = csv.parse(reinterpret_cast<const char*>(data), size, rows);
  if (ok) {
    for (const auto& row : rows)
      if (row.empty()) std::abort();
  }
  return 0;
}
