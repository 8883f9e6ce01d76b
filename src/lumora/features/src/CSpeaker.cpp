/*
 * Sends loudspeaker messages and shows the ones that arrive. Sending filters the text in the input
 * box, wraps it as chat markup and picks the network call by channel. Incoming big, small and
 * system messages all end in _show, which hands a chat line to the reader and raises a sound
 * event. loadConfig supplies the two sounds and the reader's link fonts, so it should run before
 * messages are shown.
 */
#include "lumora/features/CSpeaker.h"

#include <tinyxml.h>

#include "basekit/XmlText.h"
#include "gui/IGuiMgr.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/CSpeakerSet.h"
#include "lumora/features/ChatLinks.h"
#include "lumora/features/ChatMarkup.h"
#include "lumora/frame/CForbiddenWord.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/GameEventPort.h"
#include "net/INet.h"
#include "oskit/Text.h"

namespace {

enum SpeakerType { kSpeakerAll = 4, kSpeakerLobby = 5 };

// A missing parent, element or attribute gives an empty string, since building a std::string from
// a null pointer is not allowed.
CSpeaker::_tSound readSound(const TiXmlElement* allSound, const char* name) {
  const TiXmlElement* element = allSound ? allSound->FirstChildElement(name) : nullptr;
  const char* sound = element ? element->Attribute("name") : nullptr;
  const char* file = element ? element->Attribute("file") : nullptr;
  return {sound ? sound : "", file ? file : ""};
}

}  // namespace

CSpeaker::CSpeaker(IGuiMgr* gui, Net::INet* net, CPlayerMgr* players)
    : m_gui(gui), m_net(net), m_reader(std::make_unique<CIMOperater>(gui, net, players)), m_players(players) {}

// Defined here because the unique_ptr needs the complete CIMOperater type in order to delete it.
CSpeaker::~CSpeaker() = default;

void CSpeaker::loadConfig(Ci::CUiMgr* /*uiMgr*/, const std::string& dataDir, const std::string& speakerFile,
                          const std::string& aniFile, const std::string& /*userFile*/) {
  TiXmlDocument doc;
  // The path is converted from GBK to UTF-8 for this loader, while loadLinkFonts below gets it
  // unconverted. If loading fails, the sounds stay as they were and the link fonts are not loaded.
  if (!Co::loadXmlFile(Os::gbkToUtf8(speakerFile), doc)) {
    Frame::gameLog().error("the loudspeaker configuration does not load: " + speakerFile);
    return;
  }
  const TiXmlElement* chat = doc.FirstChildElement("chat");
  const TiXmlElement* allSound = chat ? chat->FirstChildElement("AllSound") : nullptr;
  m_smallSound = readSound(allSound, "SmallSpeakerSound");
  m_bigSound = readSound(allSound, "BigSpeakerSound");
  m_reader->loadLinkFonts(speakerFile, aniFile, dataDir);
}

int CSpeaker::sendSpeaker(int lobbyId, const Net::_tNetPlayerInfo& /*self*/, CChat* /*chat*/,
                          const Gui::_tGuiChatInfo& send) {
  IGuiSpeakerSend* input = m_gui ? m_gui->getSpeakerSend() : nullptr;
  if (!input) return 0;
  std::string plain = input->getEditPlainText();
  (m_words ? *m_words : CForbiddenWord::getInstance()).filter(plain);
  // The filtered text must go back into the box before getEditText reads it below, or the
  // unfiltered words would be sent.
  input->setEditText(plain);

  std::string markup;
  beginChatMsg(markup, 0);
  markup += input->getEditText();
  endChatMsg(markup);

  if (!m_net) return 0;
  // Any other channel sends nothing, and the caller cannot tell, because the result is 0 on every
  // path.
  if (send.channel == kSpeakerAll)
    m_net->speakerToAll(markup);
  else if (send.channel == kSpeakerLobby)
    m_net->speakerToLobby(lobbyId, markup);
  return 0;
}

void CSpeaker::showBigSpeaker(CChat* /*chat*/, CSpeakerSet* settings, int senderId, const std::string& sender,
                              const std::string& markup) {
  _show(settings, senderId, sender, markup, kSpeakerAll, m_bigSound);
}

void CSpeaker::showSmallSpeaker(CChat* /*chat*/, CSpeakerSet* settings, int senderId, const std::string& sender,
                                int /*lobbyId*/, const std::string& markup) {
  _show(settings, senderId, sender, markup, kSpeakerLobby, m_smallSound);
}

// The text is placed inside the message element as it is, so it must already be chat markup. The
// line then takes the big speaker's path, with its sound, under the system's id and name.
void CSpeaker::showSystemSpeaker(CChat* chat, CSpeakerSet* settings, const std::string& text) {
  std::string markup;
  beginChatMsg(markup, 0);
  markup += text;
  endChatMsg(markup);
  showBigSpeaker(chat, settings, CIMOperater::kSystemSpeakerId, kSystemSpeakerName, markup);
}

int CSpeaker::onLinkClicked(int ownId, const std::string& link) { return onChatLinkClicked(ownId, link); }

void CSpeaker::_show(CSpeakerSet* settings, int senderId, const std::string& sender, const std::string& markup,
                     int type, const _tSound& sound) {
  Gui::_tGuiChatInfo line;
  line.senderId = senderId;
  line.sender = sender;
  line.markup = markup;
  line.channel = type;
  m_reader->showChatInfo(line);
  // Without a settings object the sound counts as switched on.
  if (!settings || settings->isVoiceOn()) GameEvents::raise<GameEvents::eventPlaySound>(sound.name, sound.file, 0, 0);
}
