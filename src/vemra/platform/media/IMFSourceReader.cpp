#include "vemra/platform/media/IMFSourceReader.h"

#include <mutex>
#include <string>
#include <utility>

#include "vemra/platform/media/detail/AudioTrackReader.h"
#include "vemra/platform/media/detail/VideoTrackReader.h"

namespace VemraDX::platform {
namespace {

using detail::Demuxer;

// Each stream has a demuxer and a lock of its own. With one demuxer for both, the packets of the
// slower stream would have to be queued without limit, or the faster one made to wait.
//
// A seek of a stream that has not been read since its last one waits for its next read: a caller
// that seeks again and again while it reads the other stream (the search for a video's last
// frame) would otherwise pay for every seek of this one, and a seek may read much of the file.
template <class Track>
struct Lane {
  const char* name;
  bool exists = false;
  mutable std::mutex mutex;
  std::unique_ptr<Track> track;
  bool isReadSinceSeek = true;
  std::optional<TimeSpan> pendingSeek;

  template <class... Args>
  void Select(Args&&... args) {
    auto selected = std::make_unique<Track>(std::forward<Args>(args)...);
    const std::lock_guard guard(mutex);
    track = std::move(selected);
    isReadSinceSeek = true;
    pendingSeek.reset();
  }

  /// With the lock held.
  void Seek(TimeSpan position) {
    if (!track) return;
    pendingSeek.reset();
    if (!std::exchange(isReadSinceSeek, false)) {
      pendingSeek = position;
      return;
    }
    track->Seek(position);
  }

  template <class Member>
  auto Read(Member member) {
    const std::lock_guard guard(mutex);
    if (track && pendingSeek) {
      track->Seek(*pendingSeek);
      pendingSeek.reset();
    }
    isReadSinceSeek = true;
    return Call(member, guard);
  }

  template <class Member>
  auto Call(Member member) const {
    const std::lock_guard guard(mutex);
    return Call(member, guard);
  }

  template <class Member>
  auto Call(Member member, const std::lock_guard<std::mutex>&) const {
    if (track) return (*track.*member)();
    throw Exception(
        MF_E_INVALIDSTREAMNUMBER,
        std::string(exists ? "The media file was opened without its " : "The media file has no ") +
            name);
  }
};

class SourceReader final : public IMFSourceReader {
 public:
  explicit SourceReader(std::shared_ptr<IMFByteStream> stream)
      : bytes(std::move(stream)),
        unusedDemuxer(std::make_unique<Demuxer>(bytes)),
        duration(unusedDemuxer->StatedDuration()) {
    video.exists = unusedDemuxer->Find(AVMEDIA_TYPE_VIDEO) != nullptr;
    audio.exists = unusedDemuxer->Find(AVMEDIA_TYPE_AUDIO) != nullptr;
  }

  bool HasVideo() const override { return video.exists; }
  bool HasAudio() const override { return audio.exists; }

  void SelectVideo() override { video.Select(TakeDemuxer()); }
  void SelectAudio(std::optional<PcmFormat> format) override {
    audio.Select(TakeDemuxer(), format);
  }

  VideoMediaType GetVideoType() const override {
    return video.Call(&detail::VideoTrackReader::Type);
  }
  PcmFormat GetAudioType() const override { return audio.Call(&detail::AudioTrackReader::Type); }

  TimeSpan GetDuration() const override {
    const std::lock_guard guard(mutex);
    if (!duration) duration = Demuxer(bytes).MeasureDuration();
    return *duration;
  }

  void SetCurrentPosition(TimeSpan position) override {
    position = std::max(detail::Bounded(position), TimeSpan{});
    const std::scoped_lock guard(video.mutex, audio.mutex);
    video.Seek(position);
    audio.Seek(position);
  }

  std::shared_ptr<const VideoSample> ReadVideoSample() override {
    return video.Read(&detail::VideoTrackReader::Read);
  }
  std::optional<AudioSample> ReadAudioSample() override {
    return audio.Read(&detail::AudioTrackReader::Read);
  }

 private:
  std::unique_ptr<Demuxer> TakeDemuxer() {
    const std::lock_guard guard(mutex);
    return unusedDemuxer ? std::move(unusedDemuxer) : std::make_unique<Demuxer>(bytes);
  }

  const std::shared_ptr<IMFByteStream> bytes;
  Lane<detail::VideoTrackReader> video{"video"};
  Lane<detail::AudioTrackReader> audio{"sound"};

  mutable std::mutex mutex;
  std::unique_ptr<Demuxer> unusedDemuxer;
  mutable std::optional<TimeSpan> duration;
};

}  // namespace

std::shared_ptr<IMFSourceReader> MFCreateSourceReaderFromByteStream(
    std::shared_ptr<IMFByteStream> stream) {
  RequireMediaFoundation();
  return std::make_shared<SourceReader>(NotNull(std::move(stream), "media stream"));
}

}  // namespace VemraDX::platform
