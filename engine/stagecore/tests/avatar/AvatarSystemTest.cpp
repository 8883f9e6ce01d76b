// The avatar system, the avatar facade and the animation loading.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AvatarRig.h"
#include "stagecore/Appearance.h"

namespace avatar_test {
namespace {

class NodeFactory : public Ci::IDecorationFactory {
 public:
  explicit NodeFactory(const std::string& name) { m_name = name; }
  Ogre::SceneNode* createDecoration(const std::vector<std::string>&) override { return nullptr; }
  void destroyDecoration(Ogre::SceneNode*) override {}
};

// Does nothing when called; the test only checks that the system hands back the same pointer.
class NullListener : public Ci::IDecorationListener {
 public:
  void onAttachDecoration(Ci::CAvatar*, const std::string&, Ogre::SceneNode*) override {}
};

TEST(AvatarSystem, ConfiguredAsTheSceneLibraryDoes) {
  Rig rig;
  Ci::CAvatarSystem* sys = rig.system;
  // Two factories share the name "entity" on purpose, to show which of them wins when both are
  // registered.
  NodeFactory first("entity"), second("entity"), particle("particle");
  NullListener listener;

  sys->configPartName("body");
  sys->configPartName("head");
  sys->configBoneAlias("hand", "tip");
  sys->configBoneAlias("weapon", "tip");
  // The three aliases stand for the top, center and bottom of the bounding box, in that order, as
  // the table below expects.
  sys->configAABoxAlias("centertop", "center", "centerbottom");
  sys->configUserLink("barycenter");
  sys->registerDecorationFactory(first.getName(), &first);
  sys->registerDecorationFactory(particle.getName(), &particle);
  sys->registerDecorationFactory(second.getName(), &second);
  sys->setDecorationListener(&listener);
  sys->setAnimTrans(Ci::ANIM_TRANS_BLEND);

  struct Link {
    const char* name;
    int32_t type;
    const char* target;
  };
  // Several aliases may lead to one bone, as "hand" and "weapon" do. A user link has no separate
  // target, so its own name is stored as the target.
  const Link links[] = {
      {"hand", Ci::LINK_BONE, "tip"},
      {"weapon", Ci::LINK_BONE, "tip"},
      {"centertop", Ci::LINK_AABOX, "top"},
      {"center", Ci::LINK_AABOX, "center"},
      {"centerbottom", Ci::LINK_AABOX, "bottom"},
      {"barycenter", Ci::LINK_USER, "barycenter"},
  };
  for (const Link& l : links) {
    const Ci::_tLinkInfo& info = sys->getLinkInfo(l.name);
    EXPECT_EQ(info.type, l.type) << l.name;
    EXPECT_EQ(info.target, l.target) << l.name;
    EXPECT_EQ(info.name, l.name) << l.name;
  }
  EXPECT_EQ(sys->getPartNames(), (std::set<std::string>{"body", "head"}));
  // Registering a name again replaces the earlier factory. A name nobody registered gives null
  // instead of an error.
  EXPECT_EQ(sys->getDecorationFactory("entity"), &second);
  EXPECT_EQ(sys->getDecorationFactory("particle"), &particle);
  EXPECT_EQ(sys->getDecorationFactory("ribbon"), nullptr);
  EXPECT_EQ(sys->getDecorationListener(), &listener);
  EXPECT_EQ(sys->getAnimTrans(), Ci::ANIM_TRANS_BLEND);
  // The rig began with the switch player, so this shows that setAnimTrans() also reaches avatars
  // that already exist.
  EXPECT_NE(dynamic_cast<Ci::CAnimationBlend*>(rig.player()), nullptr);

  // An unknown link name gets an entry of its own, which stays.
  Ci::_tLinkInfo& fresh = sys->getLinkInfo("tail");
  EXPECT_EQ(fresh.type, Ci::LINK_NONE);
  EXPECT_TRUE(fresh.target.empty());
  EXPECT_TRUE(fresh.name.empty());
  // Written through the returned reference and read back by a second lookup, which must find the
  // same entry and not make another.
  fresh.target = "marked";
  EXPECT_EQ(sys->getLinkInfo("tail").target, "marked");
}

TEST(AvatarSystem, CreateDestroyAndCleanUp) {
  Ogre::SceneManager* sm = Engine::get().sceneMgr();
  Ogre::SceneNode* parent = sm->getRootSceneNode()->createChildSceneNode();
  Ci::IAvatarSystem* facade = CreateAvatarSystem(sm, parent, "avatar");
  auto* sys = static_cast<Ci::CAvatarSystem*>(facade);
  // The system hangs one node of its own below the parent it was given, and the avatars' nodes go
  // below that one.
  ASSERT_EQ(parent->numChildren(), 1u);
  Ogre::SceneNode* root = sys->getAvatarSysNode();
  EXPECT_EQ(root->getPosition(), Ogre::Vector3::ZERO);
  EXPECT_EQ(root->getOrientation(), Ogre::Quaternion::IDENTITY);

  Ci::IAvatarState* a = sys->createAvatar();
  Ci::IAvatarState* b = sys->createAvatar();
  ASSERT_NE(a, b);
  EXPECT_EQ(sys->getAvatarCount(), 2u);
  EXPECT_EQ(root->numChildren(), 2u);
  EXPECT_EQ(a->getOgreSceneNode()->getParentSceneNode(), root);
  EXPECT_TRUE(a->isShow());

  // Something the caller hung below the avatar goes with it.
  a->getOgreSceneNode()->createChildSceneNode()->createChildSceneNode();
  sys->destroyAvatar(a);
  EXPECT_EQ(sys->getAvatarCount(), 1u);
  EXPECT_EQ(root->numChildren(), 1u);
  sys->destroyAvatar(a);  // already gone
  // A state that this system did not create must be ignored. It lives on the stack, so an attempt
  // to delete it would be an error in itself.
  Ci::CAvatarState stranger(nullptr);
  sys->destroyAvatar(&stranger);
  EXPECT_EQ(sys->getAvatarCount(), 1u);

  sys->destroyAvatar(b);
  EXPECT_EQ(root->numChildren(), 0u);
  DestroyAvatarSystem(facade);
  // A null system is accepted and does nothing.
  DestroyAvatarSystem(nullptr);
  // The system takes away only the node it made; the parent stays the caller's to destroy.
  EXPECT_EQ(parent->numChildren(), 0u);
  sm->destroySceneNode(parent);
}

TEST(AvatarSystem, AvatarsLeftBehindGoWithTheSystem) {
  Ogre::SceneManager* sm = Engine::get().sceneMgr();
  Ogre::SceneNode* parent = sm->getRootSceneNode()->createChildSceneNode();
  Ci::IAvatarSystem* sys = CreateAvatarSystem(sm, parent, "avatar");
  // One avatar is left with an animation playing and one idle, so the clean-up has to cope with
  // both.
  sys->createAvatar()->play("A", false, 0.0f);
  sys->createAvatar();
  DestroyAvatarSystem(sys);  // the sanitizer build reports anything left over
  EXPECT_EQ(parent->numChildren(), 0u);
  sm->destroySceneNode(parent);
}

// Asking for the kind already in use must keep the players, or the running animation would be
// lost; a different kind replaces the player of every avatar in the system.
TEST(AvatarSystem, SetAnimTransReplacesPlayersOnlyOnChange) {
  Rig rig(Ci::ANIM_TRANS_BLEND);
  Ci::IAvatarState* other = rig.system->createAvatar();
  Ci::CAvatar* otherAvatar = static_cast<Ci::CAvatarState*>(other)->getAvatar();
  Ci::CAnimationBase* before = rig.player();
  Ci::CAnimationBase* otherBefore = otherAvatar->getAnimation()->getPlayer();

  rig.state->play("A", true, 0.0f);
  rig.system->setAnimTrans(Ci::ANIM_TRANS_BLEND);
  EXPECT_EQ(rig.player(), before);
  EXPECT_EQ(otherAvatar->getAnimation()->getPlayer(), otherBefore);
  // A goes on from 0 to 0.5 s, so the repeated call did not disturb the playback.
  rig.system->updateAvatar(0.5f);
  EXPECT_FLOAT_EQ(rig.anim("A")->getTimePosition(), 0.5f);

  rig.system->setAnimTrans(Ci::ANIM_TRANS_FADEOUT);
  EXPECT_NE(dynamic_cast<Ci::CAnimationFadeout*>(rig.player()), nullptr);
  EXPECT_NE(dynamic_cast<Ci::CAnimationFadeout*>(otherAvatar->getAnimation()->getPlayer()), nullptr);
  rig.system->updateAvatar(0.5f);  // A is no longer advanced
  EXPECT_FLOAT_EQ(rig.anim("A")->getTimePosition(), 0.5f);
  // The replaced player does not switch its animation off: A stays enabled and holds its pose at
  // 0.5 s, while the new player knows nothing of it.
  EXPECT_TRUE(rig.anim("A")->getEnabled());

  // Values other than blend and fade-out give the switch player.
  rig.system->setAnimTrans(static_cast<Ci::_eAnimTrans>(7));
  EXPECT_NE(dynamic_cast<Ci::CAnimationSwitch*>(rig.player()), nullptr);
  // New avatars follow the current kind.
  rig.system->setAnimTrans(Ci::ANIM_TRANS_BLEND);
  Ci::IAvatarState* late = rig.system->createAvatar();
  EXPECT_NE(dynamic_cast<Ci::CAnimationBlend*>(
                static_cast<Ci::CAvatarState*>(late)->getAvatar()->getAnimation()->getPlayer()),
            nullptr);
  rig.system->destroyAvatar(late);
  rig.system->destroyAvatar(other);
}

TEST(AvatarSystem, CastShadowsIgnoresAnUnchangedCastFlag) {
  Rig rig;
  Ogre::SceneManager* sm = rig.sceneMgr;
  // The scene manager outlives the rig, so the flag is put into a known state first.
  sm->setShadowTextureSelfShadow(false);
  EXPECT_FALSE(rig.system->getCastShadows());
  rig.system->setCastShadows(true, true);
  EXPECT_TRUE(rig.system->getCastShadows());
  EXPECT_TRUE(sm->getShadowTextureSelfShadow());
  // The call returns early when the cast flag is the one already set. A new receive value
  // therefore takes effect only together with a change of the cast flag, as in the call below.
  rig.system->setCastShadows(true, false);  // changes nothing, not even receive
  EXPECT_TRUE(rig.system->getCastShadows());
  EXPECT_TRUE(sm->getShadowTextureSelfShadow());
  rig.system->setCastShadows(false, false);
  EXPECT_FALSE(rig.system->getCastShadows());
  EXPECT_FALSE(sm->getShadowTextureSelfShadow());
}

// Visibility is pushed down to all objects below the avatar's node, and no earlier setting is
// remembered: the entity that the caller had hidden is visible after show().
TEST(AvatarState, HideAndShowReachEveryNodeBelow) {
  Rig rig;
  Ogre::SceneNode* node = rig.state->getOgreSceneNode();
  Ogre::SceneNode* child = node->createChildSceneNode();
  Ogre::SceneNode* grandChild = child->createChildSceneNode();
  Ogre::Entity* onChild = rig.addEntity(child);
  Ogre::Entity* onGrandChild = rig.addEntity(grandChild);
  onGrandChild->setVisible(false);  // hidden by the caller

  rig.state->hide();
  EXPECT_FALSE(rig.state->isShow());
  for (Ogre::Entity* e : {rig.skin, onChild, onGrandChild}) EXPECT_FALSE(e->getVisible());

  rig.state->show();
  EXPECT_TRUE(rig.state->isShow());
  for (Ogre::Entity* e : {rig.skin, onChild, onGrandChild}) EXPECT_TRUE(e->getVisible());
}

TEST(AvatarState, TransformsAndBoundsFollowTheAvatarNode) {
  Rig rig;
  // A turn about the vertical axis leaves the height of the box alone, so the height check depends
  // on the scale only.
  const Ogre::Quaternion q(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
  rig.state->setPosition(Ogre::Vector3(10, 0, 0));
  rig.state->setOrientation(q);
  rig.state->setScale(Ogre::Vector3(2, 2, 2));
  EXPECT_EQ(rig.state->getPosition(), Ogre::Vector3(10, 0, 0));
  EXPECT_TRUE(rig.state->getOrientation().equals(q, Ogre::Radian(1e-4f)));
  EXPECT_EQ(rig.state->getScale(), Ogre::Vector3(2, 2, 2));
  const Ogre::AxisAlignedBox& box = rig.state->getWorldAABB();
  ASSERT_FALSE(box.isNull());
  EXPECT_NEAR(box.getMaximum().y, 4.0f, 0.1);  // 2 m tall mesh at scale 2, padded
  EXPECT_NEAR(box.getCenter().x, 10.0f, 1e-3);
}

// An avatar without a skin source has no skeleton or animation states to work on. Playing, loading
// and moving a bone must then do nothing and not throw, and the remaining time reads 0.
TEST(AvatarState, WithoutSkinSourceNothingPlays) {
  Rig rig;
  Ci::IAvatarState* bare = rig.system->createAvatar();
  bare->play("A", false, 0.0f);
  bare->loadAnimation("A", kSkeletonFile);
  bare->setBoneManuallyTransform("tip", true, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                 Ogre::Vector3::UNIT_SCALE);
  rig.system->updateAvatar(1.0f);
  EXPECT_EQ(bare->getLeftRate(), 0.0f);
  EXPECT_EQ(bare->getLeftTime(), 0.0f);
  EXPECT_EQ(static_cast<Ci::CAvatarState*>(bare)->getAvatar()->getSkinSource(), nullptr);
  rig.system->destroyAvatar(bare);
}

TEST(AvatarState, SkinSourceGetsOwnSkeletonAveragingAndTheLastAnimation) {
  Rig rig(Ci::ANIM_TRANS_BLEND);
  EXPECT_EQ(rig.skin->getSkeleton()->getBlendMode(), Ogre::ANIMBLEND_AVERAGE);
  rig.state->loadAnimation("B", kSkeletonFile);  // already on the mesh: nothing to link
  // Loading records the name even when there is nothing to link; the new skin source below picks
  // its animation by this name.
  EXPECT_EQ(rig.player()->getLastLoadedName(), "B");

  Ogre::Entity* next = rig.addEntity(rig.avatar->getAvatarNode());
  // Shares the skeleton on purpose, so that setSkinSource() has to undo it; otherwise the two
  // entities would move as one.
  next->shareSkeletonInstanceWith(rig.skin);
  rig.avatar->setSkinSource(next);
  EXPECT_EQ(rig.avatar->getSkinSource(), next);
  EXPECT_FALSE(next->sharesSkeletonInstance());
  EXPECT_EQ(next->getSkeleton()->getBlendMode(), Ogre::ANIMBLEND_AVERAGE);
  // B starts on the new source without a call to play(), because it was the last animation loaded.
  // A stays off.
  Ogre::AnimationState* b = next->getAnimationState("B");
  EXPECT_TRUE(b->getEnabled());
  EXPECT_FLOAT_EQ(b->getWeight(), 1.0f);
  EXPECT_EQ(rig.player()->getCurrent(), b);
  EXPECT_FALSE(next->getAnimationState("A")->getEnabled());

  rig.avatar->setSkinSource(nullptr);  // ignored
  EXPECT_EQ(rig.avatar->getSkinSource(), next);
}

TEST(AvatarState, ManualBoneTransform) {
  Rig rig;
  Ogre::Bone* tip = rig.skin->getSkeleton()->getBone("tip");
  const Ogre::Quaternion q(Ogre::Degree(90), Ogre::Vector3::UNIT_Z);
  rig.state->setBoneManuallyTransform("tip", true, Ogre::Vector3(0, 0, 1), q, Ogre::Vector3(2, 2, 2));
  EXPECT_TRUE(tip->isManuallyControlled());
  // The position is an offset added to where the bone stands: (0, 1, 0) plus (0, 0, 1) gives (0,
  // 1, 1).
  EXPECT_TRUE(tip->getPosition().positionEquals(Ogre::Vector3(0, 1, 1), 1e-4f));
  EXPECT_TRUE(tip->getOrientation().equals(q, Ogre::Radian(1e-4f)));
  EXPECT_TRUE(tip->getScale().positionEquals(Ogre::Vector3(2, 2, 2), 1e-4f));

  rig.state->setBoneManuallyTransform("tip", false, Ogre::Vector3(5, 5, 5), Ogre::Quaternion::IDENTITY,
                                      Ogre::Vector3(9, 9, 9));
  EXPECT_FALSE(tip->isManuallyControlled());
  // Giving up manual control leaves the bone where it was; the position passed with the call is
  // not applied.
  EXPECT_TRUE(tip->getPosition().positionEquals(Ogre::Vector3(0, 1, 1), 1e-4f));

  // An unknown bone name raises an Ogre exception once there is a skin source, unlike on the bare
  // avatar, where the call does nothing.
  EXPECT_THROW(rig.state->setBoneManuallyTransform("nose", true, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                                   Ogre::Vector3::UNIT_SCALE),
               Ogre::Exception);
}

// The only test that links the extra skeleton (links stay on the shared mesh skeleton).
TEST(AnimationLoading, LinksOnlySkeletonFiles) {
  Rig rig(Ci::ANIM_TRANS_BLEND);
  // Guards the rest of the test: a link made earlier would stay on the shared skeleton, and the
  // checks that C is absent would fail for the wrong reason.
  ASSERT_FALSE(rig.skin->getAllAnimationStates()->hasAnimationState("C"));

  // The ending is not ".skeleton", so nothing is linked and no resource is registered, yet the
  // name is still recorded as the last one loaded.
  rig.state->loadAnimation("C", "avatar_extra.skl");
  EXPECT_EQ(rig.player()->getLastLoadedName(), "C");
  EXPECT_FALSE(rig.skin->getAllAnimationStates()->hasAnimationState("C"));
  EXPECT_FALSE(Ogre::SkeletonManager::getSingleton().getByName(kExtraSkeletonFile));

  // The same file supplies C further down, but under this animation name it must not bring C in.
  rig.state->loadAnimation("nothing-like-it", "AVATAR_EXTRA.SKELETON");
  EXPECT_FALSE(rig.skin->getAllAnimationStates()->hasAnimationState("C"));

  // The capitals show that file names are matched without regard to case; the resource itself is
  // registered as kExtraSkeletonFile.
  rig.state->loadAnimation("C", "AVATAR_EXTRA.SKELETON");
  ASSERT_TRUE(rig.skin->getAllAnimationStates()->hasAnimationState("C"));
  rig.state->play("C", false, 0.0f);
  Ogre::AnimationState* c = rig.anim("C");
  EXPECT_EQ(rig.player()->getCurrent(), c);
  EXPECT_TRUE(c->getEnabled());
  EXPECT_FLOAT_EQ(c->getLength(), kLengthC);
  rig.system->updateAvatar(1.0f);
  EXPECT_FLOAT_EQ(rig.state->getLeftTime(), kLengthC - 1.0f);

  // Unloading keeps the resource registered; loading again brings it back.
  rig.state->unloadAnimation("Avatar_Extra.Skeleton");
  Ogre::SkeletonPtr extra = Ogre::SkeletonManager::getSingleton().getByName(kExtraSkeletonFile);
  ASSERT_TRUE(extra);
  EXPECT_FALSE(extra->isLoaded());
  // The pointer taken before the call reports the skeleton as loaded again, so the same resource
  // is reused and not a second one made.
  rig.state->loadAnimation("C", kExtraSkeletonFile);
  EXPECT_TRUE(extra->isLoaded());
}

TEST(AnimationLoading, MissingSkeletonFileThrowsAndAvatarStaysUsable) {
  Rig rig(Ci::ANIM_TRANS_BLEND);
  EXPECT_THROW(rig.state->loadAnimation("X", "no_such_file.skeleton"), Ogre::Exception);
  // Tried twice, so that something left behind by the first failure cannot let the second attempt
  // pass in silence.
  EXPECT_THROW(rig.state->loadAnimation("X", "no_such_file.skeleton"), Ogre::Exception);
  rig.state->play("A", false, 0.0f);
  rig.system->updateAvatar(0.5f);
  EXPECT_FLOAT_EQ(rig.anim("A")->getTimePosition(), 0.5f);
  // After 0.5 s, A has 1.5 s of its 2 s left, a rate of 0.75.
  EXPECT_FLOAT_EQ(rig.state->getLeftRate(), 0.75f);
}

// A new avatar has all four parts of its appearance from the start, with no decorations yet, and
// leads back to both its system and its facade.
TEST(Appearance, PartsHoldSystemAndAvatar) {
  Rig rig;
  Ci::CAppearance* look = rig.avatar->getAppearance();
  ASSERT_NE(look, nullptr);
  EXPECT_NE(look->getMesh(), nullptr);
  EXPECT_NE(look->getTexture(), nullptr);
  EXPECT_NE(look->getDecoration(), nullptr);
  EXPECT_NE(look->getDecal(), nullptr);
  EXPECT_TRUE(rig.state->getDecorationList().empty());
  EXPECT_EQ(rig.avatar->getAvatarSys(), rig.system);
  EXPECT_EQ(rig.avatar->getAvatarState(), rig.state);
}

}  // namespace
}  // namespace avatar_test
