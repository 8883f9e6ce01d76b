/*
 * Moves an extracted package tree into the client folder and deletes folder trees. installFolder
 * converts its paths and hands them to installTree, which recurses through the source: plain files
 * are renamed into place, while files under a folder named OgreRes or UIRes, in any case, are
 * added to a package file named after that folder. The first failure ends the walk with false, and
 * what was installed before it stays.
 */
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "BootFiles.h"
#include "bundlezip/BundleIndex.h"
#include "vela_boot/BootLog.h"
#include "vela_boot/MainMgr.h"

namespace {

std::string withSlash(std::string folder) {
  // An empty folder stays empty instead of turning into the root "/".
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// The names in a folder (file-system form), sorted; false when it cannot be listed.
bool listFolder(const std::string& fsFolder, std::vector<std::string>& names) {
  std::error_code ec;
  std::filesystem::directory_iterator it(fsFolder, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting gives the same install order for the same names.
  std::sort(names.begin(), names.end());
  return true;
}

bool isRealFolder(const std::string& fsPath) {
  // lstat does not follow links, so a link to a folder is no folder here, and removeTree unlinks
  // it instead of emptying its target.
  struct stat st {};
  return ::lstat(fsPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The read-only attribute of the system: here the owner's write permission.
void clearAttributes(const std::string& fsPath) {
  struct stat st {};
  // Links are left out because chmod would change their target.
  if (::lstat(fsPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
    ::chmod(fsPath.c_str(), st.st_mode | S_IWUSR);
}

// A copy for a move between file systems, then the source goes.
bool copyThenRemove(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!std::filesystem::copy_file(from, to, ec) || ec) {
    // Clears a partial copy. The target must not exist beforehand, which moveFile checks, or it
    // would be deleted here.
    std::filesystem::remove(to, ec);
    return false;
  }
  return ::unlink(from.c_str()) == 0;
}

bool moveFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  struct stat st {};
  // Only a move across file systems (EXDEV) falls back to copying. errno is tested first, before
  // lstat can change it.
  return errno == EXDEV && ::lstat(to.c_str(), &st) != 0 && copyThenRemove(from, to);
}

bool isPackedFolder(const std::string& name) {
  return ::strcasecmp(name.c_str(), "OgreRes") == 0 || ::strcasecmp(name.c_str(), "UIRes") == 0;
}

// installFolder on file-system paths (ending in "/"); the package path and file are
// narrow, as the package library takes them.
bool installTree(IBundleIndex* index, const std::string& from, const std::string& to, bool pack,
                 const std::string& packagePath, const std::string& packageFile) {
  std::error_code ec;
  std::filesystem::create_directories(to, ec);
  std::vector<std::string> names;
  if (!listFolder(from, names)) {
    Boot::log("install: cannot read the folder " + Boot::narrowName(from));
    return false;
  }
  for (const std::string& fsName : names) {
    const std::string name = Boot::narrowName(fsName);
    const std::string src = from + fsName, dst = to + fsName;
    if (isRealFolder(src)) {
      bool ok;
      if (isPackedFolder(fsName)) {
        // Starts a new package even inside another one, so the innermost folder wins: OgreRes
        // under "/c/" gives the member path "OgreRes" and the file "/c/OgreRes.pkg".
        ok = installTree(index, src + "/", dst + "/", true, name, Boot::narrowName(dst) + ".pkg");
      } else if (pack) {
        const std::string inner = packagePath + "/" + name;
        // The folder goes into this tree's package, not the one a file opened last.
        if (index && index->openPackage(packageFile)) index->addFolder(inner);
        ok = installTree(index, src + "/", dst + "/", true, inner, packageFile);
      } else {
        ok = installTree(index, src + "/", dst + "/", false, packagePath, packageFile);
      }
      if (!ok) return false;
      continue;
    }
    // The package is opened again for each file, since a nested packed folder may have opened
    // another in between.
    if (pack) {
      // The file stays where it is; its content goes into the package.
      if (!index || !index->openPackage(packageFile) || !index->addFile(Boot::narrowName(src), packagePath)) {
        Boot::log("install: cannot add " + Boot::narrowName(src) + " to " + packageFile);
        return false;
      }
      continue;
    }
    struct stat st {};
    // lstat also finds a dangling link, which is then replaced like a file.
    if (::lstat(dst.c_str(), &st) == 0) {
      clearAttributes(dst);
      if (::unlink(dst.c_str()) != 0) {
        // In use or a folder: moved aside, after an older copy of that name.
        const std::string bak = dst + ".bak";
        clearAttributes(bak);
        ::unlink(bak.c_str());
        ::rename(dst.c_str(), bak.c_str());
      }
    }
    if (!moveFile(src, dst)) {
      Boot::log("install: cannot move " + Boot::narrowName(src) + " to " + Boot::narrowName(dst) + ": " +
                std::strerror(errno));
      return false;
    }
  }
  return true;
}

bool removeTree(const std::string& dir) {
  if (!isRealFolder(dir)) return false;
  // Entries can only be removed from a writable folder, so this precedes the deletions.
  clearAttributes(dir);
  std::vector<std::string> names;
  if (!listFolder(dir, names)) return false;
  for (const std::string& fsName : names) {
    const std::string path = dir + "/" + fsName;
    if (isRealFolder(path)) {
      if (!removeTree(path)) return false;
      continue;
    }
    clearAttributes(path);
    if (::unlink(path.c_str()) != 0) return false;
  }
  return ::rmdir(dir.c_str()) == 0;
}

}  // namespace

bool CMainMgr::installFolder(const std::string& source, const std::string& target, bool pack,
                             const std::string& packagePath, const std::string& packageFile) {
  return installTree(m_bundleIndex, withSlash(Boot::fsPath(source)), withSlash(Boot::fsPath(target)), pack, packagePath,
                     packageFile);
}

bool CMainMgr::removeFolder(const std::string& folder) {
  // Trailing separators are stripped because lstat on "link/" would follow the link; a lone "/" is
  // kept.
  std::string dir = Boot::fsPath(folder);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return removeTree(dir);
}

// The results are ignored, as removeFolder also returns false for a folder that does not exist.
void CMainMgr::removeUpdateFolders() {
  removeFolder(m_clientRoot + "Update/");
  removeFolder(m_programFolder + "Update/");
}
