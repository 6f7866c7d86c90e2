/*
 * Opens a media file through the caller's byte stream, picks its first video and first audio
 * stream, and yields their packets, clocks and duration. The constructor probes the format, has
 * the container's claims checked, opens it and then fills `streams` and `origin`, which clocks and
 * durations rest on. Reading, seeking and measuring all move the one position in `format`.
 */
#include "vemra/platform/media/detail/Demuxer.h"

#include <algorithm>
#include <span>
#include <string>

extern "C" {
#include <libavutil/avstring.h>
}

#include "vemra/platform/media/MediaTypes.h"
#include "vemra/platform/media/detail/ContainerClaims.h"
#include "vemra/platform/media/detail/PictureBudget.h"

namespace VemraDX::platform::detail {
namespace {

constexpr const char* NotMedia = "The stream is not a media file that can be read";

// These only point to media elsewhere, and not all of them ask before they open it.
constexpr const char* ReferenceFormats = "concat,dash,hls,imf,rtp,rtsp,sap,sdp,vobsub";

// FFmpeg gives this score for as little as one chance byte pattern.
constexpr int GuessScore = 1;

// So many unreadable packets in a row count as the end of the file.
constexpr int MaxDamagedPackets = 1000;

// MeasureDuration starts this far before an estimated end: 5 seconds, in FFmpeg's microseconds.
constexpr std::int64_t Tail = 5 * AV_TIME_BASE;

// FFmpeg takes an array with one dictionary for each stream. The destructor frees them, also when
// a check throws halfway.
struct StreamOptions {
  explicit StreamOptions(std::size_t count) : each(count) {}
  std::vector<AVDictionary*> each;
  StreamOptions(const StreamOptions&) = delete;
  StreamOptions& operator=(const StreamOptions&) = delete;
  ~StreamOptions() {
    for (AVDictionary*& options : each) av_dict_free(&options);
  }
};

int RefuseToOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

std::span<AVStream*> AllStreams(const AVFormatContext& format) {
  return {format.streams, format.nb_streams};
}

bool HasKnownFormat(const AVStream* stream) {
  return stream->codecpar->width > 0 || stream->codecpar->sample_rate > 0;
}

std::optional<std::int64_t> FirstTimestamp(const AVStream& stream) {
  if (stream.start_time == AV_NOPTS_VALUE) return std::nullopt;
  // An encoder's lead-in lies before 0, and is never heard.
  if (stream.start_time < 0 && stream.codecpar->initial_padding > 0) return 0;
  return stream.start_time;
}

}  // namespace

Demuxer::Demuxer(std::shared_ptr<IMFByteStream> byteStream)
    : bytes(std::move(byteStream)), io(bytes, StreamIO::Mode::Read) {
  Open();
  FindStreams();
}

void Demuxer::Open() {
  // The byte stream's failure comes first: otherwise a read error would be reported as a file that
  // is not media.
  const auto check = [this](int result) {
    io.ThrowIfStreamFailed();
    return Check(result, NotMedia, MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
  };
  const AVInputFormat* type = nullptr;
  if (check(av_probe_input_buffer2(io.Context(), &type, "", nullptr, 0, 0)) <= GuessScore) {
    throw Exception(MF_E_UNSUPPORTED_BYTESTREAM_TYPE, NotMedia);
  }
  if (av_match_name(type->name, ReferenceFormats)) {
    throw Exception(MF_E_UNSUPPORTED_BYTESTREAM_TYPE,
                    "The stream only refers to media in other places, which are never opened");
  }

  RefuseOverlongClaims(*bytes, type->name);

  format.reset(Allocated(avformat_alloc_context()));
  format->pb = io.Context();
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->io_open = RefuseToOpen;
  format->protocol_whitelist = Allocated(av_strdup("none"));

  AVFormatContext* context = format.release();  // A failure frees it.
  const int result = avformat_open_input(&context, "", type, nullptr);
  // Taken back before `check`, which can throw even after a successful open and would then leak
  // the context. After a failed open the pointer is null.
  format.reset(context);
  check(result);
  FindStreamInfo();
}

// Finding the streams' formats decodes their first frames, which must keep within the same bounds
// as any other decoding.
void Demuxer::FindStreamInfo() {
  StreamOptions options(format->nb_streams);
  const std::string limit = std::to_string(ProbingLimit(bytes->Size()));
  for (AVDictionary*& each : options.each) {
    Check(av_dict_set(&each, "max_pixels", limit.c_str(), 0), NotMedia);
    Check(av_dict_set(&each, "threads", "1", 0), NotMedia);
  }
  const int result = avformat_find_stream_info(format.get(), options.each.data());
  io.ThrowIfStreamFailed();
  Check(result, NotMedia, MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
}

std::uint64_t Demuxer::PictureLimit() const {
  return detail::PictureLimit(bytes->Size());
}

void Demuxer::FindStreams() {
  std::optional<TimeSpan> earliest;
  for (AVStream* stream : AllStreams(*format)) {
    const AVMediaType type = stream->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
    if (Find(type) || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) continue;
    streams.push_back(stream);
    if (const auto first = FirstTimestamp(*stream)) {
      const TimeSpan start = ToTimeSpan(*first, stream->time_base);
      earliest = std::min(start, earliest.value_or(start));
    }
  }
  // This also holds when `streams` is empty, so past this point there is at least one, as the
  // maximum in MeasureDuration needs.
  if (std::ranges::none_of(streams, HasKnownFormat)) {
    // FFmpeg forgets the size of a picture that it refused to allocate.
    throw Exception(MF_E_UNSUPPORTED_BYTESTREAM_TYPE,
                    Find(AVMEDIA_TYPE_VIDEO) ? "The size of the file's video cannot be told, or is "
                                               "more than the file's bytes can hold"
                                             : "The stream holds neither video nor sound");
  }
  origin = earliest.value_or(TimeSpan{});
}

AVStream* Demuxer::Find(AVMediaType type) const {
  const auto found =
      std::ranges::find(streams, type, [](AVStream* s) { return s->codecpar->codec_type; });
  return found == streams.end() ? nullptr : *found;
}

AVStream& Demuxer::Stream(AVMediaType type) const {
  if (AVStream* stream = Find(type)) return *stream;
  throw Exception(MF_E_INVALIDSTREAMNUMBER,
                  std::string("The media file has no ") + av_get_media_type_string(type));
}

// With video from 0.5 s and sound from 0.2 s, `origin` is 0.2 s, so video starts at 0.3 s and
// sound at 0. A stream without a first timestamp gets `origin` in its own unit as its zero: 0.2 s
// is 18000 at 1/90000.
StreamClock Demuxer::ClockOf(const AVStream& stream) const {
  const AVRational unit = stream.time_base;
  if (const auto first = FirstTimestamp(stream)) {
    return {unit, *first, ToTimeSpan(*first, unit) - origin};
  }
  return {unit, Rescaled(origin.count(), TimeSpanBase, unit, AV_ROUND_NEAR_INF), {}};
}

// Returns nothing unless the container states a duration; the caller then has to measure. When all
// kept streams have one, the latest end counts: video from 0.3 s lasting 10 s gives 10.3 s, though
// sound from 0 lasts 10.1 s.
std::optional<TimeSpan> Demuxer::StatedDuration() const {
  if (format->duration_estimation_method != AVFMT_DURATION_FROM_STREAM) return std::nullopt;
  if (std::ranges::all_of(streams, [](const AVStream* s) { return s->duration > 0; })) {
    TimeSpan end{};
    for (const AVStream* stream : streams) {
      end = std::max(end, ClockOf(*stream).start + ToTimeSpan(stream->duration, stream->time_base));
    }
    return end;
  }
  // Writers disagree on whether the duration of a whole file includes a late start.
  if (format->duration <= 0 || origin != TimeSpan{}) return std::nullopt;
  return ToTimeSpan(format->duration, {1, AV_TIME_BASE});
}

// Reads to the end of the file and leaves the position there. It needs a demuxer on which neither
// Read nor Seek has been called, as those discard the other streams' packets.
TimeSpan Demuxer::MeasureDuration() {
  // An estimate from the last timestamps misses only the frames that follow them.
  if (format->duration_estimation_method == AVFMT_DURATION_FROM_PTS && format->duration > Tail) {
    av_seek_frame(format.get(), -1, av_sat_add64(format->start_time, format->duration - Tail),
                  AVSEEK_FLAG_BACKWARD);
  }
  std::vector<TimeSpan> ends(streams.size());
  for (const PacketHandle packet = NewPacket(); ReadAny(*packet);) {
    const auto found = std::ranges::find(streams, packet->stream_index, &AVStream::index);
    if (found == streams.end()) continue;
    const StreamClock clock = ClockOf(**found);
    TimeSpan& end = ends[static_cast<std::size_t>(found - streams.begin())];
    // A packet without a timestamp is taken to follow the last: three of 20 ms end at 60 ms.
    // Packets come in decoding order, so a later one can end earlier, hence the maximum.
    const TimeSpan time = packet->pts == AV_NOPTS_VALUE ? end : clock.TimeOf(packet->pts);
    end = Bounded(std::max(end, time + ToTimeSpan(packet->duration, clock.unit)));
  }
  return std::ranges::max(ends);
}

// The count of damage begins anew with each call, so one good packet clears it.
bool Demuxer::ReadAny(AVPacket& packet) {
  for (int damaged = 0; damaged < MaxDamagedPackets; ++damaged) {
    av_packet_unref(&packet);
    const int result = av_read_frame(format.get(), &packet);
    io.ThrowIfStreamFailed();
    if (result >= 0) return true;
    if (result == AVERROR_EOF) break;
  }
  return false;
}

// Nothing lifts the discard again, so from its first Read or Seek on a demuxer serves one stream.
void Demuxer::DiscardAllBut(const AVStream& stream) {
  for (AVStream* other : AllStreams(*format)) {
    if (other != &stream) other->discard = AVDISCARD_ALL;
  }
}

bool Demuxer::Read(const AVStream& stream, AVPacket& packet) {
  DiscardAllBut(stream);
  while (ReadAny(packet)) {
    // An empty packet would tell a decoder that the stream has ended.
    if (packet.stream_index == stream.index && packet.size > 0) return true;
  }
  return false;
}

// `timestamp` is in the stream's own unit, not counted from `origin`. False means that FFmpeg
// could not seek; a failure of the byte stream throws instead.
bool Demuxer::Seek(const AVStream& stream, std::int64_t timestamp) {
  DiscardAllBut(stream);
  const int result = av_seek_frame(format.get(), stream.index, timestamp, AVSEEK_FLAG_BACKWARD);
  io.ThrowIfStreamFailed();
  return result >= 0;
}

}  // namespace VemraDX::platform::detail
