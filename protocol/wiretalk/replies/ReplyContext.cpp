/*
 * Anchors the interface's virtual destructor in this one translation unit.
 */
#include "wiretalk/replies/ReplyContext.h"

namespace ac {

ReplyContext::~ReplyContext() = default;

}  // namespace ac
