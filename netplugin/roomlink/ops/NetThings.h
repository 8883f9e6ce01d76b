#pragma once
// Processing steps for network results; every wait step names one of these.
#include "roomlink/frame/ThingBase.h"

namespace ac {

class CStepParams;

class CNetThings : public CThingBase {
 public:
  // The input of the running step: the result view while resumed, else the step view.
  virtual CStepParams* resultData() = 0;

  // Link events {state int32, reason byte} of the five link wait ids; the
  // login flows give them their work.
  void authLinkEvent(CStepParams*);
  void channelListLinkEvent(CStepParams*);
  void lobbyLinkEvent(CStepParams*) {}
  // {int32 (ignored), reason byte}: the lobby closed (163 to 166).
  void lobbyClosedEvent(CStepParams*);
  void roomLinkEvent(CStepParams*) {}

  // The answer to the "HTTP"/"ADDRESS" page {page text}: traced every time;
  // only the first page after the start sets the detected network type from
  // its "name=" (2, or 1 when the next character is '1').
  void addressPageResult(CStepParams*);

  // {R, token length int32}: the token to the client as hexadecimal text.
  void idAuthResult(CStepParams*);
  // {R, count, lobby records}
  void channelListResult(CStepParams*);
  // {R, count, (lobby id, online count) pairs}
  void onlineNumResult(CStepParams*);
  // The next page counts as the first again (the plug-in starts).
  static void resetAddressPage();
};

}  // namespace ac
