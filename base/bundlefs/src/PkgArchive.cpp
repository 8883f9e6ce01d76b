/*
 * Turns the package directory into two parallel lists on load and serves requests from them. A
 * request for a member goes through resolve(), which completes a bare name or trailing path to a
 * full name; open() splits that into folder and base name and wraps the opened member in a stream.
 * Without a package mDir stays null, so listings are empty and open() and exists() find nothing.
 * The stream narrows Ogre's size_t positions to the 32-bit ones of the member reader.
 */
#include <OgreStringVector.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "bundlefs/PkgArchive.h"
#include "bundlezip/PkgName.h"

namespace Ogre {

namespace {

// Marks an entry as a folder through its compressedSize, the same mark Ogre's own zip archives
// use.
constexpr size_t kFolderSize = std::numeric_limits<size_t>::max();

String normalised(const String& path) { return Bundle::normalisePath(path); }

}  // namespace

// PkgArchive

PkgArchive::PkgArchive(const String& name, const String& type) : Archive(name, type), mPkg(new CPkg()) {}

PkgArchive::~PkgArchive() { unload(); }

void PkgArchive::load() {
  if (mLoaded) return;
  mLoaded = true;
  // unload() drops mPkg, so loading again needs a new one.
  if (!mPkg) mPkg.reset(new CPkg());
  mDir = mPkg->pkg_open(normalised(mName).c_str());
  if (!mDir) return;
  mDir->pkg_dir_open(mName.c_str());
  mDir->pkg_dir_read();
  mFileList.reserve(mDir->entries().size());
  for (const pkg_dirent& e : mDir->entries()) {
    FileInfo info;
    info.archive = this;
    info.filename = e.d_name;
    Bundle::splitName(info.filename, info.path, info.basename);
    info.compressedSize = e.d_csize;
    info.uncompressedSize = e.d_size;
    // A folder entry ends in "/" and so has no base name: "a/b/" splits into "a/b/" and "".
    // Without the slash it splits into "a/" and "b".
    if (info.basename.empty()) {
      info.filename.pop_back();
      Bundle::splitName(info.filename, info.path, info.basename);
      info.compressedSize = kFolderSize;
    }
    // Folded after the slash is gone, so that a request for "a/b" matches the folder.
    mFoldedNames.push_back(Bundle::foldCase(info.filename));
    mFileList.push_back(std::move(info));
  }
}

void PkgArchive::unload() {
  if (mLoaded) {
    if (mDir) mDir->pkg_dir_close();
    mDir = nullptr;
    mFileList.clear();
    mFoldedNames.clear();
    mLoaded = false;
  }
  mPkg.reset();
}

bool PkgArchive::isFolder(const FileInfo& info) { return info.compressedSize == kFolderSize; }

String PkgArchive::resolve(const String& name) const {
  const String wanted = Bundle::foldCase(normalised(name));
  if (wanted.empty()) return name;
  // The leading "/" limits suffix matches to whole path parts: "/c.png" ends "a/b/c.png", but
  // "/bc.png" does not end "a/abc.png".
  const String tail = "/" + wanted;
  for (size_t i = 0; i < mFileList.size(); ++i) {
    const String& full = mFoldedNames[i];
    if (full == wanted ||
        (full.size() > tail.size() && full.compare(full.size() - tail.size(), tail.size(), tail) == 0))
      return mFileList[i].filename;
  }
  return name;
}

DataStreamPtr PkgArchive::open(const String& filename, bool) const {
  if (!mDir) return DataStreamPtr();
  const String resolved = resolve(filename);
  String folder, base;
  Bundle::splitName(normalised(resolved), folder, base);
  // splitName leaves the slash on the folder: "a/b/c.png" gives "a/b/" and "c.png", and the folder
  // is opened as "a/b".
  if (!folder.empty()) folder.pop_back();
  std::unique_ptr<CBundleStore> member = mDir->pkg_dir_openRel(folder.c_str());
  if (!member || !member->pkg_file_open(base.c_str())) return DataStreamPtr();
  pkg_dirent st{};
  // The size is read before the member moves into the stream, whose eof() depends on it.
  member->pkg_file_stat(&st);
  return std::make_shared<PkgDataStream>(resolved, std::move(member), st.d_size);
}

StringVectorPtr PkgArchive::list(bool recursive, bool dirs) const {
  auto out = std::make_shared<StringVector>();
  for (const FileInfo& info : mFileList) {
    // dirs picks either folders or files, not both together; without recursive, only entries with
    // an empty path pass.
    if (isFolder(info) == dirs && (recursive || info.path.empty())) out->push_back(info.filename);
  }
  return out;
}

FileInfoListPtr PkgArchive::listFileInfo(bool recursive, bool dirs) const {
  auto out = std::make_shared<FileInfoList>();
  for (const FileInfo& info : mFileList) {
    if (isFolder(info) == dirs && (recursive || info.path.empty())) out->push_back(info);
  }
  return out;
}

bool PkgArchive::matches(const FileInfo& info, const String& pattern) const {
  const bool full = pattern.find_first_of("/\\") != String::npos;
  return StringUtil::match(full ? info.filename : info.basename, pattern, false);
}

// The recursive flag has no effect: entries of every depth are searched.
StringVectorPtr PkgArchive::find(const String& pattern, bool, bool dirs) const {
  auto out = std::make_shared<StringVector>();
  for (const FileInfo& info : mFileList) {
    if (isFolder(info) == dirs && matches(info, pattern)) out->push_back(info.filename);
  }
  return out;
}

FileInfoListPtr PkgArchive::findFileInfo(const String& pattern, bool, bool) const {
  auto out = std::make_shared<FileInfoList>();
  for (const FileInfo& info : mFileList) {
    if (!isFolder(info) && matches(info, pattern)) out->push_back(info);
  }
  return out;
}

bool PkgArchive::exists(const String& filename) const {
  if (!mDir) return false;
  return mDir->pkg_dir_stat(resolve(filename).c_str(), nullptr);
}

// The package file's time stands for that of its members; 0 when the file cannot be examined.
time_t PkgArchive::getModifiedTime(const String&) const {
  struct stat st {};
  if (::stat(Bundle::fileSystemPath(normalised(mName)).c_str(), &st) != 0) return 0;
  return st.st_mtime;
}

// PkgDataStream

PkgDataStream::PkgDataStream(const String& name, std::unique_ptr<CBundleStore> member, size_t size)
    : DataStream(name, READ), mMember(std::move(member)) {
  mSize = size;
}

PkgDataStream::~PkgDataStream() { close(); }

size_t PkgDataStream::read(void* buf, size_t count) {
  if (!mMember) return 0;
  // The count is capped to 32 bits, so a larger request comes back short.
  const auto n =
      mMember->pkg_file_read(buf, static_cast<uint32_t>(std::min<size_t>(count, std::numeric_limits<uint32_t>::max())));
  // An error cannot be expressed in size_t and reads as the end of the data.
  return n < 0 ? 0 : static_cast<size_t>(n);
}

void PkgDataStream::skip(long count) {
  // Signed arithmetic catches a skip back past the start: from 80, a skip of -1000 gives -920,
  // which becomes 0.
  const long long target = static_cast<long long>(tell()) + count;
  seek(target < 0 ? 0 : static_cast<size_t>(target));
}

void PkgDataStream::seek(size_t pos) {
  if (mMember) mMember->pkg_seek(static_cast<uint32_t>(std::min<size_t>(pos, std::numeric_limits<uint32_t>::max())));
}

size_t PkgDataStream::tell() const { return mMember ? mMember->pkg_tell() : 0; }

bool PkgDataStream::eof() const { return !mMember || tell() >= mSize; }

void PkgDataStream::close() {
  // The destructor also calls close(), so a repeated call must do nothing.
  if (!mMember) return;
  mMember->pkg_file_close();
  mMember.reset();
}

}  // namespace Ogre
