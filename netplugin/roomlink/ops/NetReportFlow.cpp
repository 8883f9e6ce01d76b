// The machine description after a lobby login, the network report of the singer
// or the VJ holder, the network quality shown to the client and the audio/video
// server address of the room.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "basekit/CBase64.h"
#include "net/INetListener.h"
#include "roomlink/data/MachineInfo.h"
#include "roomlink/data/MngData.h"
#include "roomlink/frame/Listener.h"
#include "roomlink/frame/Log.h"
#include "roomlink/frame/Params.h"
#include "roomlink/ops/LogicNet.h"
#include "roomlink/ops/ReplyRecord.h"
#include "roomlink/ops/Response.h"
#include "roomlink/room/OnMic.h"
#include "roomlink/steps/StepKit.h"
#include "roomlink/steps/ThingList.h"
#include "wire/RequestBase.h"

namespace ac {

namespace {

using kit::Block;
using kit::step;

// Bounds the report texts and, as the cap in RecvSendPcData, the figures line that comes from the
// room server.
constexpr size_t kTextBytes = 1024;
constexpr size_t kSystemBytes = 32 * 1024;

// The loss level of a percentage: 3 up to 10, 2 up to 20, 1 above.
int lossLevel(int loss) { return loss <= 10 ? 3 : loss <= 20 ? 2 : 1; }

// The figures line "U%d D%d A%d N%d C%d c%d R%d r%d ": each letter's number up to
// the next blank; a letter without a blank after it gives 0.
struct Figures {
  // These six are narrowed to a signed byte when parsed, so they hold -128 to 127; the delay in
  // milliseconds and the memory in Mb need the wider type.
  int8_t up = 0, down = 0, total = 0, cpu = 0, own = 0, memoryUse = 0;
  int32_t delay = 0, memory = 0;
};

// The scan visits every character and acts only on the eight letters, so digits and blanks pass by
// without being skipped explicitly. Case matters, as C and c or R and r are different figures, and
// a repeated letter keeps its last value. "U5 D12 N40 " gives up 5, down 12 and delay 40, with the
// others left at 0.
Figures parseFigures(const char* text) {
  Figures f;
  if (!text) return f;
  for (const char* p = text; *p; ++p) {
    if (!std::strchr("UDANCcRr", *p)) continue;
    const char* blank = std::strchr(p + 1, ' ');
    const std::string digits = blank ? std::string(p + 1, blank) : std::string();
    const int32_t value = blank ? std::atoi(digits.c_str()) : 0;
    switch (*p) {
      case 'U': f.up = static_cast<int8_t>(value); break;
      case 'D': f.down = static_cast<int8_t>(value); break;
      case 'A': f.total = static_cast<int8_t>(value); break;
      case 'N': f.delay = value; break;
      case 'C': f.cpu = static_cast<int8_t>(value); break;
      case 'c': f.own = static_cast<int8_t>(value); break;
      case 'R': f.memory = value; break;
      case 'r': f.memoryUse = static_cast<int8_t>(value); break;
      default: break;
    }
  }
  return f;
}

}  // namespace

// 70: {up, down, total loss bytes, delay int16}.
void CLogicNet::sendPcData(int a, int b, int c, int d) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) {
    logError("no memory for a thing");
    return;
  }
  // Three bytes and one int16 make 5; sendNetReport must read them in this order, and takes the
  // bytes back as signed values.
  Block block(5);
  block.byte(static_cast<uint8_t>(a));
  block.byte(static_cast<uint8_t>(b));
  block.byte(static_cast<uint8_t>(c));
  block.int16(static_cast<int16_t>(d));
  thing->pushRunStep(&block.params, step(&CMngRequest::sendNetReport));
  CThingsAdd::submit(thing);
}

void CMngRequest::sendSystemInfo(CStepParams*) {
  CMachineInfo& machine = getMachineInfo();
  // A signature of 0 ends the step without sending anything and without changing the result.
  if (machine.cpuSignature == 0) return;
  std::string text(kSystemBytes, '\0');
  const int n =
      std::snprintf(&text[0], text.size(), "%d$ %08X$ %s$ %s$ %s$ %s$ %s", static_cast<int>(ctx().data.ownIdx()),
                    machine.cpuSignature, machine.cpuBrand.c_str(), machine.macAddress, machine.diskSerial,
                    machine.displayDevices.c_str(), machine.mediaDevices.c_str());
  // snprintf returns the length it would have needed, so a cut text must be limited to what the
  // buffer holds, at most 32767 characters. A formatting error gives length 0.
  const int length = n < 0 ? 0 : std::min(n, static_cast<int>(text.size()) - 1);
  if (ctx().request.SendSysteInfo(&text[0], length) != 0) setResult(-1);
}

void CMngRequest::sendNetReport(CStepParams* in) {
  if (!in) return;
  const int8_t up = static_cast<int8_t>(in->readByte());
  const int8_t down = static_cast<int8_t>(in->readByte());
  const int8_t total = static_cast<int8_t>(in->readByte());
  const int16_t delay = in->readInt16();
  CMngData& data = ctx().data;
  CMachineInfo& machine = getMachineInfo();
  const int32_t own = static_cast<int32_t>(data.ownIdx());
  COnMic& mic = ctx().onMic;
  // Ruling out 0 first keeps an unset own idx from matching a singer or VJ idx of 0. Players who
  // hold neither place send nothing, but still get the quality report at the end.
  const bool goesOut = own != 0 && (own == mic.singerIdx() || own == mic.vjIdx());
  if (goesOut) {
    char roomAddress[20] = {}, avAddress[20] = {};
    data.getRoomServerAddress(roomAddress, avAddress);
    std::string hardware;
    // A changed hardware text is taken from the store for one report; clearing the flag sends
    // later reports back to collect.
    if (data.hardwareChanged()) {
      data.setHardwareChanged(false);
      hardware = data.machineText();
    } else {
      hardware = machine.collect(true);
    }
    char xml[kTextBytes];
    std::snprintf(xml, sizeof xml,
                  "<?xml version=\"1.0\" encoding=\"GB2312\"?><info><uidx>%d</uidx><lossd>%d</lossd><nets>%d</nets>"
                  "<platid>20101228</platid><platname>Vivra</platname><rip>%s</rip><tip>%s</tip><rid>%d</rid>"
                  "<hardw>%s</hardw></info>",
                  own, up, delay, roomAddress, avAddress, data.targetRoom(), hardware.c_str());
    const std::string encoded = Co::CBase64::encode(xml);
    char body[kTextBytes];
    const int n = std::snprintf(body, sizeof body, "szData=%s", encoded.c_str());
    const std::string& address = data.reportAddress();
    // A missing address skips only the web report; the figures line below is still sent to the
    // room.
    if (address.empty()) {
      logInfo("no network report address, the web report is skipped");
    } else if (ctx().request.GetWebPage(const_cast<char*>(address.c_str()), body,
                                        std::min(n, static_cast<int>(sizeof body) - 1)) != 0) {
      logError("network report not sent");
    }
  }
  char line[kTextBytes];
  // The blank after the last figure is needed: parseFigures reads a number only up to a blank and
  // would give 0 for r without it. The line is built even when nothing is sent, because the
  // client's report is made from it.
  const int n = std::snprintf(line, sizeof line, "U%d D%d A%d N%d C%d c%d R%d r%d ", up, down, total, delay,
                              machine.cpuLoad, machine.processLoad, static_cast<int>(machine.totalMemory),
                              static_cast<uint8_t>(machine.memoryLoad & 0xff));
  const int length = std::min(n, static_cast<int>(sizeof line) - 1);
  if (goesOut && ctx().request.SendPcData(line, length) != 0) logError("network figures not sent");
  // The sizes match what follows: the direction byte, the idx and the counted text. Direction 0
  // selects the download view in reportNetQuality.
  Block quality(1 + 4 + CParamManage::textSize(line));
  quality.byte(0);
  quality.int32(own);
  quality.text(line);
  // The step replaces itself with the report, so the client is told whether or not the sends above
  // succeeded.
  popStep();
  pushRunStep(step(&CMngNetListener::reportNetQuality), &quality.params);
}

void CMngNetListener::reportNetQuality(CStepParams* in) {
  if (!in) return;
  // sendNetReport supplies 0 for the download side and RecvSendPcData 1 for the upload side; any
  // other value reports nothing.
  const uint8_t direction = in->readByte();
  const int32_t value = in->readInt32();
  const Figures f = parseFigures(in->readText());
  char text[kTextBytes];
  Net::INetListener* l = netListener();
  if (direction == 0) {
    std::snprintf(text, sizeof text,
                  "下行丢包率:%d%% 总丢包率:%d%% 网络速度:%d毫秒数\r\nCPU使用量:%d%% CPU游戏占用量:%d%% "
                  "内存大小:%dMb 内存游戏使用:%d%%",
                  f.down, f.total, f.delay, f.cpu, f.own, f.memory, f.memoryUse);
    // The upload level is passed as 0, which lossLevel never returns, so it stands apart from a
    // measured level. A download loss of 12 gives level 2.
    if (l) l->onUpDataPcInfo(value, 0, lossLevel(f.down), text);
  } else if (direction == 1) {
    std::snprintf(text, sizeof text,
                  "上行丢包率:%d%% 网络速度:%d毫秒数\r\nCPU使用量:%d%% CPU游戏占用量:%d%% 内存大小:%dMb "
                  "内存游戏使用:%d%%",
                  f.up, f.delay, f.cpu, f.own, f.memory, f.memoryUse);
    if (l) l->onUpDataPcInfo(value, lossLevel(f.up), 0, text);
  }
}

void CMngNetListener::reportAvAddress(CStepParams* in) {
  if (!in) return;
  const std::string first = in->readText();
  // The port travels as a signed 16-bit value and the cast restores it: 40000 is read as -25536
  // and becomes 40000 again.
  const uint16_t firstPort = static_cast<uint16_t>(in->readInt16());
  const std::string second = in->readText();
  const uint16_t secondPort = static_cast<uint16_t>(in->readInt16());
  // One port of 0 rejects the whole pair, and the address stored earlier stays as it was.
  if (firstPort == 0 || secondPort == 0) return;
  CMngData& data = ctx().data;
  // The pair is stored before the listener is looked up, so the room has its address even when no
  // client is listening.
  data.setAvServerAddress(first.c_str(), firstPort, second.c_str(), secondPort);
  Net::INetListener* l = netListener();
  if (!l) return;
  // Types 0 and 1 get the first address, 2 the second; for any other type the pair is stored but
  // not reported.
  const int8_t line = data.networkType();
  if (line == 0 || line == 1)
    l->onUpdateAVIpAndPort(first, static_cast<short>(firstPort));
  else if (line == 2)
    l->onUpdateAVIpAndPort(second, static_cast<short>(secondPort));
}

// ---- reply receiver

namespace {

// The record's bytes become the step's parameters unchanged, so fn has to read them in the order
// they were put. Without memory for a thing the notice is dropped.
void submitReport(StepFn fn, const CReplyRecord& record) {
  CThingsAdd* thing = CThingsAdd::create();
  if (!thing) return;
  CParamManage params(record.size());
  params.setOwned(true);
  params.write(record.data(), 1, record.size());
  thing->pushRunStep(&params, fn);
  CThingsAdd::submit(thing);
}

}  // namespace

// 188
void CResponse::RecvAvIpPort(const char* telecomIp, int telecomPort, const char* netcomIp, int netcomPort) {
  CReplyRecord record;
  // At most 20 characters are examined, and the stored text with its zero takes at most 20 bytes.
  // A 15-character address is stored as 16 bytes; one of 20 or more keeps its first 19 characters.
  record.putText(telecomIp, telecomIp ? static_cast<int32_t>(strnlen(telecomIp, 20)) : 0, 20);
  record.putInt16(static_cast<int16_t>(telecomPort));
  record.putText(netcomIp, netcomIp ? static_cast<int32_t>(strnlen(netcomIp, 20)) : 0, 20);
  record.putInt16(static_cast<int16_t>(netcomPort));
  submitReport(step(&CMngNetListener::reportAvAddress), record);
}

// 190: the room server's figures of the own upload.
void CResponse::RecvSendPcData(int value, const char* data, int len) {
  CReplyRecord record;
  // Direction 1 makes reportNetQuality show the upload view.
  record.putByte(1);
  record.putInt32(value);
  record.putText(data, data ? len : 0, static_cast<int32_t>(kTextBytes));
  submitReport(step(&CMngNetListener::reportNetQuality), record);
}

}  // namespace ac
