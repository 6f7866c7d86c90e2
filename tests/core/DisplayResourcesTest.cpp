/*
 * Drives one display resources object directly, without a panel, and checks the sizes it accepts,
 * what the video flag changes and how often recreation is tried. Each test gets a fresh object
 * from the fixture and creates its target itself, so the calls within a test build on the state
 * left by earlier ones.
 */
#include <cmath>

#include "support/Expect.h"
#include "support/Picture.h"
#include "vemra/core/DXDisplayResources.h"
#include "vemra/core/DeviceLoss.h"
#include "vemra/platform/base/Async.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::test {
namespace {

using platform::testing::Fault;

struct DisplayResources : ::testing::Test {
  SizeU PixelSize() const { return resources.GetDeviceContext().GetBitmap()->GetPixelSize(); }

  DXDisplayResources resources{DXFactories::CreateForHolder()};
};

TEST_F(DisplayResources, SizesAreClampedOrRefused) {
  ASSERT_EQ(resources.CreateSwapChainResources(false, 0.4, 300, 1, 1), S_OK);
  // The width of 0.4 is raised to one pixel; below, a negative width and a scale that is not a
  // number end the same way.
  EXPECT_EQ(PixelSize(), (SizeU{1, 300}));
  ASSERT_EQ(resources.CreateSwapChainResources(false, -5, 300, 1, NAN), S_OK);
  EXPECT_EQ(PixelSize(), (SizeU{1, 1}));
  // 16385 is one more than the largest texture side without video, 16384. A refusal also drops the
  // target that the call before had made.
  for (const double width : {16385.0, 4294967295.0, 1e300}) {
    EXPECT_EQ(resources.CreateSwapChainResources(false, width, 10, 1, 1), E_INVALIDARG);
    EXPECT_FALSE(resources.IsReady());
    EXPECT_FALSE(resources.SwapChain());
  }
  ASSERT_EQ(resources.CreateSwapChainResources(false, 1000, 500, 1.4F, 1.4F), S_OK);
  EXPECT_EQ(PixelSize(), (SizeU{1400, 700}));
  // 96 DPI times 1.4.
  EXPECT_FLOAT_EQ(resources.GetDeviceContext().GetDpi().x, 134.4F);
}

TEST_F(DisplayResources, VideoDecidesTheFeatureLevelAndTheManager) {
  std::shared_ptr<ID3DDeviceHandle> handle;
  EXPECT_EQ(resources.GetMaxTextureSize(), 2048U);
  EXPECT_EQ(resources.AcquireDeviceHandle(handle), E_NOT_VALID_STATE);
  EXPECT_EQ(resources.DeviceResources().ValidateDevice(), S_FALSE);

  ASSERT_EQ(resources.CreateSwapChainResources(false, 10, 10, 1, 1), S_OK);
  EXPECT_EQ(resources.GetMaxTextureSize(), 16384U);
  EXPECT_FALSE(resources.GetDxgiDeviceManager());

  ASSERT_EQ(resources.CreateSwapChainResources(true, 10, 10, 1, 1), S_OK);
  ASSERT_EQ(resources.AcquireDeviceHandle(handle), S_OK);
  // The lock waits while the handle is held, so the handle must go before Get, which would
  // otherwise never return.
  const auto engine = RunAsync([&] { (void)resources.GetDxgiDeviceManager()->LockDevice(); });
  EXPECT_FALSE(engine->WaitFor(20ms));
  handle.reset();
  engine->Get();

  resources.ReleaseDisplayResources();
  // The limit still follows the last video choice after the release, not the initial 2048.
  EXPECT_EQ(resources.GetMaxTextureSize(), 4096U);
}

TEST_F(DisplayResources, RecreationTriesAgainWithinABound) {
  // With a bound of 3 this makes 5 failures: the first call uses up 3, and the second meets 2 and
  // succeeds on its last attempt.
  const Fault fault(Call::CreateSwapChain, DXGI_ERROR_DEVICE_RESET, 2 * MaxDeviceAttempts - 1);
  EXPECT_EQ(resources.RecreateDisplayResources(false, 10, 10, 1, 1), DXGI_ERROR_DEVICE_RESET);
  EXPECT_EQ(resources.RecreateDisplayResources(false, 10, 10, 1, 1), S_OK);
}

}  // namespace
}  // namespace VemraDX::test
