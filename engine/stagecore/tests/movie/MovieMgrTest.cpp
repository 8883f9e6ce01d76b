#include <gtest/gtest.h>

#include "stagecore/Movie.h"

namespace {

// Without a video manager nothing plays, and the set is kept exactly.
TEST(MovieMgr, BookkeepingWithoutVideoManager) {
  Ci::CMovieMgr mgr(nullptr);
  Ci::CMovie* a = mgr.createMovie(L"/tmp/none-a.ogv");
  Ci::CMovie* b = mgr.createMovie(L"/tmp/none-b.ogv");
  EXPECT_EQ(mgr.movieCount(), 2u);
  EXPECT_TRUE(a->loop());
  a->loop(false);
  EXPECT_FALSE(a->loop());

  a->playInOverlay(0, 0, 100, 100);
  EXPECT_FALSE(a->playing());
  a->stop();  // idle: nothing
  EXPECT_FALSE(a->playing());

  Ci::CMovie foreign(nullptr, nullptr, L"x");
  mgr.destroyMovie(&foreign);
  EXPECT_EQ(mgr.movieCount(), 2u);
  mgr.destroyMovie(b);
  EXPECT_EQ(mgr.movieCount(), 1u);
  mgr.update(0.016f);
  mgr.destroyAll();
  EXPECT_EQ(mgr.movieCount(), 0u);
  mgr.destroyAll();
  EXPECT_EQ(mgr.movieCount(), 0u);
}

// Movies left in the manager go with it (checked by the leak sanitizer).
TEST(MovieMgr, DestructorDeletesRemainingMovies) {
  auto* mgr = new Ci::CMovieMgr(nullptr);
  mgr->createMovie(L"a.ogv");
  mgr->createMovie(L"b.ogv");
  EXPECT_EQ(mgr->movieCount(), 2u);
  delete mgr;
}

}  // namespace
