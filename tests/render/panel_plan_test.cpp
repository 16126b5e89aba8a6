/*
 * Pins down, as truth tables, which sides have their black redirected, which go wholly to black,
 * which pages are fronts and which sides are rotated. The two black decisions take a type number,
 * whether the card is two-sided, a plan number and whether the side is the front. They are tested
 * over the same types and must stay in step with each other.
 */
#include "render/panel_plan.h"

#include <gtest/gtest.h>

namespace {

using render::RedirectsBlack;
using render::WholeSideToBlack;

TEST(PanelPlan, RedirectsBlackOneSided) {
  for (WORD type = 0; type <= 16; ++type) {
    const bool expected = type == 0 || type == 6 || type == 7 || type == 8 || type == 11 || type == 12;
    EXPECT_EQ(RedirectsBlack(type, false, 0, true), expected) << type;
  }
}

// Type 8 differs from the others: plan 2 redirects both sides and plan 1 neither, while types 0,
// 6, 7 and 11 redirect both under plan 1.
TEST(PanelPlan, RedirectsBlackTwoSided) {
  struct Case {
    WORD type, plan;
    bool front, back;
  } cases[] = {{0, 0, false, false}, {0, 1, true, true},  {0, 2, false, false}, {11, 1, true, true},
               {6, 0, false, false}, {6, 1, true, true},  {7, 0, true, false},  {7, 1, true, true},
               {12, 0, true, false}, {12, 2, false, false}, {8, 0, true, false}, {8, 1, false, false},
               {8, 2, true, true},   {8, 3, true, false}, {5, 0, false, false}, {1, 0, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(RedirectsBlack(c.type, true, c.plan, true), c.front) << c.type << "/" << c.plan;
    EXPECT_EQ(RedirectsBlack(c.type, true, c.plan, false), c.back) << c.type << "/" << c.plan;
  }
}

TEST(PanelPlan, WholeSideToBlack) {
  for (WORD type : {1, 3, 4, 9, 10, 14}) {
    EXPECT_TRUE(WholeSideToBlack(type, false, 0, true));
    EXPECT_TRUE(WholeSideToBlack(type, true, 0, false));
  }
  for (WORD type : {2, 5, 13, 15, 16})
    for (WORD plan = 0; plan < 4; ++plan) EXPECT_FALSE(WholeSideToBlack(type, true, plan, false));
  // For the types that also appear in the two-sided table above, the back goes wholly to black
  // exactly where it is not redirected: type 8 does so for plans 0, 1 and 3, not for 2. The front
  // does not.
  struct Case {
    WORD type, plan;
    bool back;
  } cases[] = {{0, 0, true},  {0, 1, false}, {0, 2, true},  {11, 2, true}, {6, 0, true},  {6, 1, false},
               {7, 0, true},  {7, 1, false}, {12, 0, true}, {8, 0, true},  {8, 1, true},  {8, 2, false},
               {8, 3, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(WholeSideToBlack(c.type, true, c.plan, false), c.back) << c.type << "/" << c.plan;
    EXPECT_FALSE(WholeSideToBlack(c.type, true, c.plan, true));
    EXPECT_FALSE(WholeSideToBlack(c.type, false, c.plan, true));
  }
}

TEST(PanelPlan, SidesAndRotation) {
  EXPECT_TRUE(render::IsFrontPage(false, 2));
  EXPECT_TRUE(render::IsFrontPage(true, 3));
  EXPECT_FALSE(render::IsFrontPage(true, 2));
  // On a two-sided card 1 rotates the front, 2 the back and 3 both; on a one-sided card any value
  // but 0 rotates.
  for (WORD r = 0; r < 4; ++r) {
    EXPECT_EQ(render::IsRotatedSide(r, false, true), r != 0);
    EXPECT_EQ(render::IsRotatedSide(r, true, true), r == 1 || r == 3);
    EXPECT_EQ(render::IsRotatedSide(r, true, false), r == 2 || r == 3);
  }
}

}  // namespace
