/*
 * Turns encoded packets into an MP4 that libavformat writes to the host's stream through `io`.
 * AddStream comes first and takes no lock; the header, the packets and the trailer follow in that
 * order under one mutex, as a format context serves one thread at a time.
 */
#include "vemra/platform/media/detail/Mp4Muxer.h"

namespace VemraDX::platform::detail {
namespace {
constexpr const char* CannotWrite = "Cannot write the movie";
}

Mp4Muxer::Mp4Muxer(std::shared_ptr<IMFByteStream> bytes)
    : io(std::move(bytes), StreamIO::Mode::Write) {
  AVFormatContext* made = nullptr;
  Check(avformat_alloc_output_context2(&made, nullptr, "mp4", nullptr), CannotWrite);
  format.reset(made);
  format->pb = io.Context();
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
}

void Mp4Muxer::Free(AVFormatContext* format) {
  avformat_free_context(format);
}

int Mp4Muxer::AddStream(const AVCodecContext& codec) {
  AVStream* stream = Allocated(avformat_new_stream(format.get(), nullptr));
  Check(avcodec_parameters_from_context(stream->codecpar, &codec), CannotWrite);
  stream->time_base = codec.time_base;
  stream->avg_frame_rate = codec.framerate;
  stream->sample_aspect_ratio = codec.sample_aspect_ratio;
  codecTimeBases.push_back(codec.time_base);
  return stream->index;
}

void Mp4Muxer::WriteHeader() {
  const std::lock_guard guard(mutex);
  const int result = avformat_write_header(format.get(), nullptr);
  // The host stream's own failure is raised first, since FFmpeg's result would hide its cause.
  io.ThrowIfStreamFailed();
  Check(result, CannotWrite);
}

void Mp4Muxer::Write(AVPacket& packet) {
  const std::lock_guard guard(mutex);
  const auto index = static_cast<std::size_t>(packet.stream_index);
  // Writing the header may change a stream's time base, so times are converted only here: 2 in
  // units of 1/30 s becomes 1024 in units of 1/15360 s.
  av_packet_rescale_ts(&packet, codecTimeBases.at(index), format->streams[index]->time_base);
  // Takes over the packet's data and leaves `packet` blank, even on failure.
  const int result = av_interleaved_write_frame(format.get(), &packet);
  io.ThrowIfStreamFailed();
  Check(result, CannotWrite);
}

void Mp4Muxer::WriteTrailer() {
  const std::lock_guard guard(mutex);
  const int result = av_write_trailer(format.get());
  io.ThrowIfStreamFailed();
  Check(result, CannotWrite);
}

}  // namespace VemraDX::platform::detail
