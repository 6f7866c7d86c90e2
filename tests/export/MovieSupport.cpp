/*
 * Plays the host's part in an export and measures the movie that comes out. StartMovie gives the
 * clips to a DXMovieMaker, which calls back into TestClip, whose answers come from pool threads
 * through HostOperation. Progress goes into a ProgressLog that the export and the host threads may
 * share, so its mutex guards each access. The remaining functions run ffprobe or ffmpeg on a path
 * and parse the output, so they need a finished file.
 */
#include "export/MovieSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

#include "support/Expect.h"

namespace VemraDX::test {
namespace {

// With Never the operation is returned unanswered and no thread is started. The value is computed
// on the pool thread, and only for Succeed, so a test's callbacks do not run on the thread that
// asked.
template <class T>
std::shared_ptr<DXHostOperation<T>> HostOperation(HostOutcome outcome, std::function<T()> value,
                                                  std::shared_ptr<ProgressLog> heard) {
  auto operation = std::make_shared<DXHostOperation<T>>();
  if (outcome == HostOutcome::Never) return operation;
  // The host answers on a thread of its own, and reports its progress first.
  RunOnThreadPool([operation, outcome, value = std::move(value), heard] {
    // The count is taken before the first report, so that a report heard at once still ends the
    // loop. The deadline ends it when nobody listens.
    const int before = heard ? heard->Count(0) : 0;
    const auto deadline = std::chrono::steady_clock::now() + Deadline;
    do {
      operation->Report({2, 1});
      if (heard) std::this_thread::sleep_for(1ms);
    } while (heard && heard->Count(0) == before && std::chrono::steady_clock::now() < deadline);
    if (outcome == HostOutcome::Fail) {
      operation->Fail(Exception(TestClip::HostError, "The test's host fails"));
    } else {
      operation->Complete(value());
    }
  });
  return operation;
}

// Hands out a stream the test supplied. The access mode is ignored, the operation is complete on
// return, and each opening yields the same stream object.
class TestFile final : public IStorageFile {
 public:
  explicit TestFile(std::shared_ptr<IRandomAccessStream> stream) : stream(std::move(stream)) {}

  std::shared_ptr<IAsyncOperation<std::shared_ptr<IRandomAccessStream>>> OpenAsync(
      FileAccessMode) override {
    auto operation = std::make_shared<IAsyncOperation<std::shared_ptr<IRandomAccessStream>>>();
    operation->Complete(stream);
    return operation;
  }

 private:
  std::shared_ptr<IRandomAccessStream> stream;
};

// An empty field in the middle is kept, but a comma at the end adds none: "a,,b" gives three
// fields and "a,b," two.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  return fields;
}

// The cast is needed because isspace is undefined for negative values, which a plain char may
// hold.
std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// Counting frames makes ffprobe decode the whole stream; without it nb_read_frames would have no
// value.
std::string Probe(const std::string& path, const std::string& selector,
                  const std::string& entries) {
  return Trimmed(Shell("ffprobe -v error -count_frames -select_streams " + selector +
                       " -show_entries stream=" + entries + " -of csv=p=0 " + path));
}

}  // namespace

std::shared_ptr<DXHostOperation<DXLayerList>> TestClip::GetLayersAsync(
    std::shared_ptr<DXResourceTransit> transit, Size) {
  // The lambda holds a bare pointer to the clip, so the clip has to live until the operation has
  // answered. A clip without a layers function answers with an empty list.
  return HostOperation<DXLayerList>(
      layersOutcome, [this, transit] { return layers ? layers(transit) : DXLayerList{}; },
      reportsUntilHeard);
}

std::shared_ptr<DXHostOperation<std::shared_ptr<IStorageFile>>> TestClip::FileOperation(
    const std::string& path) {
  return HostOperation<std::shared_ptr<IStorageFile>>(
      fileOutcome,
      [this, path]() -> std::shared_ptr<IStorageFile> {
        if (open) return std::make_shared<TestFile>(open(path));
        return std::make_shared<StorageFile>(path);
      },
      reportsUntilHeard);
}

void ProgressLog::Add(const DXMovieProgress& progress) {
  const std::lock_guard guard(mutex);
  reports.push_back(progress);
}

// Returns a copy, so callers can walk it without the lock while reports still arrive.
std::vector<DXMovieProgress> ProgressLog::Reports() const {
  const std::lock_guard guard(mutex);
  return reports;
}

int ProgressLog::Count(std::int32_t kind) const {
  const std::lock_guard guard(mutex);
  return static_cast<int>(
      std::ranges::count_if(reports, [&](const auto& report) { return report.Kind == kind; }));
}

MovieRun StartMovie(const std::vector<std::shared_ptr<TestClip>>& clips,
                    const std::shared_ptr<IRandomAccessStream>& target,
                    std::shared_ptr<ProgressLog> log) {
  const auto maker = DXMovieMaker::CreateInstance();
  for (const auto& clip : clips) maker->Add(clip);
  MovieRun run;
  run.progress = std::move(log);
  run.action = maker->MakeMovieAsync(target);
  // The handler is attached after the export has started, so earlier reports may be missed. It
  // shares ownership of the log, which therefore outlives the returned MovieRun if need be.
  run.action->Progress(
      [log = run.progress](const DXMovieProgress& progress) { log->Add(progress); });
  return run;
}

void MakeMovie(const std::vector<std::shared_ptr<TestClip>>& clips, const std::string& path) {
  // The temporary MovieRun lives until the end of this statement, so the action exists for as long
  // as Get waits.
  StartMovie(clips, OpenFileStream(path, FileAccessMode::Create)).action->Get();
}

std::string ProbeVideo(const std::string& path) {
  return Probe(path, "v", "codec_name,profile,width,height,r_frame_rate,nb_read_frames");
}

std::string ProbeAudio(const std::string& path) {
  return Probe(path, "a", "codec_name,profile,sample_rate,channels");
}

std::string DecodeComplaints(const std::string& path) {
  // ffmpeg writes its messages to the error stream, hence the redirection. The decoded output is
  // discarded, so an empty result means nothing was reported.
  return Trimmed(Shell("ffmpeg -nostdin -v warning -i " + path + " -f null - 2>&1"));
}

std::vector<double> DecodedSound(const std::string& path) {
  // Rate and channel count are forced here, so an index divided by 44100 is a time in seconds
  // whatever the file holds.
  const std::string pcm = Ffmpeg("-i " + path + " -vn -f s16le -ac 2 -ar 44100 -");
  return ChannelOf({reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size()}, 2);
}

double PeakBetween(const std::vector<double>& sound, double from, double to) {
  // A negative start is raised to 0 before the cast, which would be undefined for it. From 0.5 to
  // 1 s gives samples 22050 up to, not including, 44100. A window past the end gives 0, the same
  // as silence.
  const auto begin = static_cast<std::size_t>(std::max(0.0, from) * 44100);
  const auto end = std::min(sound.size(), static_cast<std::size_t>(to * 44100));
  if (begin >= end) return 0;
  return Peak(std::span(sound).subspan(begin, end - begin));
}

std::vector<double> FrameBrightness(const std::string& path) {
  const std::string pixels =
      Ffmpeg("-i " + path + " -an -vf scale=32:18 -f rawvideo -pix_fmt gray -");
  // One grey byte per pixel makes 576 bytes a frame. The loop below stops before an incomplete
  // last frame.
  constexpr std::size_t FrameBytes = 32 * 18;
  std::vector<double> brightness;
  for (std::size_t at = 0; at + FrameBytes <= pixels.size(); at += FrameBytes) {
    double sum = 0;
    for (std::size_t i = 0; i < FrameBytes; ++i) sum += static_cast<unsigned char>(pixels[at + i]);
    brightness.push_back(sum / FrameBytes);
  }
  return brightness;
}

double LongestRunWithoutInterleaving(const std::string& path) {
  std::stringstream lines(
      Shell("ffprobe -v error -show_entries packet=stream_index,dts_time,pos -of csv=p=0 " + path));
  struct Packet {
    long long pos;
    int stream;
    double time;
  };
  std::vector<Packet> packets;
  for (std::string line; std::getline(lines, line);) {
    const auto fields = Fields(line);
    // Fields are stream, decoding time and file position. Packets without a time cannot be
    // measured and are left out.
    if (fields.size() < 3 || fields[1] == "N/A") continue;
    packets.push_back({std::stoll(fields[2]), std::stoi(fields[0]), std::stod(fields[1])});
  }
  // Interleaving concerns the order in the file, so packets are sorted by position, not left in
  // the order listed.
  std::ranges::sort(packets, {}, &Packet::pos);
  double longest = 0;
  std::size_t runStart = 0;
  for (std::size_t i = 1; i <= packets.size(); ++i) {
    // The extra step at i == packets.size() closes the last run, and is tested first so that
    // packets[i] is not read there. If stream 0 has packets at 0, 0.5 and 1 s before one of stream
    // 1, that run measures 1 s; a lone packet measures 0.
    if (i == packets.size() || packets[i].stream != packets[runStart].stream) {
      longest = std::max(longest, packets[i - 1].time - packets[runStart].time);
      runStart = i;
    }
  }
  return longest;
}

}  // namespace VemraDX::test
