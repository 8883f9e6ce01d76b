#pragma once
// The chat markup reader: checks a record's markup and turns its elements into rows of
// the chat views (channels 0 private, 1 club, 2 public), the loudspeaker window
// (channel 3) and the lobby chat panel; the chat and loudspeaker line layouts with the
// player links and the sender's VIP image.
#include <map>
#include <string>

class IGuiMgr;
class CPlayerMgr;
class TiXmlElement;
namespace Gui {
struct _tGuiChatInfo;
}
namespace Net {
class INet;
}

class CIMOperater {
 public:
  struct _tLinkFont {
    std::string name;
    std::string normalColour;
    std::string hoverColour;
    std::string clickColour;
  };

  static constexpr int kChannelSpeaker = 3;
  static constexpr int kSystemSpeakerId = 10000;
  static constexpr const char* kTextFontName = "simhei_chat";
  // What a client can send in one line: GBK bytes of text (the chat input's and the
  // loudspeaker input's limits) and images. A received line is cut to them.
  static constexpr size_t kChatTextLimit = 150;
  static constexpr size_t kSpeakerTextLimit = 100;
  static constexpr int kImageLimit = 3;

  CIMOperater(IGuiMgr* gui, Net::INet* net, CPlayerMgr* players);
  virtual ~CIMOperater() = default;

  // The text, user-link and content-link fonts from "chat"/"SysFont" of the chat
  // configuration (UTF-8, kept as GBK) and the animation table of "chat_ani.cfg".
  void loadLinkFonts(const std::string& configPath, const std::string& aniPath, const std::string& dataDir);

  // True when the record's markup may be shown; otherwise the error rows are shown.
  bool _checkChatVersion(const Gui::_tGuiChatInfo& chatInfo);
  bool isAutoReply(const Gui::_tGuiChatInfo& chatInfo);
  // The markup's elements into the open row of the channel's target.
  void appendMarkup(const std::string& markup, int channel);
  void appendLobbyMarkup(const std::string& markup);
  // One row holding the markup.
  void showChatMarkup(const std::string& markup, int channel);
  void showLobbyMarkup(const std::string& markup);

  // One chat or loudspeaker record by its chat type.
  void showChatInfo(const Gui::_tGuiChatInfo& chatInfo);
  // "nick(id)" and "user:(id)nick".
  static void makeUserLink(int id, const std::string& nickname, std::string& visible, std::string& target);
  // False when the link holds no "(" with a ")" after it around a decimal id.
  static bool parseUserLink(const std::string& link, std::string& nickname, int& id);
  const std::string& getUserLinkPrefix() const { return m_userLinkPrefix; }
  const std::string& getContentLinkPrefix() const { return m_contentLinkPrefix; }
  // One row: the first player's link, the text, the second player's link, the markup.
  void showUserToUserLine(int firstId, const std::string& firstNick, const std::string& text, int secondId,
                          const std::string& secondNick, const std::string& markup, int channel);
  // One row: the player's link, the text, the markup.
  void showUserLine(int id, const std::string& nickname, const std::string& text, const std::string& markup,
                    int channel);
  // The last system loudspeaker line again, into the lobby panel and/or the loudspeaker window.
  void redrawSystemSpeaker(bool intoLobby, bool intoSpeaker);

  const std::string& dataDir() const { return m_dataDir; }
  const std::string& textFontName() const { return m_textFontName; }
  const std::string& textFontColour() const { return m_textFontColour; }
  const _tLinkFont& userLinkFont() const { return m_userLinkFont; }
  const _tLinkFont& contentLinkFont() const { return m_contentLinkFont; }
  const std::map<std::string, std::string>& aniTable() const { return m_aniTable; }
  // The one last system loudspeaker line of the program.
  static Gui::_tGuiChatInfo& lastSystemSpeaker();

 private:
  // A row target: channels 0 to 2 the chat views, 3 the loudspeaker window, kLobby the
  // lobby panel; others are ignored.
  static constexpr int kLobby = -1;
  void _beginRow(int target);
  void _endRow(int target);
  void _text(int target, const std::string& text, const std::string& font, const std::string& colour);
  void _image(int target, const std::string& imageset, const std::string& image);
  void _imageAni(int target, const std::string& imageset, const std::string& image, const std::string& line);
  void _link(int target, const _tLinkFont& font, const std::string& visible, const std::string& link);

  // What is left of a received line's limits; null for lines the client writes itself.
  struct _tBudget {
    size_t text;
    int images;
  };
  static _tBudget _sendable(int target);
  // The head of the text the budget still allows (on a character boundary), taken from it.
  static std::string _take(const std::string& text, _tBudget* budget);
  void _appendMarkup(const std::string& markup, int target, _tBudget* budget);
  void _appendElement(const TiXmlElement& element, int target, std::string& defaultColour, _tBudget* budget);
  void _showParseFailure(const std::string& markup, bool intoLobby);
  void _showErrorRows(const std::string& text);
  // "我" in the text font for the own player, else the player's link.
  void _playerPart(int target, int id, const std::string& nickname);
  void _userLink(int target, int id, const std::string& nickname);
  void _speakerRow(int target, const Gui::_tGuiChatInfo& chatInfo);

  IGuiMgr* m_gui;
  CPlayerMgr* m_players;
  std::string m_dataDir;
  std::string m_textFontName;
  std::string m_textFontColour;
  _tLinkFont m_userLinkFont;
  _tLinkFont m_contentLinkFont;
  std::string m_userLinkPrefix = "user:";
  std::string m_contentLinkPrefix = "link:";
  std::map<std::string, std::string> m_aniTable;
};
