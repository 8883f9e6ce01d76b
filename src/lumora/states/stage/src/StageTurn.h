#pragma once
// What the stage states share about one turn on the performance microphone: the order's
// song and stage, the result display, the singer's outfit and the animation blocks.
#include <string>
#include <vector>

#include "gui/GuiRecords.h"
#include "net/NetRecords.h"

class CResMgr;
class IGuiMgr;
class ISceneBase;
class CPlayerMgr;
class CSongStorage;

namespace Stage {

// The song id of a turn without a song.
const int kFreeMicSongId = 10000;
// Avatar kinds of the two models.
const int kKindYadang = 3;
const int kKindXiawa = 1;

// The stage the singer chose: the order's second value (the selection of the song choice).
inline int stageIdOf(const Net::_tNetMicOrderItem& order) { return order.songValue; }
inline bool isFreeMic(const Net::_tNetMicOrderItem& order) { return order.songIdx == kFreeMicSongId; }

// The log channel of the avatar checks, "scene".
void logSceneError(const std::string& text);

// The song's name in GBK; empty without the library or the song.
std::string songName(CSongStorage* songs, int songId);

// The singer video window without a name, hidden.
void hideSingerVideo(IGuiMgr* gui);

// The end of a turn on the stage window: the singer video's buttons off, then the score
// panel, or with `gift` the gift lines moved out of the gift statistics into `giftLines`
// and the gift result; last the singer's closing animation.
void showTurnResult(IGuiMgr* gui, ISceneBase* scene, CSongStorage* songs, const Net::_tNetSingerMicInfo& mic,
                    const Net::_tNetSingScore& score, int experience, int silver, bool gift,
                    std::vector<Gui::_GiftStatItemInfo>& giftLines);

// The model the scene loads for the singer: the singer's own when it is "yadang" or
// "xiawa", else by the sex flag with a log line. `kind` takes its avatar kind.
std::string avatarNameOf(const Net::_tNetPlayerInfo& singer, int& kind);

// Makes the outfit safe for the scene: an unknown part among exactly six, or fewer than
// six, gives the model's default parts (more than six go unchecked); an unknown
// decoration leaves only the body id.
void checkOutfit(CResMgr* resources, const CPlayerMgr* players, const std::string& avatar, int kind,
                 std::vector<int>& parts, std::vector<int>& decorations);

// The block of animation data the room receives: the 16-bit length (payload + 2, low byte
// first) and the payload; data above kAnimPlainLimit bytes goes packed. False, with a
// log line, for data that cannot be sent.
const int kAnimPlainLimit = 142;
const int kAnimPackedLimit = 1024;
bool makeAnimBlock(const char* data, int length, std::vector<unsigned char>& block);

}  // namespace Stage
