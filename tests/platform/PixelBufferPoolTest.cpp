/*
 * Checks how PixelBufferPool recycles memory: a buffer goes back when its last shared pointer is
 * let go, and is handed out again only for the same size and format. Recycled memory keeps its old
 * bytes, while new memory is zeroed.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include "support/Expect.h"
#include "vemra/platform/base/PixelBufferPool.h"

namespace VemraDX::test {
namespace {

using platform::PixelBuffer;
using platform::PixelBufferPool;
using platform::PixelFormat;

TEST(PixelBufferPool, GivesMemoryAgainOnlyOnceItIsLetGo) {
  PixelBufferPool pool;
  const SizeU size{64, 36};
  auto first = pool.Take(size, PixelFormat::BGR32);
  const std::uint8_t* memory = first->Row(0);
  // Marks the memory, so that the checks below can tell recycled bytes from new ones.
  first->Row(0)[0] = 7;
  const auto second = pool.Take(size, PixelFormat::BGR32);
  EXPECT_NE(second->Row(0), memory);
  EXPECT_EQ(second->Row(0)[0], 0);

  first.reset();
  const auto again = pool.Take(size, PixelFormat::BGR32);
  EXPECT_EQ(again->Row(0), memory);
  EXPECT_EQ(again->Row(0)[0], 7);  // What it held: the caller overwrites it.
}

TEST(PixelBufferPool, AnotherSizeOrFormatIsNewAndZeroed) {
  PixelBufferPool pool;
  auto used = pool.Take({64, 36}, PixelFormat::BGR32);
  std::fill(used->Bytes().begin(), used->Bytes().end(), std::uint8_t{9});
  used.reset();
  // Each case changes one thing, first the width and then the format, so a match on either alone
  // would not pass.
  for (const auto& [size, format] : {std::pair{SizeU{32, 36}, PixelFormat::BGR32},
                                     std::pair{SizeU{64, 36}, PixelFormat::PBGRA32}}) {
    const auto fresh = pool.Take(size, format);
    EXPECT_EQ(fresh->Size(), size);
    EXPECT_EQ(fresh->Format(), format);
    EXPECT_EQ(std::count(fresh->Bytes().begin(), fresh->Bytes().end(), 0), fresh->Bytes().size());
  }
}

TEST(PixelBufferPool, PicturesComeBackFromAnyThreadAndMayOutliveThePool) {
  std::shared_ptr<PixelBuffer> kept;
  {
    PixelBufferPool pool;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      auto picture = pool.Take({16, 16}, PixelFormat::PBGRA32);
      // The picture is moved in, so the thread holds the last reference and the reset gives the
      // memory back from there.
      threads.emplace_back([held = std::move(picture), i]() mutable {
        held->Row(0)[0] = static_cast<std::uint8_t>(i);
        held.reset();
      });
    }
    for (auto& thread : threads) thread.join();
    // Leaves the scope after the pool is gone, and must still be usable.
    kept = pool.Take({16, 16}, PixelFormat::PBGRA32);
  }
  EXPECT_EQ(kept->Width(), 16u);
}

}  // namespace
}  // namespace VemraDX::test
