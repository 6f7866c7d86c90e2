#include "vemra/platform/media/detail/StreamDecoder.h"

#include <algorithm>
#include <string>
#include <utility>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "vemra/platform/media/MediaTypes.h"
#include "vemra/platform/media/detail/PictureBudget.h"

namespace VemraDX::platform::detail {
namespace {

using namespace std::chrono_literals;

constexpr TimeSpan FirstStepBack = 250ms;
constexpr AVRational AssumedFrameRate{25, 1};

// A decoder fills what the data lacks with guesses; such a picture was never in the file.
bool IsMadeUp(const AVFrame& frame) {
  return frame.decode_error_flags != 0 || (frame.flags & AV_FRAME_FLAG_CORRUPT) != 0;
}

bool IsPositive(AVRational ratio) {
  return ratio.num > 0 && ratio.den > 0;
}

template <class Body>
auto KeepingFailure(std::optional<Exception>& failure, Body body) {
  try {
    return body();
  } catch (...) {
    failure = CurrentException();
    throw;
  }
}

}  // namespace

StreamDecoder::StreamDecoder(std::unique_ptr<Demuxer> source, AVMediaType type)
    : demuxer(std::move(source)),
      type(type),
      clock(demuxer->ClockOf(Stream())),
      nextTime(clock.start) {
  OpenCodec();
  if (type == AVMEDIA_TYPE_VIDEO) {
    isProven = FirstPictureIsWhole();
    Reopen();
  }
}

void StreamDecoder::OpenCodec() {
  const AVCodecParameters& parameters = *Stream().codecpar;
  const std::string cannotDecode = std::string("Cannot decode the file's ") +
                                   av_get_media_type_string(type) + " (" +
                                   avcodec_get_name(parameters.codec_id) + ")";
  const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
  if (!decoder) throw Exception(MF_E_TOPO_CODEC_NOT_FOUND, cannotDecode);

  CodecHandle opened(Allocated(avcodec_alloc_context3(decoder)));
  Check(avcodec_parameters_to_context(opened.get(), &parameters), cannotDecode);
  opened->pkt_timebase = clock.unit;
  std::shared_ptr<PictureGauge> opening;
  if (type == AVMEDIA_TYPE_VIDEO) {
    BoundPictures(*opened);
    if (!isProven) opening = PictureGauge::Attach(*opened);
  }
  Check(avcodec_open2(opened.get(), decoder, nullptr), cannotDecode, MF_E_TOPO_CODEC_NOT_FOUND);
  codec = std::move(opened);
  gauge = std::move(opening);
}

// A picture larger than the file can back is refused; so is one that grows later in the stream
// beyond what it claims here, unless even the smallest file could claim that much.
void StreamDecoder::BoundPictures(AVCodecContext& context) {
  const AVCodecParameters& parameters = *Stream().codecpar;
  const std::uint64_t width = std::max(parameters.width, 0);
  const std::uint64_t height = std::max(parameters.height, 0);
  if (width * height > demuxer->PictureLimit()) {
    throw Exception(MF_E_INVALIDMEDIATYPE,
                    "The video claims a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels, more than its file's bytes can hold");
  }
  const std::uint64_t pixels = std::max(CountedPixels(width, height), PictureLimit(0));
  const AVPixFmtDescriptor* format =
      av_pix_fmt_desc_get(static_cast<AVPixelFormat>(parameters.format));
  const int bits = format ? av_get_padded_bits_per_pixel(format) : 0;
  pictureBytes = pixels * static_cast<std::uint64_t>(bits > 0 ? bits : 32) / 8;
  context.max_pixels = static_cast<std::int64_t>(pixels);
  context.thread_count = isProven ? DecodingThreads(pictureBytes) : 1;
}

// With frame threads a decoder hands a picture out before it has finished guessing at what the
// data lacks, and so before it can say that it guessed. So video is decoded on one thread, which
// tells, until its first picture has shown that the pictures are in the file. A decoder may hold
// back many pictures before the first comes out, so it is made to give up what it has once as
// many packets have gone in as pictures fit the budget.
bool StreamDecoder::FirstPictureIsWhole() {
  const int packets = PicturesInBudget(pictureBytes);
  for (int sent = 0;;) {
    const FrameHandle frame = NewFrame();
    const int result = avcodec_receive_frame(codec.get(), frame.get());
    CheckDecoding(result);
    if (result >= 0) return !IsMadeUp(*frame);
    if (result != AVERROR(EAGAIN)) return false;
    const bool ends = sent++ >= packets || !demuxer->Read(Stream(), *packet);
    Send(ends ? nullptr : packet.get());
  }
}

AVRational StreamDecoder::FrameRate() const {
  const AVStream& stream = Stream();
  return IsPositive(stream.avg_frame_rate) ? stream.avg_frame_rate : stream.r_frame_rate;
}

std::optional<DecodedFrame> StreamDecoder::Read() {
  if (failure) throw *failure;
  if (pending) return std::exchange(pending, std::nullopt);
  const bool wasAtBeginning = std::exchange(isAtBeginning, false);
  auto frame = KeepingFailure(failure, [this] { return Decode(); });
  if (wasAtBeginning && !frame) isBarren = true;
  return frame;
}

void StreamDecoder::Seek(TimeSpan time) {
  if (isBarren) return;
  KeepingFailure(failure, [&] {
    // A demuxer may have drawn false conclusions from a failed read.
    if (failure) Reopen();
    if (time > clock.start && SeekBackFrom(time)) return;
    if (!isAtBeginning) Reopen();
  });
}

// No format promises that a seek finds its very first packet, and a new pass does.
void StreamDecoder::Reopen() {
  demuxer = demuxer->Reopen();
  OpenCodec();
  ForgetFrames();
  nextTime = clock.start;
  isAtBeginning = true;
  failure.reset();
}

void StreamDecoder::ForgetFrames() {
  avcodec_flush_buffers(codec.get());
  if (gauge) gauge->Emptied();
  pending.reset();
  nextTime.reset();
  keyTimestamp = AV_NOPTS_VALUE;
}

// Indexes go by decoding order, and some formats have none. So only a decoded frame proves a seek
// right, and one that landed late is tried again from ever further back.
bool StreamDecoder::SeekBackFrom(TimeSpan time) {
  isAtBeginning = false;
  TimeSpan aim = std::min(time, demuxer->StatedDuration().value_or(time));
  for (TimeSpan step = FirstStepBack; aim > clock.start; aim -= step, step *= 2) {
    ForgetFrames();
    if (!demuxer->Seek(Stream(), clock.TimestampAt(aim)) || !SkipToKeyPacket(aim)) continue;
    // A stream without timestamps can only be counted through from its beginning.
    if (packet->pts == AV_NOPTS_VALUE && packet->dts == AV_NOPTS_VALUE) break;
    if (packet->pts != AV_NOPTS_VALUE && clock.TimeOf(packet->pts) > time) continue;
    keyTimestamp = packet->pts;
    Send(packet.get());
    pending = Decode();
    if (pending && pending->time <= time) return true;
  }
  return false;
}

// Lowers `landing` to the time of the packets that it meets.
bool StreamDecoder::SkipToKeyPacket(TimeSpan& landing) {
  // In an MPEG program stream a seek lands inside a frame, whose remains take the timestamp of the
  // frame after it. Times are right again from the next frame that begins a packet of the file.
  int untrustedStarts = demuxer->IsFormat("mpeg") ? 2 : 0;
  while (demuxer->Read(Stream(), *packet)) {
    if (packet->dts != AV_NOPTS_VALUE) landing = std::min(landing, clock.TimeOf(packet->dts));
    if (untrustedStarts > 0 && packet->pos >= 0) --untrustedStarts;
    if (untrustedStarts == 0 && (packet->flags & AV_PKT_FLAG_KEY) != 0) return true;
  }
  return false;
}

std::optional<DecodedFrame> StreamDecoder::Decode() {
  for (bool isDraining = false;;) {
    FrameHandle frame = NewFrame();
    const int result = avcodec_receive_frame(codec.get(), frame.get());
    CheckDecoding(result);
    if (result >= 0) {
      if (auto stamped = Stamp(std::move(frame))) return stamped;
    } else if (result == AVERROR_EOF || (result == AVERROR(EAGAIN) && isDraining)) {
      return std::nullopt;
    } else if (result == AVERROR(EAGAIN)) {
      isDraining = !demuxer->Read(Stream(), *packet);
      Send(isDraining ? nullptr : packet.get());
    }
  }
}

void StreamDecoder::Send(const AVPacket* data) {
  if (gauge && data) gauge->Sent(*data);
  CheckDecoding(avcodec_send_packet(codec.get(), data));
}

// A decoder's other complaints are about damage, which playing passes over.
void StreamDecoder::CheckDecoding(int result) const {
  if (gauge && gauge->HasRefused()) {
    throw Exception(MF_E_INVALIDMEDIATYPE,
                    "The video is damaged: no picture came out whole, and its decoder would make "
                    "up more of them than the data it was given can hold");
  }
  if (result == AVERROR(ENOMEM)) Check(result, "Cannot decode the media");
}

std::optional<DecodedFrame> StreamDecoder::Stamp(FrameHandle frame) {
  if (IsMadeUp(*frame)) return std::nullopt;
  if (gauge) gauge->Prove();
  const TimeSpan duration = DurationOf(*frame);
  std::optional<TimeSpan> time = nextTime;
  if (const std::int64_t timestamp = frame->best_effort_timestamp; timestamp != AV_NOPTS_VALUE) {
    if (timestamp < keyTimestamp) return std::nullopt;
    time = clock.TimeOf(av_sat_sub64(timestamp, TimestampLag()));
  }
  if (!time) return std::nullopt;
  keyTimestamp = AV_NOPTS_VALUE;
  nextTime = Bounded(*time + duration);
  return DecodedFrame{{*time, duration}, std::move(frame)};
}

// AVI only counts packets, so a picture carries the time of the one that pushed it out of the
// decoder.
std::int64_t StreamDecoder::TimestampLag() const {
  const AVStream& stream = Stream();
  if (!demuxer->IsFormat("avi") || !IsPositive(stream.r_frame_rate)) return 0;
  return av_rescale_q(stream.codecpar->video_delay, av_inv_q(stream.r_frame_rate), clock.unit);
}

TimeSpan StreamDecoder::DurationOf(const AVFrame& frame) const {
  if (frame.sample_rate > 0) return ToTimeSpan(frame.nb_samples, {1, frame.sample_rate});
  if (frame.pkt_duration > 0) return ToTimeSpan(frame.pkt_duration, clock.unit);
  return ToTimeSpan(1, av_inv_q(IsPositive(FrameRate()) ? FrameRate() : AssumedFrameRate));
}

}  // namespace VemraDX::platform::detail
