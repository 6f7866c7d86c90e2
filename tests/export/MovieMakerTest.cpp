/*
 * Makes short movies from scripted clips and judges the finished files with ffmpeg and ffprobe, so
 * an error shows in what a player would read. The tests fill TestClip objects, export them through
 * MakeMovie or StartMovie, then compare frame counts, peaks, onsets or pixels with values worked
 * out from the clips' times. MakeMovie suits tests that need just the finished file, while
 * StartMovie hands back the running action and its log. The movie must be complete before it is
 * probed, so the action is waited for first. The last test needs no movie and asks for the
 * exported classes by name.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <iostream>
#include <optional>

#include "export/MovieSupport.h"
#include "support/Expect.h"
#include "support/FailingStream.h"
#include "support/PeakMemory.h"
#include "support/Picture.h"
#include "support/SoundClaims.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/ink/ConstantWidthStroke.h"
#include "vemra/ink/DXInstantInkLayer.h"
#include "vemra/ink/InkObjectDataSet.h"
#include "vemra/ink/InkObjectMap.h"
#include "vemra/layers/DXColorLayer.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/layers/DXPlaceholderLayer.h"
#include "vemra/module/DXSetup.h"
#include "vemra/module/Module.h"
#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::test {
namespace {

using Clips = std::vector<std::shared_ptr<TestClip>>;

// The times are seconds within the clip's own timeline, so Clip(0.2, 1.2, video) lasts 1 s and
// begins 0.2 s into the video. Volume, muting, layers and the audio's start keep their defaults
// until a test sets them.
std::shared_ptr<TestClip> Clip(double start, double end, std::string video = {},
                               std::string audio = {}) {
  auto clip = std::make_shared<TestClip>();
  clip->start = start;
  clip->end = end;
  clip->video = std::move(video);
  clip->audio = std::move(audio);
  return clip;
}

DXLayerList ColorLayer(const std::shared_ptr<DXResourceTransit>& transit, Color color) {
  return {DXInstantColorLayer::CreateInstance(transit, color, {16, 9}, {0, 0, 16, 9})};
}

// The member order matters: movie is built from folder, so folder has to be declared before it.
// Each test gets a fresh fixture, hence a movie path and folder object of its own.
class MovieMaker : public ::testing::Test {
 protected:
  const std::shared_ptr<DXSetup> setup = DXSetup::GetInstance();
  const TempFolder folder;
  const std::string movie = folder / "movie.mp4";
};

TEST_F(MovieMaker, WritesEveryKindOfClipAsH264MainAndAac) {
  const std::string video =
      MakeVideo(folder / "video.mp4", {.frames = 45, .sound = Tone{}.Source()});
  const std::string sound = MakeSound(folder / "sound.wav");
  const Clips clips = {Clip(0, 1), Clip(0.2, 1.2, video), Clip(0, 0.5, {}, sound),
                       Clip(0, 1, video, sound), Clip(0, 2.5)};
  // The layers are built when the export asks for them, because they need the transit that it
  // passes in.
  clips[0]->layers = [](const auto& transit) { return ColorLayer(transit, Red); };
  MakeMovie(clips, movie);

  // 30 + 30 + 15 + 30 + 75 frames.
  EXPECT_EQ(ProbeVideo(movie), "h264,Main,1280,720,30/1,180");
  EXPECT_EQ(ProbeAudio(movie), "aac,LC,44100,2");
  EXPECT_EQ(DecodeComplaints(movie), "");
  // The first clip has no sound and later ones do, so this also checks that the writer keeps both
  // streams close together in the file throughout.
  EXPECT_LT(LongestRunWithoutInterleaving(movie), 1.1);
  // Both streams have to begin at zero; an offset in one of them would shift sound against picture
  // for the whole movie.
  const auto start = Shell("ffprobe -v error -show_entries stream=start_time -of csv=p=0 " + movie);
  EXPECT_EQ(start, "0.000000\n0.000000\n");
}

// Neither the clips without files nor the muted video may cause a sound track to be made. The
// muted clip fills 30 of the 32 frames, which leaves two for the clip of 0.01 s and the one whose
// end lies before its start: such clips still appear in the movie.
TEST_F(MovieMaker, WithoutSoundTheMovieHasVideoAlone) {
  const std::string video =
      MakeVideo(folder / "video.mp4", {.frames = 30, .sound = Tone{}.Source()});
  auto muted = Clip(0, 1, video);
  muted->isMuted = true;
  MakeMovie({Clip(0, 0.01), muted, Clip(2, 1)}, movie);
  EXPECT_EQ(ProbeVideo(movie), "h264,Main,1280,720,30/1,32");
  EXPECT_EQ(ProbeAudio(movie), "");
}

// With no clips there is neither a video nor a sound stream, yet the action must succeed and leave
// a file that ffprobe can open.
TEST_F(MovieMaker, AnEmptyListGivesAFinishedMovie) {
  MakeMovie({}, movie);
  // The index is there, and holds no samples.
  EXPECT_EQ(Shell("ffprobe -v error -show_entries format=nb_streams,duration -of csv=p=0 " + movie),
            "0,0.000000\n");
}

TEST_F(MovieMaker, ReportsEachKindOfProgress) {
  const std::string sound = MakeSound(folder / "sound.wav");
  const auto log = std::make_shared<ProgressLog>();
  const Clips clips = {Clip(0, 1, {}, sound), Clip(0, 1.5)};
  // The clips watch the same log that the export writes to below. With a different log their
  // operations would keep reporting until the deadline, as the count they wait for would not rise.
  for (const auto& clip : clips) clip->reportsUntilHeard = log;
  const MovieRun run = StartMovie(clips, OpenFileStream(movie, FileAccessMode::Create), log);
  run.action->Get();
  const auto reports = run.progress->Reports();
  ASSERT_FALSE(reports.empty());
  std::vector<DXMovieProgress> frames;
  std::ranges::copy_if(reports, std::back_inserter(frames), [](auto& r) { return r.Kind == 1; });
  // The clips last 1 s and 1.5 s, so 30 + 45 frames. This stops the test on a mismatch, since
  // frames[0] is read further down.
  ASSERT_EQ(frames.size(), 75u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Times are in units of 100 ns and a frame lasts 333333 of them, rounded down. The first
    // report therefore already stands at the end of the first frame, and the last one equals the
    // total.
    EXPECT_EQ(frames[i].Progress.Current, std::int64_t(i + 1) * 333333);
    EXPECT_EQ(frames[i].Progress.Total, 75 * 333333);
  }
  // The sound's time after each write, up to 110250 frames at 44100 Hz; one writer's id for both.
  std::int64_t soundTime = 0;
  for (const auto& report : reports) {
    if (report.Kind != 2) continue;
    EXPECT_GT(report.Progress.Current, soundTime);
    soundTime = report.Progress.Current;
    EXPECT_EQ(report.Progress.Total, 75 * 333333);
    EXPECT_EQ(report.Id, frames[0].Id);
  }
  // 110250 / 44100 is 2.5 s, or 25,000,000 units, while the total is 75 * 333333 = 24,999,975. The
  // sound may thus end 25 units past the total, because the frame length is rounded and the
  // sound's is not.
  EXPECT_EQ(soundTime, 25'000'000);
  EXPECT_TRUE(std::ranges::all_of(frames, [&](auto& r) { return r.Id == frames[0].Id; }));
  // Each host operation's reports come under an id of its own.
  std::set<Guid> hostIds;
  for (const auto& report : reports) {
    if (report.Kind != 0) continue;
    EXPECT_EQ(report.Progress, (DXProgress{2, 1}));
    hostIds.insert(report.Id);
  }
  // Three operations are expected: the layers of both clips and the sound file of the first.
  EXPECT_EQ(hostIds.size(), 3u);
  EXPECT_FALSE(hostIds.contains(frames[0].Id));
}

// The flashes and beeps of a 29.97 fps source come back together, also from many short clips that
// begin between key frames.
TEST_F(MovieMaker, KeepsLipSyncAcrossCuts) {
  const std::string flashes = folder / "flashes.mkv";
  // A flash and a beep of 0.1 s every half second, from 0.2 s on.
  Ffmpeg(
      "-f lavfi -i color=black:s=160x96:r=30000/1001:d=8 -f lavfi -i "
      "\"aevalsrc='if(lt(mod(t-0.2,0.5),0.1)*gte(t,0.2),0.8*sin(2*PI*1000*t),0)':s=48000:d=8\" "
      "-vf \"drawbox=c=white:t=fill:enable='lt(mod(t-0.2,0.5),0.1)*gte(t,0.2)'\" "
      "-c:v libx264 -preset veryfast -g 30 -bf 2 -c:a pcm_s16le -shortest " +
      flashes);
  Clips clips;
  for (int k = 0; k < 50; ++k) {
    // The starts step by 0.37 s and wrap at 7 s, so they fall at many different points of the
    // flash cycle. The latest end stays below 7.5 s, inside the 8 s source. The dark gap is 0.4 s
    // and a clip lasts 0.45 s, so a clip overlaps a flash by about 0.05 s or more.
    const double start = 0.05 + std::fmod(k * 0.37, 7.0);
    clips.push_back(Clip(start, start + 0.45, flashes));
  }
  MakeMovie(clips, movie);

  // Onsets: the first frame, and the first sample, of each flash and beep.
  const auto brightness = FrameBrightness(movie);
  std::vector<double> pictures;
  for (std::size_t i = 0; i < brightness.size(); ++i) {
    // Only the step from dark to bright counts, so a flash of several frames gives one onset. A
    // flash that is already lit in frame 0 counts too.
    if (brightness[i] > 128 && (i == 0 || brightness[i - 1] <= 128)) pictures.push_back(i / 30.0);
  }
  const auto sound = DecodedSound(movie);
  std::vector<double> beeps;
  std::size_t quietUntil = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    // The 1000 Hz tone falls below this level around each zero crossing, so one quiet sample does
    // not end a beep. Each loud sample instead moves the end 220 samples on, and only a loud
    // sample after that starts a new beep.
    if (std::abs(sound[i]) < 0.2) continue;
    if (i >= quietUntil) beeps.push_back(i / 44100.0);
    quietUntil = i + 44100 / 200;  // A beep has ended after 5 ms of quiet.
  }
  // A cut may split a beep in two, or leave less than a frame of a flash.
  ASSERT_GE(pictures.size(), 40u);
  for (const double picture : pictures) {
    const auto nearest =
        std::ranges::min(beeps, {}, [&](double beep) { return std::abs(beep - picture); });
    // A frame lasts 0.033 s, so the tolerance is little more than one frame. The flash time is a
    // multiple of 1/30 s, while the beep's is exact to the sample.
    EXPECT_NEAR(nearest, picture, 0.04) << "the flash at " << picture << " s";
  }
  // For k = 49 the start is 0.05 + 4.13 = 4.18 s, just before the flash at 4.2 s. Drift that built
  // up over the earlier 49 clips would show here most.
  EXPECT_GT(pictures.back(), 49 * 14 / 30.0) << "The last clip, of 14 frames, has a flash too";
}

TEST_F(MovieMaker, KeepsTheColoursOfTheVideo) {
  const std::string bars = folder / "bars.mp4";
  Ffmpeg(
      "-f lavfi -i smptebars=s=1280x720:r=30:d=2 -c:v libx264 -preset veryfast -pix_fmt yuv420p " +
      bars);
  MakeMovie({Clip(0, 2, bars)}, movie);
  for (const int frame : {0, 45}) {
    const std::string select = " -vf \"select=eq(n\\," + std::to_string(frame) + ")\" -frames:v 1 ";
    // The expected colours come from the encoded source by the same decoder and filter, so the
    // loss from the first encoding does not count against the export.
    Ffmpeg("-i " + bars + select + folder / "expected.png");
    Ffmpeg("-i " + movie + select + folder / "actual.png");
    const Picture expected = Picture::Read(folder / "expected.png");
    const Picture actual = Picture::Read(folder / "actual.png");
    // This gives seven columns, 90 to 1188, about a seventh of the width apart, so each falls in a
    // bar of its own. The three rows lie in the three bands of the test pattern.
    for (int x = 90; x < 1280; x += 183) {
      for (const int y : {200, 520, 650}) {
        EXPECT_TRUE(IsNear(actual.At(x, y), expected.At(x, y), 8))
            << frame << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(MovieMaker, PlacesGainsAndMixesTheSound) {
  const std::string toned = MakeVideo(
      folder / "toned.mp4", {.frames = 60, .sound = Tone{.seconds = 2, .amplitude = 0.6}.Source()});
  const std::string track =
      MakeSound(folder / "track.wav", Tone{.seconds = 3, .hertz = 660, .amplitude = 0.3}.Source());
  auto halved = Clip(0.5, 1.5, toned);
  halved->volume = 0.5;
  auto late = Clip(0, 2, {}, track);
  // The track enters 1 s into this clip, so its first second, from 2 s to 3 s of the movie, must
  // be silent.
  late->audioStart = 1;
  auto early = Clip(2, 3, {}, track);  // The track began 2 s before this clip.
  auto mixed = Clip(0, 1, toned, track);
  // The clips last 1, 1, 2, 1 and 1 s, which puts their joins at 1, 2, 4 and 5 s. The windows
  // below keep 0.05 s away from each join.
  MakeMovie({Clip(0, 1), halved, late, early, mixed}, movie);

  const auto sound = DecodedSound(movie);
  EXPECT_LT(PeakBetween(sound, 0.05, 0.95), 0.001) << "silence";
  EXPECT_NEAR(PeakBetween(sound, 1.05, 1.95), 0.3, 0.03) << "half of the video's sound";
  EXPECT_LT(PeakBetween(sound, 2.05, 2.95), 0.001) << "before the track starts";
  EXPECT_NEAR(PeakBetween(sound, 3.05, 3.95), 0.3, 0.03) << "the track";
  EXPECT_NEAR(PeakBetween(sound, 4.05, 4.95), 0.3, 0.03) << "the track, entered at 2 s";
  // Peaks add: 0.6 from the video at full volume and 0.3 from the track. The tones differ in
  // pitch, so within the window their crests nearly meet.
  EXPECT_NEAR(PeakBetween(sound, 5.05, 5.95), 0.9, 0.05) << "both together";
  EXPECT_NEAR(sound.size() / 44100.0, 6.0, 0.03);
}

// Sound whose file claims a rate that cannot be converted fails the export with the reason, as an
// audio track and as a video's own sound; sound that can is entered partway through its claimed
// length, costing hardly more than a plain clip. The export itself takes some 200 MB, and from one
// run to the next varies by up to some 70 MB.
TEST_F(MovieMaker, SoundIsRefusedOrReadAtLittleCostWhateverRateItsFileClaims) {
  const std::string picture = MakeVideo(folder / "picture.mp4", {.frames = 30});
  const auto clip = [&](bool isVideo, const std::string& sound, double start) {
    if (!isVideo) return Clip(start, start + 1, {}, sound);
    const std::string video = sound + ".mkv";
    // The streams are copied, not encoded again, so the file's unusual rate reaches the export
    // instead of being converted by ffmpeg.
    Ffmpeg("-i " + picture + " -i '" + sound + "' -map 0:v -map 1:a -c copy '" + video + "'");
    return Clip(start, start + 1, video);
  };
  const auto growth = [&](const std::shared_ptr<TestClip>& clip) {
    // The measurement has to start before the export and be read after it, whether it failed or
    // not. That is why the exception is kept and not passed on.
    const PeakMemory memory;
    std::optional<Exception> failure;
    try {
      MakeMovie({clip}, movie);
    } catch (const Exception& raised) {
      failure = raised;
    }
    return std::pair(failure, memory.GrowthMegabytes());
  };
  const std::string plain = MakeSound(folder / "plain.wav");
  for (const SoundClaim& claim : SoundClaims()) {
    const std::string sound = claim.Make(folder);
    for (const bool isVideo : {false, true}) {
      SCOPED_TRACE(claim.name + (isVideo ? " in a video" : " as a track"));
      // The plain sound runs through the same kind of clip just before, so the comparison leaves
      // out what any export of that kind costs.
      const double usual = growth(clip(isVideo, plain, 0)).second;
      const double start = claim.Seconds() * 0.6;
      const auto [failure, megabytes] = growth(clip(isVideo, sound, start));
      if (claim.IsRefused()) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->HResult(), MF_E_INVALIDMEDIATYPE);
        // A float holds the rate in the video's container, which may change it.
        if (!isVideo) {
          EXPECT_THAT(failure->what(), ::testing::HasSubstr(claim.refusal));
        }
      } else {
        ASSERT_FALSE(failure) << failure->what();
        // The clip lasts 1 s, but the sound may run out sooner. With a claimed length of 2 s the
        // start is 1.2 s and 0.8 s remain, so the peak is sought from 0.05 to 0.75 s.
        const double sounding = std::min(1.0, claim.Seconds() - start);
        EXPECT_NEAR(PeakBetween(DecodedSound(movie), 0.05, sounding - 0.05), 0.5, 0.05);
      }
      EXPECT_LT(megabytes - usual, WithSanitizerMemory(150))
          << "beside " << usual << " MB for a plain clip";
      std::cout << claim.name << (isVideo ? " in a video" : " as a track") << ": +" << megabytes
                << " MB, with plain sound +" << usual << " MB\n";
    }
  }
}

TEST_F(MovieMaker, DrawsLayersMadeOnTheUiThreadOverTheVideo) {
  const std::string video = MakeVideo(folder / "video.mp4", {.frames = 30});
  constexpr Color Yellow{255, 255, 255, 0};
  const auto ink = InkObjectMap::CreateInstance();
  auto line = ConstantWidthStroke::CreateLineStroke(Yellow, 20);
  const std::vector<D2D_POINT_2F> points = {{100, 600}, {1100, 600}};
  // The points are passed as raw bytes, so the length counts two of them and must change along
  // with the list.
  line->SetPoints({reinterpret_cast<const std::uint8_t*>(points.data()), sizeof(D2D_POINT_2F) * 2});
  ink->Insert(line);
  const auto inkSet = InkObjectDataSet::CreateInstance(ink, 0, {1280, 720});

  auto clip = Clip(0, 1, video);
  const auto ui = CoreDispatcher::GetForCurrentThread();
  clip->layers = [&](const std::shared_ptr<DXResourceTransit>& transit) {
    DXLayerList layers;
    ManualResetEvent made;
    // The callback runs on the export's thread, and the work posted here runs on the test's
    // thread. It captures locals by reference, which holds only because made.Wait() keeps this
    // call alive until the layers are assigned.
    ui->RunAsync(CoreDispatcherPriority::Normal, [&] {
      auto band = DXColorLayer::CreateInstance(transit, {1280, 100});
      band->Color(std::make_shared<SolidColorBrush>(Green));
      layers = {band, DXInstantInkLayer::CreateInstance(transit, inkSet, 0, 0, 1280, 720)};
      made.Set();
    });
    made.Wait();
    return layers;
  };
  const MovieRun run = StartMovie({clip}, OpenFileStream(movie, FileAccessMode::Create));
  // This thread must stay free to run the posted work, so it waits on the status first. Get is
  // called once the export has ended, to raise any failure.
  ASSERT_TRUE(WaitUntil([&] { return run.action->Status() != AsyncStatus::Started; }));
  run.action->Get();

  for (const int frame : {0, 29}) {
    Ffmpeg("-i " + movie + " -vf \"select=eq(n\\," + std::to_string(frame) + ")\" -frames:v 1 " +
           folder / "frame.png");
    const Picture picture = Picture::Read(folder / "frame.png");
    EXPECT_TRUE(IsNear(picture.At(640, 360), Green, 12)) << frame;
    EXPECT_TRUE(IsNear(picture.At(640, 600), Yellow, 12)) << frame;
    // Neither layer paints at these two points, so the video must still show through, red on the
    // left and blue on the right.
    EXPECT_TRUE(IsNear(picture.At(300, 680), Red, 12)) << frame;
    EXPECT_TRUE(IsNear(picture.At(1000, 680), Blue, 12)) << frame;
  }
}

TEST(ExportClasses, AreKnownByName) {
  const std::pair<const wchar_t*, HRESULT> classes[] = {{L"VemraDX.DXMovieMaker", S_OK},
                                                        {L"VemraDX.DXMediaSampleLayer", E_NOTIMPL},
                                                        {L"VemraDX.DXPlaceholderLayer", E_NOTIMPL}};
  for (const auto& [name, expected] : classes) {
    std::shared_ptr<IActivationFactory> factory;
    // The factory is found for all three names. Only creating an object tells them apart: the
    // movie maker can be made this way, and the layers answer E_NOTIMPL.
    ASSERT_EQ(DllGetActivationFactory(name, &factory), S_OK);
    EXPECT_EQ(ToHResult([&] { NotNull(factory->ActivateInstance(), "object"); }), expected);
  }
}

}  // namespace
}  // namespace VemraDX::test
