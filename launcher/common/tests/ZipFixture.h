/*
 * Turns a list of entries into one deflated archive, in list order, with a single success flag for
 * all.
 */
#pragma once
// Zip archives written with minizip's writer, for the tests.
#include <minizip/zip.h>

#include <string>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;
  std::string data;
  bool folder = false;
  // An even second survives zip's two-second time steps.
  int year = 2021, month = 3, day = 4, hour = 5, minute = 6, second = 8;
};

inline bool writeZip(const std::string& path, const std::vector<Entry>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  bool ok = true;
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    info.tmz_date.tm_year = static_cast<uInt>(e.year);
    // minizip counts months from 0: March, 3 here, goes in as 2.
    info.tmz_date.tm_mon = static_cast<uInt>(e.month - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(e.day);
    info.tmz_date.tm_hour = static_cast<uInt>(e.hour);
    info.tmz_date.tm_min = static_cast<uInt>(e.minute);
    info.tmz_date.tm_sec = static_cast<uInt>(e.second);
    // Only this attribute marks a folder; no slash is added to the name.
    if (e.folder) info.external_fa = 0x10;
    // Once ok is false, the remaining entries are skipped.
    ok = ok && zipOpenNewFileInZip64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     Z_DEFAULT_COMPRESSION, 1) == ZIP_OK;
    if (ok && !e.data.empty())
      ok = zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
    if (ok) ok = zipCloseFileInZip(zf) == ZIP_OK;
  }
  // zipClose comes first so that the handle is released even after a failed entry.
  return zipClose(zf, nullptr) == ZIP_OK && ok;
}

}  // namespace ziptest
