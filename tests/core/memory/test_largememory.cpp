// The keeper of freed large memory: freed blocks come back, touched, for the
// next request that fits; what is kept stays within the one budget.
#include "memory/largememory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zuv;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

class LargeMemory : public ::testing::Test {
 protected:
  void SetUp() override { ReleaseKeptMemory(); }
  void TearDown() override { ReleaseKeptMemory(); }
};

// A freed block comes back for the next request it fits, with its bytes
// still there (touched memory, no fresh faults). The system may map a fresh
// block where an old one was, so the bytes tell kept from fresh, not the
// addresses.
TEST_F(LargeMemory, FreedBlocksAreHandedOutAgain) {
  char* a = static_cast<char*>(AllocateLarge(4 * kMiB));
  std::memset(a, 'x', 4 * kMiB);
  FreeLarge(a, 4 * kMiB);
  EXPECT_EQ(KeptLargeMemory(), 4 * kMiB);
  char* b = static_cast<char*>(AllocateLarge(4 * kMiB - 100));  // the same huge-page length
  EXPECT_EQ(b, a);
  EXPECT_EQ(b[4 * kMiB - 101], 'x');
  EXPECT_EQ(KeptLargeMemory(), 0u);
  char* c = static_cast<char*>(AllocateLarge(4 * kMiB));  // the kept one is in use
  EXPECT_EQ(c[0], 0);
  FreeLarge(b, 4 * kMiB - 100);
  FreeLarge(c, 4 * kMiB);

  // Small blocks come from the heap as always.
  void* small = AllocateLarge(1000);
  ASSERT_NE(small, nullptr);
  FreeLarge(small, 1000);
}

// A request takes the smallest kept block that is long enough, and the rest
// of that block stays kept; one that no block covers takes the largest and
// makes it longer, its touched pages kept.
TEST_F(LargeMemory, BlocksAreSplitAndGrown) {
  char* big = static_cast<char*>(AllocateLarge(8 * kMiB));
  char* mid = static_cast<char*>(AllocateLarge(6 * kMiB));
  std::memset(big, 'b', 8 * kMiB);
  std::memset(mid, 'm', 6 * kMiB);
  FreeLarge(big, 8 * kMiB);
  FreeLarge(mid, 6 * kMiB);
  char* p = static_cast<char*>(AllocateLarge(3 * kMiB));  // 4 MiB of the 6 MiB block
  EXPECT_EQ(p[0], 'm');
  EXPECT_EQ(p[4 * kMiB - 1], 'm');
  EXPECT_EQ(KeptLargeMemory(), 10 * kMiB);
  char* q = static_cast<char*>(AllocateLarge(10 * kMiB));  // nothing kept is long enough
  EXPECT_EQ(q[0], 'b');
  EXPECT_EQ(q[8 * kMiB - 1], 'b');
  EXPECT_EQ(q[10 * kMiB - 1], 0);
  EXPECT_EQ(KeptLargeMemory(), 2 * kMiB);
  char* r = static_cast<char*>(AllocateLarge(2 * kMiB));  // the rest of the 6 MiB block
  EXPECT_EQ(r[0], 'm');
  EXPECT_EQ(KeptLargeMemory(), 0u);
  FreeLarge(p, 3 * kMiB);
  FreeLarge(q, 10 * kMiB);
  FreeLarge(r, 2 * kMiB);
}

// Many blocks freed at once: the oldest go back, so that what is kept stays
// within the budget, and everything still kept is handed out again without
// clashing.
TEST_F(LargeMemory, WhatIsKeptStaysWithinTheBudget) {
  std::vector<char*> blocks;
  for (int i = 0; i < 200; ++i) {  // 400 MiB, each marked
    blocks.push_back(static_cast<char*>(AllocateLarge(2 * kMiB)));
    blocks.back()[0] = 1;
  }
  for (char* p : blocks) FreeLarge(p, 2 * kMiB);
  EXPECT_GT(KeptLargeMemory(), 0u);
  EXPECT_LE(KeptLargeMemory(), kFreedMemoryBudget - kHeapKeep);
  std::vector<char*> again;
  std::size_t kept = 0;
  for (int i = 0; i < 200; ++i) {
    again.push_back(static_cast<char*>(AllocateLarge(2 * kMiB)));
    kept += again.back()[0] == 1;
    again.back()[0] = 0;
  }
  EXPECT_GT(kept, 0u);
  EXPECT_LE(kept * 2 * kMiB, kFreedMemoryBudget - kHeapKeep);
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
  for (char* p : again) FreeLarge(p, 2 * kMiB);

  // Of a block larger than the budget, its first part is kept.
  ReleaseKeptMemory();
  EXPECT_EQ(KeptLargeMemory(), 0u);
  const std::size_t huge = kFreedMemoryBudget + 2 * kMiB;
  char* h = static_cast<char*>(AllocateLarge(huge));
  h[0] = 'h';
  h[huge - 1] = 'h';
  FreeLarge(h, huge);
  EXPECT_EQ(KeptLargeMemory(), kFreedMemoryBudget - kHeapKeep);
  char* again2 = static_cast<char*>(AllocateLarge(huge));
  EXPECT_EQ(again2[0], 'h');
  EXPECT_EQ(again2[huge - 1], 0);
  FreeLarge(again2, huge);
}

// A block made longer keeps its bytes (a growing result keeps its rows).
TEST_F(LargeMemory, ResizingKeepsTheBytes) {
  for (std::size_t from : {std::size_t(1000), 2 * kMiB}) {
    for (std::size_t to : {3 * kMiB, 64 * kMiB}) {
      char* p = static_cast<char*>(AllocateLarge(from));
      for (std::size_t i = 0; i < from; i += 997) p[i] = char(i % 251);
      p = static_cast<char*>(ResizeLarge(p, from, to));
      for (std::size_t i = 0; i < from; i += 997) ASSERT_EQ(p[i], char(i % 251)) << from << " -> " << to;
      p[to - 1] = 1;
      FreeLarge(p, to);
    }
  }
}

}  // namespace
