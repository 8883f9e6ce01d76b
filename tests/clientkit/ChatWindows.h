#pragma once
// Recording chat and loudspeaker windows whose inputs hold a typed text: the visible text
// and the markup are settable answers, the written-back text replaces both (the markup as
// the input field writes one run), and the chat input's colour follows its font.
#include <string>

#include "clientkit/Doubles.h"

namespace kit {

// The input field's markup of a typed text: the font element and one escaped run.
inline std::string inputMarkup(const std::string& colour, const std::string& text) {
  std::string run;
  for (char c : text) {
    switch (c) {
      case ' ': run += "&#32;"; break;
      case '"': run += "&quot;"; break;
      case '\'': run += "&apos;"; break;
      case '<': run += "&lt;"; break;
      case '>': run += "&gt;"; break;
      default: run += c;
    }
  }
  return "<font fontid=\"1\" colour=\"" + colour + "\"></font><txt type=\"txt\">" + run + "</txt>";
}

class RecChatInput : public RecIGuiChat {
 public:
  using RecIGuiChat::RecIGuiChat;
  // Types the text into the input.
  void type(const std::string& text) {
    answer("getEditPlainText", text);
    answer("getEditText", inputMarkup(m_colour, text));
  }
  void setEditText(const std::string& text) override {
    RecIGuiChat::setEditText(text);
    type(text);
  }
  void setFont(const Gui::_tChatFont& font) override {
    RecIGuiChat::setFont(font);
    m_colour = font.colour;
  }
  void setFontColour(const std::string& colour) override {
    RecIGuiChat::setFontColour(colour);
    m_colour = colour;
  }
  const std::string& getFontColour() override {
    RecIGuiChat::getFontColour();
    return m_colour;
  }
  const std::string& colour() const { return m_colour; }

 private:
  std::string m_colour = "FFFFFFFF";
};

class RecSpeakerInput : public RecIGuiSpeakerSend {
 public:
  using RecIGuiSpeakerSend::RecIGuiSpeakerSend;
  void type(const std::string& text) {
    answer("getEditPlainText", text);
    answer("getEditText", inputMarkup("FFFFFFFF", text));
  }
  void setEditText(const std::string& text) override {
    RecIGuiSpeakerSend::setEditText(text);
    type(text);
  }
};

// The window manager over the two inputs; the other windows are the recording ones.
class ChatGui : public RecIGuiMgr {
 public:
  explicit ChatGui(CallLog* log) : RecIGuiMgr(log), chat(log, "Chat"), speakerSend(log, "SpeakerSend") {}
  IGuiChat* getChat() override {
    rec<void>("getChat");
    return &chat;
  }
  IGuiSpeakerSend* getSpeakerSend() override {
    rec<void>("getSpeakerSend");
    return &speakerSend;
  }
  RecChatInput chat;
  RecSpeakerInput speakerSend;
};

}  // namespace kit
