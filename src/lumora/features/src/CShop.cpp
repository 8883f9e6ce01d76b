#include "lumora/features/CShop.h"

#include "gui/GuiRecords.h"
#include "lumora/frame/ChannelLog.h"

void CShop::postSendMail(const Gui::_tEmailSend& mail) {
  // The web-service client is not part of the client yet: the mail is only logged.
  Frame::gameLog().error("CShop::postSendMail : no web service for the mail to " + std::to_string(mail.receiverId));
}
