#include "platform/PostedBlocks.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/fake/FakeMainLoop.h"

namespace brindlow {
namespace {

TEST(PostedBlocks, RunOnALaterTurnInOrderAndNeverOnceTheirOwnerIsGone) {
  fake::FakeMainLoop loop;
  std::vector<int> runs;
  std::optional<platform::PostedBlocks> blocks(std::in_place, loop);
  blocks->post([&] { runs.push_back(1); });
  blocks->post([&] { runs.push_back(2); });
  EXPECT_TRUE(runs.empty());  // never inside the call
  loop.runPosted();
  EXPECT_EQ(runs, (std::vector<int>{1, 2}));

  blocks->post([&] { runs.push_back(3); });
  blocks.reset();
  loop.runPosted();
  EXPECT_EQ(runs, (std::vector<int>{1, 2}));

  // A block that ends its owner: the ones behind it stay unrun.
  blocks.emplace(loop);
  blocks->post([&] {
    runs.push_back(4);
    blocks.reset();
  });
  blocks->post([&] { runs.push_back(5); });
  loop.runPosted();
  EXPECT_EQ(runs, (std::vector<int>{1, 2, 4}));
}

}  // namespace
}  // namespace brindlow
