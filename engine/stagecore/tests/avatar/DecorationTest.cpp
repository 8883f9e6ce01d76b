// Decorations: adding, removal, placing, shadows and the avatar's lifetime.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DecorationRig.h"
#include "stagecore/AppearanceDecoration.h"

namespace avatar_test {
namespace {

using Strings = std::vector<std::string>;

// One rig serves all rows, so refuseAsked is a running total and the row order matters. It stays 0
// through the empty links and the unknown factories, and becomes 1 only in the last row, where
// both link and factory are valid. An empty link is thus turned down before the factory is asked.
TEST(Decoration, AddingRefusalsRecordNothing) {
  DecoRig rig;
  struct Case {
    const char* link;
    const char* factory;
    size_t refuseAsked;  // calls the refusing factory has seen afterwards
  };
  const Case cases[] = {
      {"", "node", 0}, {"", "refuse", 0}, {"hand", "ribbon", 0}, {"hand", "", 0}, {"hand", "refuse", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link) + "/" + c.factory);
    EXPECT_EQ(rig.add(c.link, c.factory, {"p"}), nullptr);
    EXPECT_TRUE(rig.state->getDecorationList().empty());
    EXPECT_EQ(rig.refuse.asked.size(), c.refuseAsked);
  }
  EXPECT_EQ(rig.refuse.asked.back(), Strings{"p"});
  // A refused decoration must not leave a node hanging under the avatar either.
  EXPECT_EQ(rig.avatar->getAvatarNode()->numChildren(), 0u);
}

TEST(Decoration, RecordKeepsFactoryParamsAndLinkCopy) {
  DecoRig rig;
  Ogre::SceneNode* a = rig.add("weapon", "entity", {"static.mesh", "x"});
  Ogre::SceneNode* b = rig.add("centertop", "node", {"y"});
  Ogre::SceneNode* c = rig.add("barycenter", "node");
  ASSERT_TRUE(a && b && c);
  struct Want {
    Ogre::SceneNode* node;
    const char* factory;
    Strings params;
    int32_t type;
    const char* target;
    const char* name;
  };
  // Each record keeps both the name asked for and what it resolved to. "weapon" resolves to the
  // bone "tip", "centertop" to the box target "top", and a user link has its own name as target.
  const Want want[] = {
      {a, "entity", {"static.mesh", "x"}, Ci::LINK_BONE, "tip", "weapon"},
      {b, "node", {"y"}, Ci::LINK_AABOX, "top", "centertop"},
      {c, "node", {}, Ci::LINK_USER, "barycenter", "barycenter"},
  };
  // A later change of the table does not reach the copies.
  rig.skin.system->configBoneAlias("weapon", "root");
  const auto& list = rig.state->getDecorationList();
  ASSERT_EQ(list.size(), 3u);
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].node, want[i].node);
    // Decorations hang directly under the avatar node, even those on a bone. Their local positions
    // are therefore in avatar space, which the placing tests below rely on.
    EXPECT_EQ(list[i].node->getParent(), rig.avatar->getAvatarNode());
    EXPECT_EQ(list[i].factory, want[i].factory);
    EXPECT_EQ(list[i].params, want[i].params);
    EXPECT_EQ(list[i].link.type, want[i].type);
    EXPECT_EQ(list[i].link.target, want[i].target);
    EXPECT_EQ(list[i].link.name, want[i].name);
  }
}

enum Removal { BY_LINK, BY_NODE, ALL };
// REPLACE registers another factory under the name "node", UNMAP registers null for it. Both
// happen after the decorations were made by the first factory.
enum Swap { KEEP, REPLACE, UNMAP };

// Numbers in node, kept and calls are indices into adds, not positions in the list that remains.
// With three adds, kept {2} means that the third one added is now the only record.
struct RemovalCase {
  const char* title;
  std::vector<std::pair<const char*, const char*>> adds;  // link, first parameter
  Removal removal;
  const char* link;  // BY_LINK
  size_t node;       // BY_NODE: index of the decoration whose node goes
  Swap swap;         // what "node" maps to at removal time
  std::vector<size_t> kept;
  std::vector<std::pair<const char*, size_t>> calls;  // label, decoration index
};

// GoogleTest finds this by its name and uses it to print the parameter, so failures show the
// title.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.title; }

class DecorationRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(DecorationRemoval, Table) {
  const RemovalCase& c = GetParam();
  DecoRig rig;
  std::vector<Ogre::SceneNode*> nodes;
  for (const auto& add : c.adds) {
    Strings params;
    // An empty string stands for no parameters, which makes NodeFactory create a fresh node.
    // "reuse" makes it return the node of the row before.
    if (*add.second) params.push_back(add.second);
    nodes.push_back(rig.add(add.first, "node", params));
    ASSERT_NE(nodes.back(), nullptr);
  }
  // The swap comes between adding and removing. The calls expected under REPLACE then prove that
  // removal looks the factory up by name at that moment and does not remember the one that made
  // the node.
  if (c.swap == REPLACE) rig.skin.system->registerDecorationFactory("node", &rig.other);
  if (c.swap == UNMAP) rig.skin.system->registerDecorationFactory("node", nullptr);
  switch (c.removal) {
    case BY_LINK: rig.state->removeDecoration(std::string(c.link)); break;
    case BY_NODE: rig.state->removeDecoration(nodes[c.node]); break;
    case ALL: rig.state->removeAllDecoration(); break;
  }
  const auto& list = rig.state->getDecorationList();
  ASSERT_EQ(list.size(), c.kept.size());
  for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(list[i].node, nodes[c.kept[i]]);
  // Stops before the loop when the counts differ, as the loop indexes the log. For the UNMAP rows
  // both sizes are 0, so a single destroy call would fail the test.
  ASSERT_EQ(rig.log.lines.size(), c.calls.size());
  for (size_t i = 0; i < c.calls.size(); ++i) {
    EXPECT_EQ(rig.log.lines[i], std::string(c.calls[i].first) + ":destroy");
    // Compares addresses only; the nodes may already be destroyed.
    EXPECT_EQ(rig.log.nodes[i], nodes[c.calls[i].second]);
  }
}

// Indices 0 and 1 use two aliases of the bone "tip", index 2 sits on "root". Removal by link
// compares the bone and not the alias, so either "hand" or "weapon" takes 0 and 1 and leaves 2.
const std::vector<std::pair<const char*, const char*>> kThree = {{"hand", ""}, {"weapon", ""}, {"pelvis", ""}};

// In NodeRecordedTwice the second add returns the first node again, so nodes[0] equals nodes[1].
// Removing that one node drops both records and gives two destroy calls with the same pointer, of
// which NodeFactory acts on the first only. Titles become test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecorationRemoval,
    ::testing::Values(
        RemovalCase{"EitherAliasTakesBoth", kThree, BY_LINK, "hand", 0, KEEP, {2}, {{"node", 0}, {"node", 1}}},
        RemovalCase{"OtherAliasTakesBoth", kThree, BY_LINK, "weapon", 0, KEEP, {2}, {{"node", 0}, {"node", 1}}},
        RemovalCase{"OtherBone", kThree, BY_LINK, "pelvis", 0, KEEP, {0, 1}, {{"node", 2}}},
        RemovalCase{"EmptyLink", kThree, BY_LINK, "", 0, KEEP, {0, 1, 2}, {}},
        RemovalCase{"NodeRecordedTwice",
                    {{"hand", ""}, {"center", "reuse"}, {"pelvis", ""}},
                    BY_NODE,
                    "",
                    0,
                    KEEP,
                    {2},
                    {{"node", 0}, {"node", 1}}},
        RemovalCase{"OneNode", kThree, BY_NODE, "", 1, KEEP, {0, 2}, {{"node", 1}}},
        RemovalCase{"AllInListOrder",
                    {{"pelvis", ""}, {"hand", ""}, {"center", ""}},
                    ALL,
                    "",
                    0,
                    KEEP,
                    {},
                    {{"node", 0}, {"node", 1}, {"node", 2}}},
        RemovalCase{"ReplacedFactory", kThree, BY_LINK, "hand", 0, REPLACE, {2}, {{"other", 0}, {"other", 1}}},
        RemovalCase{"ReplacedFactoryAll", kThree, ALL, "", 0, REPLACE, {}, {{"other", 0}, {"other", 1}, {"other", 2}}},
        RemovalCase{"UnmappedDropsSilently", kThree, BY_LINK, "hand", 0, UNMAP, {2}, {}},
        RemovalCase{"UnmappedAll", kThree, ALL, "", 0, UNMAP, {}, {}}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.title; });

TEST(Decoration, RemovalByNullNodeDoesNothing) {
  DecoRig rig;
  rig.add("hand", "node");
  // The cast picks the overload that takes a node; a bare nullptr would also fit the one that
  // takes a string.
  rig.state->removeDecoration(static_cast<Ogre::SceneNode*>(nullptr));
  EXPECT_EQ(rig.state->getDecorationList().size(), 1u);
  EXPECT_TRUE(rig.log.lines.empty());
}

// Checks the whole chain from animation time to bone pose to decoration. The steps have to run in
// this order: advance the avatar, pose the skeleton, then update the decorations from the bones.
TEST(Decoration, BoneDecorationFollowsTheBoneAfterAnAnimationStep) {
  DecoRig rig;
  rig.dress();
  rig.state->setPosition(Ogre::Vector3(10, 0, 5));
  Ogre::SceneNode* hand = rig.add("hand", "node");
  Ogre::SceneNode* pelvis = rig.add("pelvis", "node");
  Ogre::Entity* source = rig.avatar->getSkinSource();
  ASSERT_NE(source, nullptr);

  rig.state->play("A", true, 0.0f);
  rig.skin.system->updateAvatar(1.0f);  // half of "A": the tip moves by (0.5, 0, 0)
  // No frame is rendered in this test, and rendering is when Ogre normally poses the skeleton. The
  // states are therefore applied by hand before the decorations are updated.
  source->getSkeleton()->setAnimationState(*source->getAllAnimationStates());
  rig.skin.system->updateDecoration();

  Ogre::Bone* tip = source->getSkeleton()->getBone("tip");
  EXPECT_TRUE(hand->getPosition().positionEquals(tip->_getDerivedPosition(), 1e-4f));
  // The tip rests at (0, 1, 0), and half of "A" adds (0.5, 0, 0).
  EXPECT_TRUE(hand->getPosition().positionEquals(Ogre::Vector3(0.5f, 1, 0), 1e-4f));
  EXPECT_TRUE(hand->getOrientation().equals(tip->_getDerivedOrientation(), Ogre::Radian(1e-4f)));
  EXPECT_TRUE(pelvis->getPosition().positionEquals(Ogre::Vector3::ZERO, 1e-4f));
  // The avatar stands at (10, 0, 5), so (0.5, 1, 0) in its space is (10.5, 1, 5) on the stage.
  EXPECT_TRUE(worldPos(hand).positionEquals(Ogre::Vector3(10.5f, 1, 5), 1e-4f));

  // The last part goes: no skin source, the decorations stay where they were.
  EXPECT_THROW(meshOf(rig.avatar)->setSkin("body", "no_such_mesh"), Ogre::Exception);
  ASSERT_EQ(rig.avatar->getSkinSource(), nullptr);
  rig.skin.system->updateDecoration();
  EXPECT_TRUE(hand->getPosition().positionEquals(Ogre::Vector3(0.5f, 1, 0), 1e-4f));
}

// The node gets a position and a turn that differ from the defaults, so an update that reset it to
// the origin or to identity would show.
TEST(Decoration, BoneDecorationWithoutSkinSourceIsNotMoved) {
  DecoRig rig;
  Ogre::SceneNode* hand = rig.add("hand", "node");
  const Ogre::Quaternion q(Ogre::Degree(30), Ogre::Vector3::UNIT_Y);
  hand->setPosition(3, 4, 5);
  hand->setOrientation(q);
  rig.skin.system->updateDecoration();
  EXPECT_EQ(hand->getPosition(), Ogre::Vector3(3, 4, 5));
  EXPECT_TRUE(hand->getOrientation().equals(q, Ogre::Radian(1e-5f)));
}

// The system works out no position for a user link. The node's own (1, 2, 3) and the listener's
// (7, 8, 9) differ, so the final position tells who placed it.
TEST(Decoration, UserLinkGoesToTheListenerOnly) {
  DecoRig rig;
  Ogre::SceneNode* node = rig.add("barycenter", "node");
  node->setPosition(1, 2, 3);
  rig.skin.system->updateDecoration();  // no listener: untouched
  EXPECT_EQ(node->getPosition(), Ogre::Vector3(1, 2, 3));

  rig.skin.system->setDecorationListener(&rig.listener);
  rig.skin.system->updateDecoration();
  ASSERT_EQ(rig.listener.calls.size(), 1u);
  EXPECT_EQ(rig.listener.calls[0].avatar, rig.avatar);
  EXPECT_EQ(rig.listener.calls[0].target, "barycenter");
  EXPECT_EQ(rig.listener.calls[0].node, node);
  EXPECT_EQ(node->getPosition(), rig.listener.place);
}

TEST(Decoration, UnknownAnchorTargetDoesNothing) {
  DecoRig rig;
  rig.dress();
  // Writes through the returned reference, which bypasses configAABoxAlias, to get a box link
  // whose target is none of top, center or bottom.
  Ci::_tLinkInfo& odd = rig.skin.system->getLinkInfo("odd");
  odd = Ci::_tLinkInfo{Ci::LINK_AABOX, "middle", "odd"};
  Ogre::SceneNode* node = rig.add("odd", "node");
  // A link name that was never configured still yields a decoration, and the update leaves its
  // node where it is.
  Ogre::SceneNode* never = rig.add("unconfigured", "node");
  node->setPosition(1, 1, 1);
  never->setPosition(2, 2, 2);
  rig.skin.system->updateDecoration();
  EXPECT_EQ(node->getPosition(), Ogre::Vector3(1, 1, 1));
  EXPECT_EQ(never->getPosition(), Ogre::Vector3(2, 2, 2));
}

TEST(Decoration, AnchorsComeFromThePartsInTheAvatarSpace) {
  DecoRig rig;
  rig.dress();  // part bounds (-0.5, 0, -0.1) .. (0.5, 2, 0.1), padded on loading
  rig.state->setPosition(Ogre::Vector3(10, 0, 5));
  Ogre::Entity* part = meshOf(rig.avatar)->getSkin("body");
  // The expected heights are read from the loaded part because loading pads its bounds. The avatar
  // stands at y = 0, so these world heights are also heights in its own space. The padding is even
  // on both sides, which keeps the centre at y = 1.
  const Ogre::AxisAlignedBox box = part->getWorldBoundingBox(true);
  const float hi = box.getMaximum().y, lo = box.getMinimum().y;
  ASSERT_NEAR(hi, 2.0f, 0.05f);
  // Two anchors carry real entities on purpose. The quad of static.mesh is 2 high, so one placed
  // at hi reaches about hi + 2; if decorations counted towards the box, the top anchor would climb
  // with each pass. Repeating the update four times would reveal that drift.
  Ogre::SceneNode* center = rig.add("center", "entity", {"static.mesh"});
  Ogre::SceneNode* top = rig.add("centertop", "entity", {"static.mesh"});
  Ogre::SceneNode* bottom = rig.add("centerbottom", "node");
  const Ogre::Quaternion q(Ogre::Degree(45), Ogre::Vector3::UNIT_X);
  center->setOrientation(q);

  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    rig.skin.system->updateDecoration();
    EXPECT_TRUE(worldPos(center).positionEquals(Ogre::Vector3(10, 1, 5), 1e-4f));
    EXPECT_TRUE(worldPos(top).positionEquals(Ogre::Vector3(10, hi, 5), 1e-4f));
    EXPECT_TRUE(worldPos(bottom).positionEquals(Ogre::Vector3(10, lo, 5), 1e-4f));
  }
  // The world point (10, 1, 5) less the avatar's (10, 0, 5) leaves (0, 1, 0).
  EXPECT_TRUE(center->getPosition().positionEquals(Ogre::Vector3(0, 1, 0), 1e-4f));
  // Box anchors set the position only; the orientation given by the caller survives the updates.
  EXPECT_TRUE(center->getOrientation().equals(q, Ogre::Radian(1e-5f)));

  // Moved and scaled on the stage, the anchors follow.
  rig.state->setPosition(Ogre::Vector3(0, 0, -3));
  rig.state->setScale(Ogre::Vector3(2, 2, 2));
  rig.skin.system->updateDecoration();
  // The local height 1 is doubled by the scale to 2, and the avatar's new z is -3.
  EXPECT_TRUE(worldPos(center).positionEquals(Ogre::Vector3(0, 2, -3), 1e-4f));
  EXPECT_TRUE(worldPos(top).positionEquals(Ogre::Vector3(0, 2 * hi, -3), 1e-4f));
  EXPECT_TRUE(worldPos(bottom).positionEquals(Ogre::Vector3(0, 2 * lo, -3), 1e-4f));
}

// With no part there is no box to take an anchor from, so the node must keep its position and not
// jump to the origin.
TEST(Decoration, AnchorsWithoutPartsStayPut) {
  DecoRig rig;
  Ogre::SceneNode* center = rig.add("center", "node");
  center->setPosition(4, 4, 4);
  rig.skin.system->updateDecoration();
  EXPECT_EQ(center->getPosition(), Ogre::Vector3(4, 4, 4));
}

TEST(Decoration, CastShadowsReachesRegisteredFactoriesOnly) {
  DecoRig rig;
  Ci::CAvatarSystem* sys = rig.skin.system;
  NodeFactory gone("gone", "gone", &rig.log);
  sys->registerDecorationFactory("gone", &gone);
  Ogre::SceneNode* a = rig.add("hand", "entity", {"static.mesh"});
  Ogre::SceneNode* b = rig.add("center", "node");
  Ogre::SceneNode* c = rig.add("pelvis", "gone");
  ASSERT_TRUE(a && b && c);
  // Unmaps the factory while its decoration c is still recorded. From here on c has nobody to
  // receive its calls.
  sys->registerDecorationFactory("gone", nullptr);

  sys->setCastShadows(true, true);
  // The calls come in the order of adding. The decoration c is skipped, and does not stop the
  // loop.
  EXPECT_EQ(rig.log.lines, (Strings{"entity:cast", "node:cast"}));
  EXPECT_EQ(rig.log.nodes, (std::vector<Ogre::SceneNode*>{a, b}));
  EXPECT_TRUE(EntityFactory::entityOf(a)->getCastShadows());

  // Added later: the factory decides, nobody switches it.
  Ogre::SceneNode* d = rig.add("weapon", "entity", {"static.mesh"});
  EXPECT_EQ(rig.log.lines.size(), 2u);
  EXPECT_FALSE(EntityFactory::entityOf(d)->getCastShadows());

  sys->setCastShadows(false, false);
  // The second switch adds three lines for a, b and d, making five. The late decoration d takes
  // part now, since the call walks the decorations present at that time.
  EXPECT_EQ(rig.log.lines, (Strings{"entity:cast", "node:cast", "entity:nocast", "node:nocast", "entity:nocast"}));
  rig.state->removeAllDecoration();
  sys->registerDecorationFactory("gone", &gone);
  EXPECT_EQ(gone.live(), 1u);  // dropped without being handed back
  // The avatar dropped this record while its factory was unmapped, so the test has to free the
  // node itself.
  gone.destroyDecoration(c);
}

TEST(Decoration, HideAndDestroyReachTheDecorations) {
  DecoRig rig;
  rig.dress();
  // Counted after dressing, so it includes the body part. That is why the final count is one below
  // it.
  const size_t baseEntities = rig.skin.entityCount();
  Ogre::SceneNode* a = rig.add("hand", "entity", {"static.mesh"});
  Ogre::SceneNode* b = rig.add("center", "entity", {"static.mesh"});
  rig.add("barycenter", "node");
  // Only the two entity decorations add to the count; the one from "node" is a bare scene node.
  EXPECT_EQ(rig.skin.entityCount(), baseEntities + 2);

  rig.state->hide();
  EXPECT_FALSE(EntityFactory::entityOf(a)->getVisible());
  EXPECT_FALSE(EntityFactory::entityOf(b)->getVisible());
  rig.state->show();
  EXPECT_TRUE(EntityFactory::entityOf(a)->getVisible());

  rig.skin.remove(rig.avatar);
  // Keeps the destructor of DecoRig from removing the avatar again.
  rig.avatar = nullptr;
  // Removing the avatar hands its decorations back in the order they were added, without an
  // explicit removal by the test.
  EXPECT_EQ(rig.log.lines, (Strings{"entity:destroy", "entity:destroy", "node:destroy"}));
  EXPECT_EQ(rig.node.live(), 0u);
  EXPECT_EQ(rig.skin.entityCount(), baseEntities - 1);  // the part went with the avatar
}

// Neither configuring the alias nor adding the decoration checks the bone; the update is the first
// to fail. Dressing matters, because without a skin source the bone would not be looked up. Once
// the bad record is removed, updates work again.
TEST(Decoration, UnknownBoneRaisesTheEngineException) {
  DecoRig rig;
  rig.dress();
  rig.skin.system->configBoneAlias("tail", "no_such_bone");
  rig.add("tail", "node");
  EXPECT_THROW(rig.skin.system->updateDecoration(), Ogre::Exception);
  rig.state->removeDecoration(std::string("tail"));
  EXPECT_TRUE(rig.state->getDecorationList().empty());
  EXPECT_NO_THROW(rig.skin.system->updateDecoration());
}

}  // namespace
}  // namespace avatar_test
