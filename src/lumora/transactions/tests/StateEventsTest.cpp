/*
 * Checks what becomes of a state event raised by a transaction, depending on where the state
 * machine stands at that moment. Each test adds transactions to the manager, feeds in a player
 * answer where one is needed and compares the ordered call log with the expected one. Setting
 * TxProbe::move makes the probe state ask for TxAfter inside its handler, so the place of
 * state.after in the log shows when the transition ran.
 */
#include "TxFixture.h"
#include "lumora/transactions/PlayerTransactions.h"

namespace txtest {
namespace {

// Leaves a machine at its root: no current state.
class NoStart : public StateMachine::_StaticInitializer {
 public:
  StateMachine::Key adapt(StateMachine::Key) override { return nullptr; }
  void execute(StateMachine::_StateInstance&) override {}
};

class StateEvents : public TxTest {};

TEST_F(StateEvents, OfferedOutsideAnyEventTheTransitionRunsAsTheTransactionsCallEnds) {
  TxProbe::move = true;
  mgr->addHandle(new CTransUpdateVjWndBtnState(&net, 7));
  answerPlayer(7);
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "state.updateVj(7)", "state.after"}));
  EXPECT_TRUE(machine.isCurrent<TxAfter>());
}

TEST_F(StateEvents, OfferedInsideAnEventTheTransitionWaitsForThatEvent) {
  TxProbe::move = true;
  mgr->addHandle(new CTransUpdateVjWndBtnState(&net, 7));
  const Net::_tNetPlayerInfo record = playerRecord(7);
  CTransactionEvent answer(Tx::kPlayerInfo);
  Tx::writePlayerAnswer(answer, &record, 0, 7);
  // The probe's eventFrameEnded hands this event to the manager, so the answer is handled while
  // another state event is still running.
  TxProbe::offer = &answer;
  machine->eventFrameEnded();
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "state.updateVj(7)", "inner returned in TxProbe", "state.after"}));
  EXPECT_TRUE(machine.isCurrent<TxAfter>());
}

TEST_F(StateEvents, ARequestDuringConstructionRunsAtOnce) {
  TxProbe::move = true;
  // With id 0 the event is expected at once, with no query and no answer.
  mgr->addHandle(new CTransUpdateVjWndBtnState(&net, 0));
  EXPECT_EQ(take(), (Calls{"state.updateVj(0)", "state.after"}));
}

TEST_F(StateEvents, WithoutACurrentStateTheEventIsDroppedAndTheTransactionEnds) {
  NoStart noStart;
  ClientMachine::Machine idle(StateMachine::Alias(CStateGameNew::key(), &noStart));
  ClientMachine::set(&idle);
  mgr->addHandle(new CTransUpdateVjWndBtnState(&net, 7));
  mgr->addHandle(new CTransShowPlayerCard(7, &gui, &players));
  answerPlayer(7, "阿明");
  // A single query is expected although both transactions are for player 7.
  EXPECT_EQ(take(), (Calls{"queryPlayerInfo(7)", "ToolTip.setPlayerInfo(player 7 阿明)"}));
  EXPECT_FALSE(open());
  EXPECT_EQ(idle.current(), &idle.rootInstance());
  // idle is destroyed at the end of this scope, so the global pointer has to leave it first.
  ClientMachine::set(&machine);
}

TEST_F(StateEvents, WithoutAMachineTheEventIsDropped) {
  ClientMachine::set(nullptr);
  mgr->addHandle(new CTransUpdateVjWndBtnState(&net, 0));
  EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace txtest
