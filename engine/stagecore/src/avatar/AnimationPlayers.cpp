/*
 * Three ways to pass from one animation to the next. The switch player cuts at once, the blend
 * player cross-fades over a requested time, and the fade-out player cross-fades over whatever is
 * left of the current animation. The last two run on a state machine: None has no animation, One
 * has m_current, and TwoDiff has m_current fading out while m_second fades in. Each handler
 * returns the state the machine is to enter next. During a cross-fade m_current alone advances;
 * m_second waits at its first frame until it takes over.
 */
#include <OgreAnimationState.h>

#include "stagecore/Animation.h"

namespace Ci {

namespace {

const float kEpsilon = 0.000001f;

void startState(Ogre::AnimationState* state, float weight) {
  state->setEnabled(true);
  state->setWeight(weight);
  state->setTimePosition(0.0f);
}

void resetState(Ogre::AnimationState* state) {
  state->setEnabled(false);
  state->setTimePosition(0.0f);
}

// Share still to play, from 1 down to 0: length 4 at position 1 gives 0.75. The length test avoids
// a division by zero.
float leftFraction(const Ogre::AnimationState* state) {
  float length = state->getLength();
  if (length <= 0.0f) return 0.0f;
  return (length - state->getTimePosition()) / length;
}

// Wires a player's handlers into its machine: for the events play, stop and update
// in turn, the handlers of the states None, One and TwoDiff. Each handler is a
// template argument, so the machine calls it directly.
template <class Player>
using Handler = short (Player::*)(CFsmParam*);

template <class Player, Handler<Player> H>
void wireOne(CFsm& fsm, short event, short state, Player* self) {
  fsm.addMember<Player, H>(event, state, self);
}

// Handlers must be listed event by event, and within an event state by state. The comma fold runs
// left to right, so i counts them in that order: the sixth has i = 5, which gives events[1], stop,
// and states[2], TwoDiff.
template <class Player, Handler<Player>... Hs>
void wireMachine(CFsm& fsm, Player* self) {
  static_assert(sizeof...(Hs) == 9, "three events by three states");
  const short events[] = {ANIM_EVENT_PLAY, ANIM_EVENT_STOP, ANIM_EVENT_UPDATE};
  const short states[] = {ANIM_STATE_NONE, ANIM_STATE_ONE, ANIM_STATE_TWODIFF};
  int i = 0;
  ((wireOne<Player, Hs>(fsm, events[i / 3], states[i % 3], self), ++i), ...);
}

}  // namespace

// ---- switch ----

CAnimationSwitch::CAnimationSwitch(CAvatar* avatar) : CAnimationBase(avatar) {}

CAnimationSwitch::~CAnimationSwitch() = default;

void CAnimationSwitch::updateAnimation(float seconds) {
  if (m_current) m_current->addTime(m_timeScale * seconds);
}

void CAnimationSwitch::play(const std::string& name, bool loop, float) {
  Ogre::AnimationState* target = _prepareTarget(name, loop);
  if (!target) return;
  // Stopping comes before starting because the target may be the current state itself: the other
  // way round, a replay would end up disabled.
  stop();
  m_current = target;
  startState(m_current, 1.0f);
}

void CAnimationSwitch::stop() {
  if (!m_current) return;
  resetState(m_current);
  m_current = nullptr;
}

float CAnimationSwitch::getLeftRate() {
  if (!m_current) return 0.0f;
  float length = m_current->getLength();
  float pos = m_current->getTimePosition();
  // The position may sit exactly at the end, and an empty animation has length 0; both count as
  // nothing left.
  if (pos >= length || length <= 0.0f) return 0.0f;
  return 1.0f - pos / length;
}

float CAnimationSwitch::getLeftTime() {
  if (!m_current) return 0.0f;
  return (m_current->getLength() - m_current->getTimePosition()) * m_timeScale;
}

// ---- blend ----

CAnimationBlend::CAnimationBlend(CAvatar* avatar)
    : CAnimationBase(avatar), m_blendStart(0.0f), m_blendDuration(0.0f), m_fsm(ANIM_STATE_NONE) {
  using P = CAnimationBlend;
  wireMachine<P, &P::_onPlayNone, &P::_onPlayOne, &P::_onPlayTwoDiff, &P::_onStop, &P::_onStop, &P::_onStop,
              &P::_onUpdateNone, &P::_onUpdateOne, &P::_onUpdateTwoDiff>(m_fsm, this);
}

CAnimationBlend::~CAnimationBlend() = default;

void CAnimationBlend::updateAnimation(float seconds) {
  // The parameter lives in the player and is filled anew before each event, as the handlers
  // receive it by pointer.
  m_updateParam.seconds = seconds;
  m_fsm.processEvent(ANIM_EVENT_UPDATE, &m_updateParam);
}

void CAnimationBlend::play(const std::string& name, bool loop, float blendTime) {
  Ogre::AnimationState* target = _prepareTarget(name, loop);
  if (!target) return;
  m_playParam.target = target;
  m_playParam.loop = loop;
  m_playParam.blendTime = blendTime;
  m_fsm.processEvent(ANIM_EVENT_PLAY, &m_playParam);
}

void CAnimationBlend::stop() { m_fsm.processEvent(ANIM_EVENT_STOP, nullptr); }

float CAnimationBlend::getLeftRate() {
  if (!m_current) return 0.0f;
  // During a blend the incoming animation is the one reported, not the one fading out.
  return leftFraction(m_second ? m_second : m_current);
}

float CAnimationBlend::getLeftTime() {
  if (!m_current) return 0.0f;
  const Ogre::AnimationState* s = m_second ? m_second : m_current;
  return s->getLength() - s->getTimePosition();
}

// Starts the blend at the current position and cuts it to what is left of the animation. With
// length 2.0 at position 1.5, a blendTime of 1.0 becomes 0.5, while 0.2 stays 0.2.
void CAnimationBlend::_takeBlendWindow(float blendTime) {
  m_blendStart = m_current->getTimePosition();
  float rest = m_current->getLength() - m_blendStart;
  m_blendDuration = rest < blendTime ? rest : blendTime;
}

short CAnimationBlend::_onPlayNone(CFsmParam* p) {
  m_current = static_cast<PlayParam*>(p)->target;
  startState(m_current, 1.0f);
  return ANIM_STATE_ONE;
}

short CAnimationBlend::_onPlayOne(CFsmParam* p) {
  // onSkinSourceChanged() can clear m_current while the machine is still in this state, so the
  // request is then handled as a first play.
  if (!m_current) return _onPlayNone(p);
  PlayParam* play = static_cast<PlayParam*>(p);
  // Playing the current animation again rewinds it; there is nothing to blend with.
  if (play->target == m_current) {
    m_current->setWeight(1.0f);
    m_current->setTimePosition(0.0f);
    return ANIM_STATE_ONE;
  }
  // Without looping the time stops at the end instead of wrapping to 0, which the end tests in
  // _onUpdateTwoDiff() rely on.
  m_current->setLoop(false);
  _takeBlendWindow(play->blendTime);
  m_second = play->target;
  startState(m_second, 0.0f);
  return ANIM_STATE_TWODIFF;
}

short CAnimationBlend::_onPlayTwoDiff(CFsmParam* p) {
  if (!m_current) return _onPlayNone(p);
  PlayParam* play = static_cast<PlayParam*>(p);
  // Going back to the animation that is fading out cancels the blend: the incoming one is dropped
  // and this one restarts at full weight.
  if (play->target == m_current) {
    if (m_second) resetState(m_second);
    m_second = nullptr;
    m_current->setWeight(1.0f);
    m_current->setTimePosition(0.0f);
    return ANIM_STATE_ONE;
  }
  // The window is measured afresh from the present position, so the fade starts over with
  // m_current near full weight.
  _takeBlendWindow(play->blendTime);
  if (play->target == m_second) {
    m_second->setWeight(0.0f);
    m_second->setTimePosition(0.0f);
    return ANIM_STATE_TWODIFF;
  }
  if (m_second) resetState(m_second);
  m_second = play->target;
  startState(m_second, 0.0f);
  return ANIM_STATE_TWODIFF;
}

short CAnimationBlend::_onStop(CFsmParam*) {
  for (Ogre::AnimationState* s : {m_current, m_second}) {
    if (!s) continue;
    resetState(s);
    s->setWeight(1.0f);
  }
  m_current = nullptr;
  m_second = nullptr;
  m_blendStart = 0.0f;
  m_blendDuration = 0.0f;
  return ANIM_STATE_NONE;
}

short CAnimationBlend::_onUpdateNone(CFsmParam*) { return ANIM_STATE_NONE; }

short CAnimationBlend::_onUpdateOne(CFsmParam* p) {
  if (!m_current) return ANIM_STATE_NONE;
  m_current->addTime(m_timeScale * static_cast<UpdateParam*>(p)->seconds);
  return ANIM_STATE_ONE;
}

// Ends a blend: the outgoing state is switched off and rewound, and m_second becomes current at
// full weight without being rewound. If there is no m_second the machine returns to None.
short CAnimationBlend::_handOver() {
  m_current->setEnabled(false);
  m_current->setWeight(1.0f);
  m_current->setTimePosition(0.0f);
  m_current = m_second;
  m_second = nullptr;
  if (!m_current) return ANIM_STATE_NONE;
  m_current->setWeight(1.0f);
  return ANIM_STATE_ONE;
}

short CAnimationBlend::_onUpdateTwoDiff(CFsmParam* p) {
  if (!m_current) return ANIM_STATE_NONE;
  m_current->addTime(m_timeScale * static_cast<UpdateParam*>(p)->seconds);
  float t = m_current->getTimePosition();
  float length = m_current->getLength();
  // The length test is needed because a window reaching the animation's end is never overrun: with
  // start 1.5, duration 0.5 and length 2.0 the time stops at 2.0, exactly the end.
  float end = m_blendStart + m_blendDuration;
  // A window of no length hands over at once instead of dividing by it.
  if (m_blendDuration <= 0.0f || t - end > kEpsilon || length - t < kEpsilon) return _handOver();
  // Falls linearly from 1 to 0: with start 1.0 and duration 0.5, time 1.2 gives 0.6 here and 0.4
  // for m_second, so the two add up to 1.
  float w = (end - t) / m_blendDuration;
  m_current->setWeight(w);
  // m_second may have been cleared by a change of skin source; the machine then goes on with
  // m_current alone.
  if (!m_second) return ANIM_STATE_ONE;
  m_second->setWeight(1.0f - w);
  return ANIM_STATE_TWODIFF;
}

// ---- fade-out ----

CAnimationFadeout::CAnimationFadeout(CAvatar* avatar)
    : CAnimationBase(avatar), m_repeat(0), m_fadeStart(0.0f), m_fsm(ANIM_STATE_NONE) {
  using P = CAnimationFadeout;
  wireMachine<P, &P::_onPlayNone, &P::_onPlayOne, &P::_onPlayTwoDiff, &P::_onStop, &P::_onStop, &P::_onStop,
              &P::_onUpdateNone, &P::_onUpdateOne, &P::_onUpdateTwoDiff>(m_fsm, this);
}

CAnimationFadeout::~CAnimationFadeout() = default;

void CAnimationFadeout::updateAnimation(float seconds) {
  m_updateParam.seconds = seconds;
  m_fsm.processEvent(ANIM_EVENT_UPDATE, &m_updateParam);
}

// The blend time is ignored, since the fade lasts as long as the rest of the current animation.
void CAnimationFadeout::play(const std::string& name, bool loop, float) {
  Ogre::AnimationState* target = _prepareTarget(name, loop);
  if (!target) return;
  m_playParam.target = target;
  m_playParam.loop = loop;
  m_fsm.processEvent(ANIM_EVENT_PLAY, &m_playParam);
}

void CAnimationFadeout::stop() { m_fsm.processEvent(ANIM_EVENT_STOP, nullptr); }

// Counted in whole plays, so it can exceed 1: a quarter left with another animation waiting gives
// 1.25. An endless repeat, -1, adds just one play.
float CAnimationFadeout::getLeftRate() {
  if (!m_current) return 0.0f;
  float rate = leftFraction(m_current);
  if (m_repeat != 0) rate += 1.0f;
  if (m_second) rate += 1.0f;
  return rate;
}

float CAnimationFadeout::getLeftTime() {
  if (!m_current) return 0.0f;
  float left = m_current->getLength() - m_current->getTimePosition();
  if (m_repeat != 0) left += m_current->getLength();
  if (m_second) left += m_second->getLength();
  return left * m_timeScale;
}

short CAnimationFadeout::_onPlayNone(CFsmParam* p) {
  m_current = static_cast<PlayParam*>(p)->target;
  startState(m_current, 1.0f);
  return ANIM_STATE_ONE;
}

short CAnimationFadeout::_onPlayOne(CFsmParam* p) {
  if (!m_current) return _onPlayNone(p);
  PlayParam* play = static_cast<PlayParam*>(p);
  // Unlike the blend player, a replay does not rewind. m_repeat holds the passes still to come
  // after this one, with -1 for endless: a second unlooped play() sets it to 1, so the animation
  // runs twice in all.
  if (play->target == m_current) {
    if (play->loop && m_repeat != -1) {
      m_repeat = -1;
      m_current->setLoop(true);
    } else {
      m_repeat = 1;
    }
    return ANIM_STATE_ONE;
  }
  // The fade is complete when the current animation ends, so it must not loop.
  m_current->setLoop(false);
  m_repeat = 0;
  m_fadeStart = m_current->getTimePosition();
  m_second = play->target;
  startState(m_second, 0.0f);
  return ANIM_STATE_TWODIFF;
}

short CAnimationFadeout::_onPlayTwoDiff(CFsmParam* p) {
  if (!m_current) return _onPlayNone(p);
  PlayParam* play = static_cast<PlayParam*>(p);
  if (play->target == m_current) {
    if (m_second) resetState(m_second);
    m_second = nullptr;
    if (play->loop) {
      m_repeat = -1;
      m_current->setLoop(true);
    } else {
      m_repeat = 1;
    }
    return ANIM_STATE_ONE;
  }
  // Reset before start, as the target may already be m_second and has to end up enabled.
  if (m_second) resetState(m_second);
  m_fadeStart = m_current->getTimePosition();
  m_repeat = 0;
  m_second = play->target;
  startState(m_second, 0.0f);
  return ANIM_STATE_TWODIFF;
}

short CAnimationFadeout::_onStop(CFsmParam*) {
  for (Ogre::AnimationState* s : {m_current, m_second})
    if (s) resetState(s);
  m_current = nullptr;
  m_second = nullptr;
  m_fadeStart = 0.0f;
  m_repeat = 0;
  return ANIM_STATE_NONE;
}

short CAnimationFadeout::_onUpdateNone(CFsmParam*) { return ANIM_STATE_NONE; }

short CAnimationFadeout::_onUpdateOne(CFsmParam* p) {
  if (!m_current) return ANIM_STATE_NONE;
  m_current->addTime(m_timeScale * static_cast<UpdateParam*>(p)->seconds);
  // OGRE does not report a looping state as ended, so a loop begun from None stays here although
  // m_repeat is 0.
  if (m_repeat == -1 || !m_current->hasEnded()) return ANIM_STATE_ONE;
  if (m_repeat == 0) {
    resetState(m_current);
    m_current = nullptr;
    return ANIM_STATE_NONE;
  }
  // One queued pass is used up and the animation starts over; at 0 the next end stops it.
  --m_repeat;
  m_current->setTimePosition(0.0f);
  return ANIM_STATE_ONE;
}

short CAnimationFadeout::_onUpdateTwoDiff(CFsmParam* p) {
  if (!m_current) return ANIM_STATE_NONE;
  m_current->addTime(m_timeScale * static_cast<UpdateParam*>(p)->seconds);
  float length = m_current->getLength();
  float rest = length - m_current->getTimePosition();
  float span = length - m_fadeStart;
  // A fade begun at the very end has no span, so it skips the division and hands over at once.
  // Otherwise, with length 3 and the fade begun at 1, position 2 gives 1 / 2 = 0.5 for each state.
  if (rest >= kEpsilon && span >= kEpsilon) {
    float w = rest / span;
    m_current->setWeight(w);
    if (!m_second) return ANIM_STATE_ONE;
    m_second->setWeight(1.0f - w);
    return ANIM_STATE_TWODIFF;
  }
  // The outgoing state is not rewound here; startState() does that when it is played next.
  m_current->setEnabled(false);
  m_current->setWeight(0.0f);
  m_current = m_second;
  m_second = nullptr;
  if (!m_current) return ANIM_STATE_NONE;
  m_current->setWeight(1.0f);
  return ANIM_STATE_ONE;
}

}  // namespace Ci
