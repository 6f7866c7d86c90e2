/*
 * Drives the media engine through its public interfaces: load a stream, wait for an event in the
 * log, then seek, play or fetch a picture. Playback time comes from a manual clock, so it moves
 * only when a test advances it, and pictures carry their frame number. Further tests cover bad
 * input, shutdown, the letterbox around a picture, and the host and notify classes that wrap the
 * engine.
 */
#include "vemra/platform/media/IMFMediaEngine.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/MediaFixtures.h"
#include "support/Programs.h"
#include "support/SoundServer.h"
#include "vemra/module/DXSetup.h"
#include "vemra/platform/base/Clock.h"
#include "vemra/platform/base/StorageFile.h"
#include "vemra/platform/media/MediaTypes.h"
#include "vemra/playback/MediaEngineHost.h"
#include "vemra/playback/MediaEngineNotify.h"

namespace VemraDX::test {
namespace {

// Keeps the events, and asks the engine for its time from inside each: a lock of the engine that
// were held would deadlock there.
class EventLog final : public IMFMediaEngineNotify {
 public:
  HRESULT EventNotify(std::uint32_t event, std::uintptr_t param1, std::uint32_t param2) override {
    // The engine is created to wait for the stable state, and this handle is what it waits on, so
    // it is set before anything else.
    if (event == MF_MEDIA_ENGINE_EVENT_NOTIFYSTABLESTATE) SetEvent(param1);
    // Called before the log takes its own mutex, so that the log never holds a lock while it is
    // inside the engine.
    if (const auto engine = watched.lock()) (void)engine->GetCurrentTime();
    const std::lock_guard guard(mutex);
    events.push_back({event, param1, param2});
    changed.notify_all();
    return S_OK;
  }

  // Counts since the log was made, over all loads of a test.
  int Count(std::uint32_t event) const {
    const std::lock_guard guard(mutex);
    return static_cast<int>(
        std::ranges::count_if(events, [&](const Event& each) { return each.event == event; }));
  }

  // The parameters of the `n`th such event, counted from 1, once it has come.
  std::optional<std::pair<std::uintptr_t, std::uint32_t>> WaitFor(std::uint32_t event, int n = 1) {
    std::unique_lock guard(mutex);
    const auto nth = [&]() -> const Event* {
      int seen = 0;
      for (const Event& each : events) {
        // Points into the vector, which may move when it grows, so the result is used only under
        // the mutex and its values are copied out.
        if (each.event == event && ++seen == n) return &each;
      }
      return nullptr;
    };
    // Empty when the event has not come by the deadline; tests assert on that instead of hanging.
    if (!changed.wait_for(guard, Deadline, [&] { return nth() != nullptr; })) return {};
    return std::pair{nth()->param1, nth()->param2};
  }

  // Weak, because the engine is given the log as its callback and the two should not keep each
  // other alive. Until it is set, events are logged without asking for the time.
  std::weak_ptr<IMFMediaEngine> watched;

 private:
  struct Event {
    std::uint32_t event;
    std::uintptr_t param1;
    std::uint32_t param2;
  };

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::vector<Event> events;
};

class MediaEngineTest : public ::testing::Test {
 protected:
  MediaEngineTest() { log->watched = engine; }

  void Load(std::shared_ptr<IRandomAccessStream> stream) {
    Extended().SetSourceFromByteStream(std::move(stream), L"");
  }
  IMFMediaEngineEx& Extended() const { return dynamic_cast<IMFMediaEngineEx&>(*engine); }

  // The picture that the engine shows once it has a new one.
  int NextFrame(SizeU size = {160, 96}) {
    std::int64_t time = 0;
    // S_OK means a new picture and S_FALSE none. The negative results are no frame numbers and
    // tell in a failed comparison which step went wrong.
    if (!WaitUntil([&] { return engine->OnVideoStreamTick(time) == S_OK; })) return -2;
    ID3D11Texture2D texture{std::make_shared<PixelBuffer>(size)};
    const RECT whole{0, 0, static_cast<std::int32_t>(size.width),
                     static_cast<std::int32_t>(size.height)};
    if (Failed(engine->TransferVideoFrame(texture, nullptr, whole, nullptr))) return -3;
    return FrameNumber(*texture.pixels);
  }

  // Members are built in this order and destroyed in reverse. The setup, the missing sound device
  // and the manual clock must be in place before the engine, which also needs the log for its
  // callback; the video needs the folder.
  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const NoSoundDevice noSound;
  platform::testing::ManualClock time;
  const TempFolder folder;
  const std::string video = MakeVideo(folder / "video.mkv");
  const std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
  const std::shared_ptr<IMFMediaEngine> engine = IMFMediaEngineClassFactory().CreateInstance(
      MF_MEDIA_ENGINE_WAITFORSTABLE_STATE,
      {.callback = log, .videoOutputFormat = DXGI_FORMAT_B8G8R8A8_UNORM});
};

TEST_F(MediaEngineTest, CanPlayOncePerLoadAndShowsTheExactPictureOfEachSeekWhilePaused) {
  Load(OpenFileStream(video));
  ASSERT_TRUE(log->WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAY));
  EXPECT_EQ(log->Count(MF_MEDIA_ENGINE_EVENT_LOADEDMETADATA), 1);
  EXPECT_TRUE(engine->HasVideo());
  EXPECT_FALSE(engine->HasAudio());
  EXPECT_EQ(engine->GetDuration(), 2);
  EXPECT_TRUE(engine->IsPaused());
  EXPECT_EQ(NextFrame(), 0);
  std::int64_t time = 0;
  // The picture has been fetched and the engine is paused, so nothing new is due.
  EXPECT_EQ(engine->OnVideoStreamTick(time), S_FALSE);

  engine->SetCurrentTime(1.2);
  EXPECT_EQ(engine->GetCurrentTime(), 1.2);
  // 60 frames in 2 seconds make 30 a second, so 1.2 seconds is frame 36.
  EXPECT_EQ(NextFrame(), 36);
  EXPECT_EQ(log->Count(MF_MEDIA_ENGINE_EVENT_CANPLAY), 1);
  EXPECT_RAISES(E_INVALIDARG, engine->SetCurrentTime(std::numeric_limits<double>::infinity()));

  Load(OpenFileStream(video));
  // The log still holds the event of the first load, so the second one is awaited.
  EXPECT_TRUE(log->WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAY, 2));
  EXPECT_EQ(NextFrame(), 0);
}

TEST_F(MediaEngineTest, FiresAMarkerOnlyWhenPlaybackReachesItFromBefore) {
  Load(OpenFileStream(video));
  ASSERT_TRUE(log->WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAY));
  engine->SetCurrentTime(1);
  Extended().SetTimelineMarkerTimer(1);  // At the position: never.
  engine->Play();
  // Small steps carry playback from 1 to 1.2, past the marker at its starting point, which must
  // stay silent.
  ASSERT_TRUE(WaitUntil([&] {
    time.Advance(2ms);
    return engine->GetCurrentTime() >= 1.2;
  }));
  EXPECT_EQ(log->Count(MF_MEDIA_ENGINE_EVENT_TIMELINE_MARKER), 0);

  Extended().SetTimelineMarkerTimer(1.1);  // Behind: never.
  Extended().SetTimelineMarkerTimer(1.5);  // Replaces it, and fires once.
  ASSERT_TRUE(WaitUntil([&] {
    // The clock stays once the marker is passed, so that a slow notice finds the time it fired at.
    if (engine->GetCurrentTime() < 1.5) time.Advance(2ms);
    return log->Count(MF_MEDIA_ENGINE_EVENT_TIMELINE_MARKER) == 1;
  }));
  EXPECT_NEAR(engine->GetCurrentTime(), 1.5, 0.05);
  // Plays on to the end, to show that a marker that has fired does not fire again.
  ASSERT_TRUE(WaitUntil([&] {
    time.Advance(2ms);
    return log->Count(MF_MEDIA_ENGINE_EVENT_ENDED) == 1;
  }));
  EXPECT_TRUE(engine->IsEnded());
  EXPECT_EQ(log->Count(MF_MEDIA_ENGINE_EVENT_TIMELINE_MARKER), 1);
  EXPECT_EQ(engine->GetCurrentTime(), 2);
}

// Garbage, a file cut in half and a stream that fails while playing: an error or an end, and an
// engine that can still be shut down.
TEST_F(MediaEngineTest, ReportsBadInputAndNeverHangs) {
  Load(std::make_shared<InMemoryRandomAccessStream>(std::vector<std::uint8_t>(5000, 7)));
  const auto notMedia = log->WaitFor(MF_MEDIA_ENGINE_EVENT_ERROR);
  ASSERT_TRUE(notMedia);
  EXPECT_EQ(notMedia->first, MF_MEDIA_ENGINE_ERR_SRC_NOT_SUPPORTED);
  // The second parameter carries the HRESULT as an unsigned number, so it is cast back before
  // comparing.
  EXPECT_EQ(static_cast<HRESULT>(notMedia->second), MF_E_UNSUPPORTED_BYTESTREAM_TYPE);

  const auto whole = ReadFile(MakeVideo(folder / "long.mkv", {.frames = 300, .size = {640, 384}}));
  // Half of the file is enough to begin playing; running out of data then has to come out as an
  // end.
  Load(std::make_shared<InMemoryRandomAccessStream>(
      std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)));
  ASSERT_TRUE(log->WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAY));
  engine->Play();
  EXPECT_TRUE(WaitUntil([&] {
    time.Advance(20ms);
    return engine->IsEnded();
  }));

  const auto failing = std::make_shared<FailingStream>(whole);
  Load(failing);
  // The second one in this test: the garbage never became playable, and the half file gave the
  // first.
  ASSERT_TRUE(log->WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAY, 2));
  // Counts from the reads already made, so loading is over and the failure strikes during
  // playback.
  failing->firstFailingRead = failing->reads + 1;
  engine->Play();
  ASSERT_TRUE(WaitUntil([&] {
    time.Advance(20ms);
    // The garbage gave the first error. The cut file must have added none, or this count would not
    // fit.
    return log->Count(MF_MEDIA_ENGINE_EVENT_ERROR) == 2;
  }));
  const auto failed = log->WaitFor(MF_MEDIA_ENGINE_EVENT_ERROR, 2);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->first, MF_MEDIA_ENGINE_ERR_DECODE);
  EXPECT_EQ(static_cast<HRESULT>(failed->second), FailingStream::ReadError);

  engine->Shutdown();
  EXPECT_RAISES(MF_E_SHUTDOWN, engine->Play());
  // A second shutdown must do no harm, while other calls now raise.
  engine->Shutdown();
}

TEST_F(MediaEngineTest, FitsThePictureIntoATextureOfAnotherShape) {
  Load(OpenFileStream(video));
  ASSERT_TRUE(log->WaitFor(MF_MEDIA_ENGINE_EVENT_CANPLAY));
  std::int64_t due = 0;
  ASSERT_TRUE(WaitUntil([&] { return engine->OnVideoStreamTick(due) == S_OK; }));
  ID3D11Texture2D texture{std::make_shared<PixelBuffer>(SizeU{160, 160})};
  const MFARGB green{0, 255, 0, 255};
  // The 160 x 96 picture keeps its shape in the 160 x 160 square, which leaves (160 - 96) / 2 = 32
  // rows of border above and below. Rows 10 and 150 lie in those borders.
  ASSERT_EQ(engine->TransferVideoFrame(texture, nullptr, {0, 0, 160, 160}, &green), S_OK);
  const Picture picture(*texture.pixels);
  EXPECT_EQ(FrameNumber(picture, {0, 32, 160, 96}), 0);
  EXPECT_EQ(picture.At(80, 10), Green);
  EXPECT_EQ(picture.At(80, 150), Green);
  // One pixel wider than the texture. This call returns its error instead of raising it.
  EXPECT_EQ(engine->TransferVideoFrame(texture, nullptr, {0, 0, 161, 160}, &green), E_INVALIDARG);
}

TEST(MediaEngineHostTest, ClampsTheVolumeAndNeedsAnEngine) {
  DXSetup::GetInstance();
  MediaEngineHost host;
  EXPECT_EQ(host.SetVolume(0.5), E_NOT_VALID_STATE);
  EXPECT_EQ(host.SetMuted(true), E_NOT_VALID_STATE);
  ASSERT_EQ(host.Create(nullptr, nullptr), S_OK);
  ASSERT_TRUE(host.ready);
  // Values outside 0 to 1 are moved to the nearer end, and 0.25 goes through as it is.
  for (const auto& [volume, heard] : {std::pair{1.5, 1.0}, {-0.5, 0.0}, {0.25, 0.25}}) {
    ASSERT_EQ(host.SetVolume(volume), S_OK);
    EXPECT_EQ(host.mediaEngine->GetVolume(), heard);
  }
  ASSERT_EQ(host.SetMuted(true), S_OK);
  EXPECT_TRUE(host.mediaEngine->GetMuted());
  // Hands the engine over, so the host answers as it did before Create and the shutdown falls to
  // the caller.
  const auto engine = host.Detach();
  EXPECT_FALSE(host.ready);
  EXPECT_EQ(host.SetVolume(0.5), E_NOT_VALID_STATE);
  engine->Shutdown();
}

TEST(MediaEngineNotifyTest, AnswersTheStableStateAlsoWithoutItsOwner) {
  // The owner pointer is empty from the start, as if the owner had already gone.
  MediaEngineNotify notify(std::weak_ptr<IMediaEngineNotifyCallback>{});
  ManualResetEvent stable;
  EXPECT_EQ(notify.EventNotify(MF_MEDIA_ENGINE_EVENT_NOTIFYSTABLESTATE,
                               reinterpret_cast<HANDLE>(&stable), 0),
            S_OK);
  // A wait of zero only looks: the event must have been set during the call, since an engine would
  // be waiting on it.
  EXPECT_TRUE(stable.WaitFor(0s));
  EXPECT_EQ(notify.EventNotify(MF_MEDIA_ENGINE_EVENT_CANPLAY, 0, 0), S_OK);
}

}  // namespace
}  // namespace VemraDX::test
