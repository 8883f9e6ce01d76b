#pragma once
// The table of data folders and file names, read from "Media.dog" in the media root.
// LUMORA_USER_DATA names another user data folder (a second client on the machine): the
// user folders of the table below the media root's "userdata" move into it.
#include <string>

class CFrameMedia {
 public:
  enum Entry {
    DirProgram,
    DirMedia,
    DirConfig,
    DirUserLog,
    DirUserConfig,
    DirUserPhoto,
    DirUserSong,
    DirGoodsImage,
    DirUIConfig,
    DirRoomIcon,
    FileCfgOgre,
    FileCfgOgrePluginRelease,
    FileCfgOgrePluginDebug,
    FileCfgOgreResource,
    FileCfgConfig,
    FileCfgNetConfig,
    FileCfgLauncherConfig,
    FileCfgLog,
    FileCfgForbiddenWord,
    FileCfgForbiddenWord2,
    FileCfgSongStorage,
    FileCfgPermissionAction,
    FileCfgUILoader,
    FileStorageDb,
    FileLogOgre,
    FileLogCegui,
    FileUserCfgSong,
    FileUserCfgSongEx,
    FileUserCfgGood,
    FileUserCfgSongStorageDb,
    FileUserCfgConfig,
    FileUserCfgSettingScene,
    FileUserCfgSettingVideoAudio,
    FileUpdateConfig,
    EntryCount
  };

  // Loads the table for the frame's program folder.
  CFrameMedia();
  // Loads the table for the given program folder.
  explicit CFrameMedia(const std::string& programFolder);
  virtual ~CFrameMedia() = default;

  static constexpr const char* kUserDataFolder = "userdata";
  static constexpr const char* kUserDataVariable = "LUMORA_USER_DATA";

  const std::wstring& get(Entry entry) const { return m_entries[entry]; }
  // The entry as a UTF-8 path for the file system.
  std::string path(Entry entry) const;
  // A folder entry joined with a file-name entry, as a UTF-8 path.
  std::string file(Entry folder, Entry name) const;
  bool loaded() const { return m_loaded; }
  // The user data folder: the media root's "userdata" or the one LUMORA_USER_DATA names.
  std::string userData() const;

  // Element and attribute in "Media.dog" of an entry; null for the first two.
  static const char* elementName(Entry entry);
  static const char* attributeName(Entry entry);

 private:
  bool _load(const std::string& programFolder);

  std::wstring m_entries[EntryCount];
  std::wstring m_userData;
  bool m_loaded = false;
};
