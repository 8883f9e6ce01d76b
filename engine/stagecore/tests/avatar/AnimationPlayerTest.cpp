// The three players driven row by row through the avatar facade.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "AvatarRig.h"

namespace avatar_test {
namespace {

using Ci::ANIM_STATE_NONE;
using Ci::ANIM_STATE_ONE;
using Ci::ANIM_STATE_TWODIFF;

// The step a row carries out. PLAY reads name, loop and arg, STOP reads none of them, and the
// others read arg alone.
enum Op { PLAY, UPDATE, STOP, SCALE, KIND };

// The expected weight, time position and enabled flag of one animation state after a row.
struct Anim {
  float weight, time;
  bool enabled;
};

// One step and what must hold right after it. The first four fields are the input; a and b are the
// expected states of animations "A" and "B", which last 2 s and 1 s in these tables.
struct Row {
  Op op;
  const char* name;  // PLAY
  bool loop;         // PLAY
  float arg;         // blend time, seconds, time scale or kind
  Anim a, b;
  short state;  // -1: not checked (switch player, or player replaced)
  // Expected getLeftRate() and getLeftTime(): the share of the animation still to play, and the
  // same in seconds.
  float rate, left;
};

// Rows run in order on one rig, so each starts from what the rows before it left behind; inserting
// or moving a row changes the expectations of those after it.
struct Scenario {
  const char* title;
  Ci::_eAnimTrans kind;
  std::vector<Row> rows;
};

// Weight 1 at time 0 and disabled is also what a state returns to when it is stopped or a blend
// has handed over, so OFF alone does not prove that a state was left alone.
const Anim OFF{1, 0, false};  // a state nobody touched

// The blend and fade-out players each have their own getFsmState(), so the type has to be found
// first. Any other player gives -1, the value that rows use for "not checked".
short fsmState(Ci::CAnimationBase* p) {
  if (auto* b = dynamic_cast<Ci::CAnimationBlend*>(p)) return b->getFsmState();
  if (auto* f = dynamic_cast<Ci::CAnimationFadeout*>(p)) return f->getFsmState();
  return -1;
}

void expectAnim(const char* label, Ogre::AnimationState* s, const Anim& e) {
  // A NaN would fail the tolerance check below as well, but this names the cause, which matters
  // for the rows with a blend time of 0.
  EXPECT_FALSE(std::isnan(s->getWeight())) << label;
  EXPECT_NEAR(s->getWeight(), e.weight, 1e-5) << label << " weight";
  EXPECT_NEAR(s->getTimePosition(), e.time, 1e-5) << label << " time";
  EXPECT_EQ(s->getEnabled(), e.enabled) << label << " enabled";
}

// Builds a fresh rig for the scenario, then carries out each row and compares both states, the
// player's state and the remaining time. The checks are EXPECTs, so a wrong row is reported and
// the later ones still run.
void run(const Scenario& sc) {
  Rig rig(sc.kind);
  for (size_t i = 0; i < sc.rows.size(); ++i) {
    const Row& r = sc.rows[i];
    // Rows are counted from 1 in the message, so "row 3" is the third line of the scenario's
    // table.
    SCOPED_TRACE(std::string(sc.title) + ", row " + std::to_string(i + 1));
    switch (r.op) {
      case PLAY: rig.state->play(r.name, r.loop, r.arg); break;
      case UPDATE: rig.system->updateAvatar(r.arg); break;
      case STOP: rig.state->stop(); break;
      case SCALE: rig.state->setTimeScale(r.arg); break;
      // The kind travels in the float field arg, hence the step through int before the enum cast.
      case KIND: rig.system->setAnimTrans(static_cast<Ci::_eAnimTrans>(int(r.arg))); break;
    }
    expectAnim("A", rig.anim("A"), r.a);
    expectAnim("B", rig.anim("B"), r.b);
    if (r.state >= 0) {
      // The player is fetched anew for every row, because a KIND row replaces it and a kept
      // pointer would dangle.
      EXPECT_EQ(fsmState(rig.player()), r.state);
    }
    // The fade-out player adds up what is queued, so the rate can pass 1. With A at 1 s of 2 s, a
    // replay leaves 1 + 2 = 3 s and a rate of 0.5 + 1 = 1.5. Starting B there instead leaves 1 + 1
    // = 2 s, again at rate 1.5.
    EXPECT_NEAR(rig.state->getLeftRate(), r.rate, 1e-5);
    EXPECT_NEAR(rig.state->getLeftTime(), r.left, 1e-5);
  }
}

// In a blend A keeps moving while B waits at time 0. With a blend of 0.5 s, an update of 0.25 s
// gives both weight 0.5 and puts A at 0.25 s. At 0.5 s the weights are 0 and 1 but the state is
// still TWODIFF; the next update hands over, resets A to weight 1, time 0 and disabled, and leaves
// B at 0 s. Only the update after that moves B. When A has just 0.5 s left, a blend of 2 s is cut
// to 0.5 s, and the update that brings A to its end also hands over.
const Scenario kScenarios[] = {
    {"blend: A then B over 0.5 s with 2 s of A left",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {PLAY, "B", false, 0.5f, {1, 0, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.25f, {0.5f, 0.25f, true}, {0.5f, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.25f, {0, 0.5f, true}, {1, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.1f, {1, 0, false}, {1, 0, true}, ANIM_STATE_ONE, 1.0f, 1.0f},
         {UPDATE, "", false, 0.5f, {1, 0, false}, {1, 0.5f, true}, ANIM_STATE_ONE, 0.5f, 0.5f},
     }},
    {"blend: a blend longer than A's rest is cut to it",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {UPDATE, "", false, 1.5f, {1, 1.5f, true}, OFF, ANIM_STATE_ONE, 0.25f, 0.5f},
         {PLAY, "B", false, 2.0f, {1, 1.5f, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.25f, {0.5f, 1.75f, true}, {0.5f, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.25f, {1, 0, false}, {1, 0, true}, ANIM_STATE_ONE, 1.0f, 1.0f},
     }},
    {"blend: replaying the current animation restarts it without a fade",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "A", true, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {UPDATE, "", false, 0.5f, {1, 0.5f, true}, OFF, ANIM_STATE_ONE, 0.75f, 1.5f},
         {PLAY, "A", false, 0.5f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {PLAY, "B", false, 0.5f, {1, 0, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.25f, {0.5f, 0.25f, true}, {0.5f, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {PLAY, "A", false, 0.5f, {1, 0, true}, {0.5f, 0, false}, ANIM_STATE_ONE, 1.0f, 2.0f},
     }},
    {"blend: blend time 0 and an update of 0 s hand over at once",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {PLAY, "B", false, 0.0f, {1, 0, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.0f, {1, 0, false}, {1, 0, true}, ANIM_STATE_ONE, 1.0f, 1.0f},
     }},
    {"blend: time scale 0 during a zero-length blend",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {UPDATE, "", false, 0.5f, {1, 0.5f, true}, OFF, ANIM_STATE_ONE, 0.75f, 1.5f},
         {SCALE, "", false, 0.0f, {1, 0.5f, true}, OFF, ANIM_STATE_ONE, 0.75f, 1.5f},
         {PLAY, "B", false, 0.0f, {1, 0.5f, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 1.0f, {1, 0, false}, {1, 0, true}, ANIM_STATE_ONE, 1.0f, 1.0f},
     }},
    {"blend: stop in the middle of a cross-fade",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {PLAY, "B", false, 0.5f, {1, 0, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.25f, {0.5f, 0.25f, true}, {0.5f, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {STOP, "", false, 0.0f, {1, 0, false}, {1, 0, false}, ANIM_STATE_NONE, 0.0f, 0.0f},
         {UPDATE, "", false, 0.25f, {1, 0, false}, {1, 0, false}, ANIM_STATE_NONE, 0.0f, 0.0f},
     }},
    {"blend: a kind change mid-blend leaves both states as they were",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {PLAY, "B", false, 0.5f, {1, 0, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {UPDATE, "", false, 0.25f, {0.5f, 0.25f, true}, {0.5f, 0, true}, ANIM_STATE_TWODIFF, 1.0f, 1.0f},
         {KIND, "", false, float(Ci::ANIM_TRANS_SWITCH), {0.5f, 0.25f, true}, {0.5f, 0, true}, -1, 0.0f, 0.0f},
         {UPDATE, "", false, 0.25f, {0.5f, 0.25f, true}, {0.5f, 0, true}, -1, 0.0f, 0.0f},
     }},
    {"fade-out: a non-looping animation from None ends in None",
     Ci::ANIM_TRANS_FADEOUT,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {UPDATE, "", false, 1.0f, {1, 1, true}, OFF, ANIM_STATE_ONE, 0.5f, 1.0f},
         {UPDATE, "", false, 1.0f, {1, 0, false}, OFF, ANIM_STATE_NONE, 0.0f, 0.0f},
     }},
    {"fade-out: replay without loop plays once more",
     Ci::ANIM_TRANS_FADEOUT,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {UPDATE, "", false, 1.0f, {1, 1, true}, OFF, ANIM_STATE_ONE, 0.5f, 1.0f},
         {PLAY, "A", false, 0.0f, {1, 1, true}, OFF, ANIM_STATE_ONE, 1.5f, 3.0f},
         {UPDATE, "", false, 1.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {UPDATE, "", false, 2.0f, {1, 0, false}, OFF, ANIM_STATE_NONE, 0.0f, 0.0f},
     }},
    {"fade-out: replay with loop loops",
     Ci::ANIM_TRANS_FADEOUT,
     {
         {PLAY, "A", false, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {PLAY, "A", true, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 2.0f, 4.0f},
         {UPDATE, "", false, 2.5f, {1, 0.5f, true}, OFF, ANIM_STATE_ONE, 1.75f, 3.5f},
         {UPDATE, "", false, 10.0f, {1, 0.5f, true}, OFF, ANIM_STATE_ONE, 1.75f, 3.5f},
     }},
    {"fade-out: A plays out while B fades in",
     Ci::ANIM_TRANS_FADEOUT,
     {
         {PLAY, "A", true, 0.0f, {1, 0, true}, OFF, ANIM_STATE_ONE, 1.0f, 2.0f},
         {UPDATE, "", false, 1.0f, {1, 1, true}, OFF, ANIM_STATE_ONE, 0.5f, 1.0f},
         {PLAY, "B", false, 0.0f, {1, 1, true}, {0, 0, true}, ANIM_STATE_TWODIFF, 1.5f, 2.0f},
         {UPDATE, "", false, 0.5f, {0.5f, 1.5f, true}, {0.5f, 0, true}, ANIM_STATE_TWODIFF, 1.25f, 1.5f},
         {UPDATE, "", false, 0.5f, {0, 2, false}, {1, 0, true}, ANIM_STATE_ONE, 1.0f, 1.0f},
         {UPDATE, "", false, 1.0f, {0, 2, false}, {1, 0, false}, ANIM_STATE_NONE, 0.0f, 0.0f},
     }},
    {"switch: cuts and time scale 2",
     Ci::ANIM_TRANS_SWITCH,
     {
         {PLAY, "A", false, 0.5f, {1, 0, true}, OFF, -1, 1.0f, 2.0f},
         {SCALE, "", false, 2.0f, {1, 0, true}, OFF, -1, 1.0f, 4.0f},
         {UPDATE, "", false, 0.5f, {1, 1, true}, OFF, -1, 0.5f, 2.0f},
         {PLAY, "B", false, 0.5f, {1, 0, false}, {1, 0, true}, -1, 1.0f, 2.0f},
         {UPDATE, "", false, 5.0f, {1, 0, false}, {1, 1, true}, -1, 0.0f, 0.0f},
         {STOP, "", false, 0.0f, {1, 0, false}, {1, 0, false}, -1, 0.0f, 0.0f},
     }},
    {"unknown names play nothing",
     Ci::ANIM_TRANS_BLEND,
     {
         {PLAY, "nope", false, 0.5f, OFF, OFF, ANIM_STATE_NONE, 0.0f, 0.0f},
         {PLAY, "", false, 0.5f, OFF, OFF, ANIM_STATE_NONE, 0.0f, 0.0f},
         {UPDATE, "", false, 0.5f, OFF, OFF, ANIM_STATE_NONE, 0.0f, 0.0f},
     }},
};

class PlayerTable : public ::testing::TestWithParam<Scenario> {};

// Each scenario is a test of its own with its own rig, so one that fails does not disturb the
// next.
TEST_P(PlayerTable, RowsMatch) { run(GetParam()); }

// Test names may hold only letters, digits and underscores, which rules out the titles with their
// spaces and colons. The index counts from 0, so "case0" is the first scenario; the title shows up
// in the trace of a failure.
INSTANTIATE_TEST_SUITE_P(Players, PlayerTable, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           return "case" + std::to_string(info.index);
                         });

// Time scale, current animation and last loaded name belong to the player, not to the avatar, so a
// change of kind loses all three.
TEST(AnimationPlayer, KindChangeReplacesPlayerWhichStartsEmpty) {
  Rig rig(Ci::ANIM_TRANS_BLEND);
  // A value other than the default of 1, so that the check below can tell a fresh player from one
  // that took over the old scale.
  rig.state->setTimeScale(3.0f);
  rig.state->play("A", false, 0.0f);
  rig.system->setAnimTrans(Ci::ANIM_TRANS_FADEOUT);
  // Fetched after the change, since the player from before it has been replaced.
  Ci::CAnimationBase* p = rig.player();
  // An assertion, because the lines below dereference p and the cast also gives null for a null
  // player.
  ASSERT_NE(dynamic_cast<Ci::CAnimationFadeout*>(p), nullptr);
  EXPECT_EQ(p->getCurrent(), nullptr);
  EXPECT_EQ(p->getTimeScale(), 1.0f);
  EXPECT_EQ(p->getLastLoadedName(), "");
}

}  // namespace
}  // namespace avatar_test
