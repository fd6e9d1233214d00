#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/status.h"
#include "core/system/system.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace block_registry_test_cases {
namespace {

class BlockRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { sys_ = IpiOpenSystem(nullptr); ASSERT_NE(sys_, nullptr); }
  void TearDown() override { EXPECT_EQ(IpiCloseSystem(sys_), 0); }
  IpiSystem* sys_ = nullptr;
};

TEST_F(BlockRegistryTest, BlocksAreZeroedAndRoundedUpToFourBytes) {
  auto* bytes = static_cast<unsigned char*>(IpiAlloc(sys_, 5));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memset(bytes, 0xAB, 8);  // all 8 bytes are the caller's (the sanitizer build checks)
  IpiFree(sys_, bytes);
}

TEST_F(BlockRegistryTest, TheRegistryHolds16384BlocksAndReusesTheFirstFreeSlot) {
  std::vector<void*> blocks;
  for (size_t i = 0; i < kRegistrySlots; ++i) {
    void* block = IpiAlloc(sys_, 4);
    ASSERT_NE(block, nullptr) << i;
    blocks.push_back(block);
  }
  EXPECT_EQ(IpiAlloc(sys_, 4), nullptr);
  EXPECT_EQ(IpiGetLastError(sys_), kIpiSystemFailure);

  IpiFree(sys_, blocks[100]);
  IpiFree(sys_, blocks[7000]);
  void* again = IpiAlloc(sys_, 4);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(sys_->registry[100], again);
  blocks[100] = again;
  blocks[7000] = nullptr;
  for (void* block : blocks) IpiFree(sys_, block);
}

TEST_F(BlockRegistryTest, AHugeSizeFailsWithMinusOne) {
  EXPECT_EQ(IpiAlloc(sys_, SIZE_MAX), nullptr);
  EXPECT_EQ(IpiGetLastError(sys_), kIpiSystemFailure);
  EXPECT_EQ(IpiAlloc(sys_, SIZE_MAX - 2), nullptr);
}

TEST_F(BlockRegistryTest, NullForeignAndRepeatedFreesAreIgnored) {
  void* kept = IpiAlloc(sys_, 16);
  ASSERT_NE(kept, nullptr);
  IpiFree(sys_, nullptr);
  void* block = IpiAlloc(sys_, 32);
  ASSERT_NE(block, nullptr);
  IpiFree(sys_, block);
  IpiFree(sys_, block);  // a second free finds nothing registered
  int foreign = 0;
  IpiFree(sys_, &foreign);
  // Only the one real free took effect, and none of the others reported.
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(sys_->block_slots.size(), 1u);
  EXPECT_EQ(sys_->block_slots.count(kept), 1u);
  EXPECT_EQ(IpiGetLastError(sys_), 0);
  IpiFree(sys_, kept);
  EXPECT_TRUE(sys_->block_slots.empty());
}

// A freed block may come back for the next request of about its size: it
// comes back zeroed however it was written, on either side of the sizes kept.
TEST_F(BlockRegistryTest, AReusedBlockIsZeroedAgain) {
  for (size_t size : {size_t{1}, size_t{5}, size_t{16}, size_t{17}, size_t{64}, size_t{511}, size_t{512},
                      size_t{513}, size_t{4096}}) {
    SCOPED_TRACE(size);
    const size_t usable = (size + 3) / 4 * 4;
    auto* first = static_cast<unsigned char*>(IpiAlloc(sys_, size));
    ASSERT_NE(first, nullptr);
    std::memset(first, 0xC3, usable);
    IpiFree(sys_, first);
    auto* again = static_cast<unsigned char*>(IpiAlloc(sys_, size));
    ASSERT_NE(again, nullptr);
    for (size_t i = 0; i < usable; ++i) ASSERT_EQ(again[i], 0) << i;
    IpiFree(sys_, again);
  }
}

// A block freed twice is given out once: the next two requests of its size
// get two different blocks.
TEST_F(BlockRegistryTest, ABlockFreedTwiceComesBackOnce) {
  void* block = IpiAlloc(sys_, 48);
  ASSERT_NE(block, nullptr);
  IpiFree(sys_, block);
  IpiFree(sys_, block);
  void* first = IpiAlloc(sys_, 48);
  void* second = IpiAlloc(sys_, 48);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  std::memset(first, 0x11, 48);
  EXPECT_EQ(static_cast<unsigned char*>(second)[0], 0);
  IpiFree(sys_, first);
  IpiFree(sys_, second);
}

// Many blocks of mixed sizes freed in a shuffled order: each free finds its
// block and only that one, and the slots left are the blocks not yet freed.
TEST_F(BlockRegistryTest, BlocksFreedInAnyOrderLeaveTheOthersRegistered) {
  std::mt19937 random(5);
  std::vector<void*> blocks;
  for (int i = 0; i < 3000; ++i) {
    void* block = IpiAlloc(sys_, 1 + random() % 700);
    ASSERT_NE(block, nullptr) << i;
    blocks.push_back(block);
  }
  std::vector<size_t> order(blocks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  std::vector<bool> is_freed(blocks.size(), false);
  for (size_t n = 0; n < order.size(); ++n) {
    IpiFree(sys_, blocks[order[n]]);
    is_freed[order[n]] = true;
    if (n % 500 == 499 || n + 1 == order.size()) {
      size_t live = 0;
      for (size_t i = 0; i < blocks.size(); ++i) {
        if (is_freed[i]) continue;
        ++live;
        ASSERT_EQ(sys_->block_slots.count(blocks[i]), 1u) << "block " << i << " after " << n + 1 << " frees";
        ASSERT_EQ(sys_->registry[i], blocks[i]) << i;
      }
      ASSERT_EQ(sys_->block_slots.size(), live);
    }
  }
  EXPECT_TRUE(sys_->block_slots.empty());
  EXPECT_EQ(IpiGetLastError(sys_), 0);
}

TEST(BlockRegistryCloseTest, TheCloseReleasesBlocksAndALateFreeDoesNothing) {
  IpiSystem* sys = IpiOpenSystem(nullptr);
  ASSERT_NE(sys, nullptr);
  const size_t before = IpiBlocksReleasedAtClose();
  void* kept = IpiAlloc(sys, 100);
  ASSERT_NE(IpiAlloc(sys, 200), nullptr);
  ASSERT_EQ(IpiCloseSystem(sys), 0);
  EXPECT_EQ(IpiBlocksReleasedAtClose(), before + 2);
  IpiFree(sys, kept);  // the context is closed: no double free (the sanitizer build checks)
}

}  // namespace
}  // namespace block_registry_test_cases
