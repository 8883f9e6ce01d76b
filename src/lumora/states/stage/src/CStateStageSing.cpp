#include "lumora/states/stage/CStateStage.h"

void CStateStageSing::init(const Net::_tNetSingerMicInfo& mic) { mMicInfo = mic; }

void CStateStageSing::exit() {}
