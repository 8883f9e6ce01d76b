#pragma once
// Loudspeakers: sends the loudspeaker input as a big (all areas) or small (one lobby)
// loudspeaker, shows incoming loudspeaker lines in the loudspeaker window and the lobby
// chat panel, and asks the game state to play the kind's sound when the user wants it.
// Main thread.
#include <memory>
#include <string>

class IGuiMgr;
class CChat;
class CIMOperater;
class CPlayerMgr;
class CSpeakerSet;
class CForbiddenWord;
namespace Ci {
class CUiMgr;
}
namespace Gui {
struct _tGuiChatInfo;
}
namespace Net {
class INet;
struct _tNetPlayerInfo;
}  // namespace Net

class CSpeaker {
 public:
  struct _tSound {
    std::string name;
    std::string file;
  };

  CSpeaker(IGuiMgr* gui, Net::INet* net, CPlayerMgr* players);
  virtual ~CSpeaker();
  CSpeaker(const CSpeaker&) = delete;
  CSpeaker& operator=(const CSpeaker&) = delete;

  // The two sounds of "gui_speaker.xml", then the reader's fonts from the same file and
  // the animation table. The UI manager and `userFile` are not used.
  virtual void loadConfig(Ci::CUiMgr* uiMgr, const std::string& dataDir, const std::string& speakerFile,
                          const std::string& aniFile, const std::string& userFile);

  // The loudspeaker input as chat type 4 (all areas) or 5 (the lobby); other types send
  // nothing. Returns 0.
  int sendSpeaker(int lobbyId, const Net::_tNetPlayerInfo& self, CChat* chat, const Gui::_tGuiChatInfo& send);

  // The chat object and the lobby id are not used; `settings` holds the sound switch.
  void showBigSpeaker(CChat* chat, CSpeakerSet* settings, int senderId, const std::string& sender,
                      const std::string& markup);
  void showSmallSpeaker(CChat* chat, CSpeakerSet* settings, int senderId, const std::string& sender, int lobbyId,
                        const std::string& markup);
  // A text of the operators, as the network hands it, from "系统喇叭".
  void showSystemSpeaker(CChat* chat, CSpeakerSet* settings, const std::string& text);
  // A clicked link of the loudspeaker window (ChatLinks.h); returns 0.
  int onLinkClicked(int ownId, const std::string& link);

  const _tSound& bigSound() const { return m_bigSound; }
  const _tSound& smallSound() const { return m_smallSound; }
  CIMOperater& reader() { return *m_reader; }
  // The word filter of the input; null is the frame's (CForbiddenWord::getInstance).
  void setWordFilter(const CForbiddenWord* words) { m_words = words; }

  static constexpr const char* kSystemSpeakerName = "系统喇叭";

 private:
  void _show(CSpeakerSet* settings, int senderId, const std::string& sender, const std::string& markup, int type,
             const _tSound& sound);

  IGuiMgr* m_gui;
  Net::INet* m_net;
  std::unique_ptr<CIMOperater> m_reader;
  CPlayerMgr* m_players;
  _tSound m_bigSound;
  _tSound m_smallSound;
  const CForbiddenWord* m_words = nullptr;
};
