#include "platform/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace vardoke::platform {
namespace {

constexpr UINT kFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;

class GlobalMemoryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FailGlobalAllocAt(0);
    FailGlobalLockAt(0);
  }
};

TEST_F(GlobalMemoryTest, ZeroInitBlocksAreZeroFilledEvenWhenMemoryIsReused) {
  for (int round = 0; round < 2; ++round) {
    HGLOBAL h = GlobalAlloc(kFlags, 112000);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < 112000; ++i) {
      ASSERT_EQ(p[i], 0) << "byte " << i;
    }
    std::memset(p, 0xAB, 112000);  // dirty it for the next round
    EXPECT_EQ(GlobalFree(h), nullptr);
  }
}

TEST_F(GlobalMemoryTest, LocksAreCountedAndTheAddressStaysPut) {
  HGLOBAL h = GlobalAlloc(kFlags, 32);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLockCount(h), 0u);
  void* first = GlobalLock(h);
  EXPECT_EQ(GlobalLock(h), first);
  EXPECT_EQ(GlobalLock(h), first);
  EXPECT_EQ(GlobalLockCount(h), 3u);
  EXPECT_NE(GlobalUnlock(h), 0) << "still locked twice";
  EXPECT_NE(GlobalUnlock(h), 0);
  EXPECT_EQ(GlobalUnlock(h), 0) << "now unlocked";
  EXPECT_EQ(GlobalUnlock(h), 0) << "an unlocked block stays at 0";
  EXPECT_EQ(GlobalLockCount(h), 0u);
  GlobalLock(h);
  EXPECT_EQ(GlobalFree(h), nullptr) << "a locked block is freed all the same";
}

TEST_F(GlobalMemoryTest, FreedAndMadeUpHandlesAreRefusedWithoutBeingFollowed) {
  HGLOBAL freed = GlobalAlloc(kFlags, 32);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  HGLOBAL live = GlobalAlloc(kFlags, 32);  // may reuse the freed block's memory
  ASSERT_NE(live, nullptr);
  int local = 0;
  HGLOBAL madeUp = reinterpret_cast<HGLOBAL>(&local);
  for (HGLOBAL bad : {freed, madeUp, static_cast<HGLOBAL>(nullptr)}) {
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GlobalUnlock(bad), 0);
    EXPECT_EQ(GlobalLockCount(bad), 0u);
  }
  EXPECT_EQ(GlobalFree(freed), freed) << "a second free fails";
  EXPECT_EQ(GlobalFree(madeUp), madeUp);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalLockCount(live), 0u) << "the live block was not touched";
  EXPECT_EQ(GlobalFree(live), nullptr);
}

TEST_F(GlobalMemoryTest, InjectedFailuresHitExactlyTheCallAsked) {
  FailGlobalAllocAt(2);
  HGLOBAL a = GlobalAlloc(kFlags, 32);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(GlobalAlloc(kFlags, 32), nullptr);
  HGLOBAL b = GlobalAlloc(kFlags, 32);
  EXPECT_NE(b, nullptr) << "a fault fires once";

  FailGlobalLockAt(1);
  EXPECT_EQ(GlobalLock(a), nullptr);
  EXPECT_EQ(GlobalLockCount(a), 0u) << "a failed lock adds no lock";
  EXPECT_NE(GlobalLock(a), nullptr);

  FailGlobalLockAt(2);
  FailGlobalLockAt(0);
  EXPECT_NE(GlobalLock(b), nullptr) << "0 disarms";
  EXPECT_NE(GlobalLock(b), nullptr);
  GlobalFree(a);
  GlobalFree(b);
}

TEST_F(GlobalMemoryTest, ARequestBeyondAnyMemoryGivesANullHandle) {
  EXPECT_EQ(GlobalAlloc(kFlags, SIZE_MAX), nullptr);
  EXPECT_EQ(GlobalAlloc(kFlags, SIZE_MAX / 2), nullptr);
}

}  // namespace
}  // namespace vardoke::platform
