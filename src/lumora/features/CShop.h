#pragma once
// The shop manager's side that the transactions use: the item row and the mail request.
// The stores, catalogues and web requests come with the shop itself.
#include <string>

#include "lumora/stores/DbItem.h"

namespace Gui {
struct _tEmailSend;
}

class CShop {
 public:
  CShop() = default;
  virtual ~CShop() = default;

  // Queues the web request that sends a mail (receiver, title, content).
  virtual void postSendMail(const Gui::_tEmailSend& mail);
};
