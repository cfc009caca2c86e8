#include "catalog/largearray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zuv;

namespace {

// A freed scratch block comes back for the next request of its size, with
// its bytes still there (touched memory, no fresh faults); a block too big
// to keep goes back to the system, and asking again gives fresh (cleared)
// memory. The system may map a fresh block where an old one was, so the
// bytes tell kept from fresh, not the addresses.
TEST(LargeMemory, FreedScratchBlocksAreHandedOutAgain) {
  constexpr std::size_t kFour = std::size_t(4) << 20;
  char* a = static_cast<char*>(AllocateLarge(kFour));
  std::memset(a, 'x', kFour);
  FreeLarge(a, kFour);
  char* b = static_cast<char*>(AllocateLarge(kFour - 100));  // the same huge-page length
  EXPECT_EQ(b, a);
  EXPECT_EQ(b[kFour - 101], 'x');
  char* c = static_cast<char*>(AllocateLarge(kFour));  // the kept one is in use
  EXPECT_EQ(c[0], 0);
  FreeLarge(b, kFour - 100);
  FreeLarge(c, kFour);

  constexpr std::size_t kHuge = std::size_t(64) << 20;
  char* big = static_cast<char*>(AllocateLarge(kHuge));
  std::memset(big, 'y', kHuge);
  FreeLarge(big, kHuge);
  char* again = static_cast<char*>(AllocateLarge(kHuge));
  EXPECT_EQ(again[0], 0);
  EXPECT_EQ(again[kHuge - 1], 0);
  FreeLarge(again, kHuge);

  // Small blocks come from the heap as always.
  void* small = AllocateLarge(1000);
  ASSERT_NE(small, nullptr);
  FreeLarge(small, 1000);
}

// Many blocks freed at once: the oldest go back, so that what is kept stays
// bounded, and everything still kept is handed out again without clashing.
TEST(LargeMemory, WhatIsKeptIsBounded) {
  constexpr std::size_t kTwo = std::size_t(2) << 20;
  std::vector<char*> blocks;
  for (int i = 0; i < 200; ++i) {  // 400 MiB, each marked
    blocks.push_back(static_cast<char*>(AllocateLarge(kTwo)));
    blocks.back()[0] = 1;
  }
  for (char* p : blocks) FreeLarge(p, kTwo);
  std::vector<char*> again;
  int kept = 0;
  for (int i = 0; i < 200; ++i) {
    again.push_back(static_cast<char*>(AllocateLarge(kTwo)));
    kept += again.back()[0] == 1;
    again.back()[0] = 0;
  }
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 64);  // at most 128 MiB of 2 MiB blocks
  std::sort(again.begin(), again.end());
  EXPECT_EQ(std::adjacent_find(again.begin(), again.end()), again.end());
  for (char* p : again) FreeLarge(p, kTwo);
}

}  // namespace
