#include <gmock/gmock.h>

#include <chrono>
#include <iostream>

#include "export/MovieSupport.h"
#include "support/MediaClaims.h"
#include "support/PeakMemory.h"
#include "vemra/module/DXSetup.h"

namespace VemraDX::test {
namespace {

using Clock = std::chrono::steady_clock;

class MovieClaimsTest : public ::testing::TestWithParam<ClaimFile> {
 protected:
  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
};

// A second of each file as a clip, with its sound when it has some.
TEST_P(MovieClaimsTest, AClipRefusesWhatTheDataCannotBackOrReadsItAtItsCost) {
  const ClaimFile& file = GetParam();
  auto clip = std::make_shared<TestClip>();
  clip->video = file.make(folder);
  const std::string movie = folder / "movie.mp4";
  // An export takes much memory of its own (the encoder, the renderer, their threads), so the clip
  // is held against a real one of the same length, exported before it in the same process.
  auto real = std::make_shared<TestClip>();
  real->video = MakeVideo(folder / "real.mp4", {.size = {16, 16}, .sound = Tone{}.Source()});
  const PeakMemory realMemory;
  MakeMovie({real}, folder / "real-movie.mp4");
  const double realMegabytes = realMemory.GrowthMegabytes();
  const PeakMemory memory;
  const auto started = Clock::now();
  std::string refusal = "made";
  try {
    MakeMovie({clip}, movie);
  } catch (const Exception& failure) {
    refusal = failure.what();
  }
  const std::chrono::duration<double> took = Clock::now() - started;
  std::cout << file.name << ": " << refusal << ", +" << memory.GrowthMegabytes()
            << " MB after a real clip's +" << realMegabytes << " MB, " << took.count() << " s\n";
  if (file.IsReal()) {
    EXPECT_EQ(refusal, "made");
    EXPECT_THAT(ProbeVideo(movie), ::testing::EndsWith(",30"));
  } else {
    EXPECT_LT(memory.GrowthMegabytes(), realMegabytes + WithSanitizerMemory(ClaimMegabytes));
    EXPECT_LT(took.count(), HangSeconds);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MovieClaimsTest, ::testing::ValuesIn(ClaimFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace VemraDX::test
