#include "fwtesting/HeapPages.h"
#include "platform/KxHeapTrim.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using fwtest::residentBytes;
using fwtest::SmallBlocks;

// The free memory is taken as blocks without growing the heap, their pages
// go back from another thread, and the heap is whole after: the blocks
// free, a trim walks it, and its memory is handed out again.
TEST(KxHeapTrim, FreeMemoryTakenAsBlocksGivesItsPagesBackFromAnotherThread)
{
  if (!KxHeapTrim::isActive())
    GTEST_SKIP() << "the heap is a sanitizer's";
  if (!fwtest::allocatesFromTheHeap())
    GTEST_SKIP() << "earlier tests had this thread moved to another arena than the heap";
  const size_t freed = 32u << 20;
  // Laid out together at the heap's top, past what earlier tests left.
  fwtest::HeapHoles holes;
  SmallBlocks range(freed);
  if (range.high > uintptr_t(KxHeapTrim::heapEnd()))
  {
    range.freeBlocks();
    free(range.pin);
    GTEST_SKIP() << "the heap could not grow in place (a mapping earlier tests made lies past "
                    "its end): its blocks went to mappings of their own";
  }
  range.freeBlocks();
  const size_t span = range.high - range.low;
  EXPECT_GT(residentBytes(range.low, range.high), span * 9 / 10);

  std::vector<KxHeapTrim::Block> blocks;
  blocks.reserve(4096);
  // The pass that finds no more free memory grows the heap for its last
  // block, which it gives back; a later pass takes none from there.
  const void *top = KxHeapTrim::heapEnd();
  size_t taken = 0;
  for (size_t blockBytes : {size_t(120 * 1024), size_t(16 * 1024)})
  {
    size_t slice;
    do
    {
      slice = KxHeapTrim::takeFreeBlocks(&blocks, blockBytes, 64, freed * 2, top);
      taken += slice;
    } while (slice == 64 * blockBytes);
  }
  size_t inRange = 0;
  for (const KxHeapTrim::Block &block : blocks)
  {
    ASSERT_LE(uintptr_t(block.at) + block.bytes, uintptr_t(top)) << "a block the heap grew for";
    if (uintptr_t(block.at) >= range.low && uintptr_t(block.at) + block.bytes <= range.high + 64)
      inRange += block.bytes;
  }
  EXPECT_GE(taken, inRange);
  EXPECT_GT(inRange, freed * 9 / 10) << "the blocks are not the memory freed";

  std::thread other([&blocks] { KxHeapTrim::dropPages(blocks); });
  other.join();
  // A block's first and last pages hold the heap's words and stay.
  EXPECT_LT(residentBytes(range.low, range.high), span / 10);
  const KxHeapTrim::Block &some = blocks[blocks.size() / 2];
  const unsigned char *middle = static_cast<unsigned char *>(some.at) + some.bytes / 2;
  EXPECT_EQ(0, *middle) << "a dropped page reads as zeros";

  KxHeapTrim::freeBlocks(&blocks);
  EXPECT_TRUE(blocks.empty());
  malloc_trim(0);
  std::vector<void *> again;
  again.reserve(freed / 200 + 1);
  size_t againInRange = 0;
  for (size_t total = 0; total < freed; total += 200)
  {
    again.push_back(malloc(200));
    std::memset(again.back(), 2, 200);
    againInRange += uintptr_t(again.back()) >= range.low && uintptr_t(again.back()) < range.high;
  }
  EXPECT_GT(againInRange, again.size() * 9 / 10) << "the memory freed is not handed out again";
  for (void *block : again)
    free(block);
  free(range.pin);
}

// Under a sanitizer the heap is not the C library's: nothing is taken.
TEST(KxHeapTrim, NothingIsTakenFromASanitizersHeap)
{
  if (KxHeapTrim::isActive())
    GTEST_SKIP() << "the heap is the C library's";
  std::vector<KxHeapTrim::Block> blocks;
  EXPECT_EQ(0u,
            KxHeapTrim::takeFreeBlocks(&blocks, 16 * 1024, 64, 1u << 30, KxHeapTrim::heapEnd()));
  EXPECT_TRUE(blocks.empty());
}
