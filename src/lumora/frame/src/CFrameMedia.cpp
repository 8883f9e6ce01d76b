/*
 * Works out where the program's folders and files are. _load derives the program and media folders
 * from the program path, chooses the user data folder, then reads the other entries from Media.dog
 * inside the media folder. Folders are stored as full normalised paths and files as bare names,
 * which file() joins on request. Entries are held as wide text and handed out as UTF-8.
 */
#include "lumora/frame/CFrameMedia.h"

#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>

#include "basekit/XmlText.h"
#include "lumora/frame/FrameHelpers.h"
#include "oskit/Text.h"

namespace {

struct EntryName {
  const char* element;
  const char* attribute;
};

// Indexed by Entry, so the rows must keep the order of that enum. The two null rows stand for the
// program and media folders, which are computed and not read. One element may serve two entries
// through different attributes, as FileCfgOgrePlugin does.
const EntryName kNames[CFrameMedia::EntryCount] = {
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"DirConfig", "Path"},
    {"DirUserLog", "Path"},
    {"DirUserConfig", "Path"},
    {"DirUserPhoto", "Path"},
    {"DirUserSong", "Path"},
    {"DirGoodsImage", "Path"},
    {"DirUIConfig", "Path"},
    {"DirRoomIcon", "Path"},
    {"FileCfgOgre", "Name"},
    {"FileCfgOgrePlugin", "ReleaseName"},
    {"FileCfgOgrePlugin", "DebugName"},
    {"FileCfgOgreResource", "Name"},
    {"FileCfgConfig", "Name"},
    {"FileCfgNetConfig", "Name"},
    {"FileCfgLauncherConfig", "Name"},
    {"FileCfgLog", "Name"},
    {"FileCfgForbiddenWord", "Name"},
    {"FileCfgForbiddenWord2", "Name"},
    {"FileCfgSongStorage", "Name"},
    {"FileCfgPermissionAction", "Name"},
    {"FileCfgUILoader", "Name"},
    {"FileStorageDb", "Name"},
    {"FileLogOgre", "Name"},
    {"FileLogCegui", "Name"},
    {"FileUserCfgSong", "Name"},
    {"FileUserCfgSongEx", "Name"},
    {"FileUserCfgGood", "Name"},
    {"FileUserCfgSongStorageDb", "Name"},
    {"FileUserCfgConfig", "Name"},
    {"FileUserCfgSettingScene", "Name"},
    {"FileUserCfgSettingVideoAudio", "Name"},
    {"FileUpdateConfig", "Name"},
};

std::wstring normalised(const std::filesystem::path& p) {
  std::wstring text = p.lexically_normal().wstring();
  // "a/b/" and "a/b/." normalise to a trailing separator; folders are kept without it.
  while (text.size() > 1 && text.back() == L'/') text.pop_back();
  return text;
}

// Relies on the user folders being consecutive in the enum; DirRoomIcon lies outside that run and
// is tested by itself.
bool isUserFolder(int entry) {
  return (entry >= CFrameMedia::DirUserLog && entry <= CFrameMedia::DirUserSong) || entry == CFrameMedia::DirRoomIcon;
}

}  // namespace

CFrameMedia::CFrameMedia() { _load(Frame::programFolder()); }

CFrameMedia::CFrameMedia(const std::string& programFolder) { _load(programFolder); }

const char* CFrameMedia::elementName(Entry entry) { return kNames[entry].element; }
const char* CFrameMedia::attributeName(Entry entry) { return kNames[entry].attribute; }

std::string CFrameMedia::path(Entry entry) const { return Os::wideToUtf8(m_entries[entry]); }

std::string CFrameMedia::userData() const { return Os::wideToUtf8(m_userData); }

std::string CFrameMedia::file(Entry folder, Entry name) const { return Frame::joinPath(path(folder), path(name)); }

bool CFrameMedia::_load(const std::string& programFolder) {
  const std::filesystem::path program(Os::utf8ToWide(programFolder));
  m_entries[DirProgram] = normalised(program);
  // From "/opt/app/bin/x64" this gives "/opt/app/media/Sonara".
  m_entries[DirMedia] = normalised(program / L"../../media/Sonara");
  const std::filesystem::path ownUserData = normalised(std::filesystem::path(m_entries[DirMedia]) / kUserDataFolder);
  const char* named = std::getenv(kUserDataVariable);
  std::error_code error;
  const std::filesystem::path absolute =
      named && *named ? std::filesystem::absolute(Os::utf8ToWide(named), error) : std::filesystem::path();
  // The path is empty when the variable is unset or empty, or when it cannot be made absolute; the
  // folder inside the media folder is then used.
  m_userData = absolute.empty() ? ownUserData.wstring() : normalised(absolute);

  std::string content;
  // From here on a failure leaves the program, media and user data folders set, but no entry taken
  // from the file.
  if (!Frame::readHexFile(Frame::joinPath(path(DirMedia), "Media.dog"), content)) return false;
  TiXmlDocument doc;
  if (!Co::parseXmlText(content, doc, TIXML_ENCODING_UTF8)) return false;
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::string(root->Value()) != "Media") return false;

  const std::filesystem::path media(m_entries[DirMedia]);
  for (int i = DirConfig; i < EntryCount; ++i) {
    // Entries up to DirRoomIcon are folders and the later ones files, so a new entry must be added
    // on the right side of it.
    const bool isDir = i <= DirRoomIcon;
    const TiXmlElement* group = root->FirstChildElement(isDir ? "Dir" : "File");
    const TiXmlElement* element = group ? group->FirstChildElement(kNames[i].element) : nullptr;
    const char* value = element ? element->Attribute(kNames[i].attribute) : nullptr;
    if (!value) continue;
    std::wstring wide = Os::utf8ToWide(value);
    if (isDir) {
      // On POSIX systems a backslash is an ordinary character in a path, so "a\b" would otherwise
      // count as one name.
      for (wchar_t& c : wide)
        if (c == L'\\') c = L'/';
      m_entries[i] = normalised(media / wide);
      // A user folder written below the media folder's own user data moves to the chosen one with
      // its remaining path: "<own>/log" gives "log" and becomes "<chosen>/log". A folder elsewhere
      // yields a path that starts with ".." and stays where it is.
      const std::filesystem::path inside = std::filesystem::path(m_entries[i]).lexically_relative(ownUserData);
      const bool below = !inside.empty() && *inside.begin() != L"..";
      if (isUserFolder(i) && below) m_entries[i] = normalised(std::filesystem::path(m_userData) / inside);
    } else {
      m_entries[i] = wide;
    }
  }
  m_loaded = true;
  return true;
}
