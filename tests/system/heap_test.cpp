/*
 * Allocates from the process, local and global heaps and checks zero filling, blocks of no bytes
 * and the freeing of null.
 */
#include <gtest/gtest.h>

#include "win/heap.h"

namespace {

TEST(Heap, ZeroMemoryFlagsClearTheBlock) {
  auto* heap = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 2224));
  auto* local = static_cast<unsigned char*>(LocalAlloc(LPTR, 512));
  auto* global = static_cast<unsigned char*>(GlobalAlloc(GPTR, 64));
  // The loops below read through all three pointers, so a failed allocation has to stop the test
  // here.
  ASSERT_TRUE(heap && local && global);
  for (int i = 0; i < 2224; ++i) ASSERT_EQ(heap[i], 0) << i;
  for (int i = 0; i < 512; ++i) ASSERT_EQ(local[i], 0) << i;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(global[i], 0) << i;
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, heap));
  // LocalFree and GlobalFree report success with null, the opposite of HeapFree.
  EXPECT_EQ(LocalFree(local), nullptr);
  EXPECT_EQ(GlobalFree(global), nullptr);
}

TEST(Heap, ZeroBytesStillGiveABlockAndFreeingNothingIsFine) {
  void* block = HeapAlloc(GetProcessHeap(), 0, 0);
  EXPECT_NE(block, nullptr);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, nullptr));
  EXPECT_EQ(HeapAlloc(nullptr, 0, 8), nullptr);
}

}  // namespace
