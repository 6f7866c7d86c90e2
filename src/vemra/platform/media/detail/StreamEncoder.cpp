/*
 * Turns pictures and PCM sound into H.264 and AAC packets and hands them to an MP4 muxer. The free
 * functions check a media type and set up the codec and its converter; each encoder then brings a
 * sample into the codec's format, stamps it and passes it to the base class, which moves finished
 * packets on to the muxer. Constructing an encoder opens its codec and adds its stream to the
 * muxer. Flush comes last, since a drained codec takes no more frames.
 */
#include "vemra/platform/media/detail/StreamEncoder.h"

#include <algorithm>
#include <string>
#include <utility>

extern "C" {
#include <libavutil/opt.h>
}

#include "vemra/platform/base/ThreadPool.h"

namespace VemraDX::platform::detail {
namespace {

constexpr const char* CannotEncode = "Cannot encode the movie";
// Halves round away from zero, and INT64_MIN and INT64_MAX pass through unscaled. Combining the
// flags yields an int, so each use casts it back to AVRounding.
constexpr int RoundToNearest = AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX;

using Dictionary = Handle<AVDictionary, av_dict_free>;

const char* ProfileName(std::uint32_t profile) {
  switch (profile) {
    case 66: return "baseline";
    case 77: return "main";
    case 100: return "high";
    default: throw Exception(MF_E_INVALIDMEDIATYPE, "The H.264 profile is not known");
  }
}

// The codec reads its fields, flags and options while it opens, so setUp and the header flag have
// to come before avcodec_open2.
template <class Type>
CodecHandle OpenCodec(const AVCodec* encoder, const char* name,
                      void (*setUp)(AVCodecContext&, const Type&), const Type& type,
                      Dictionary options = {}) {
  if (!encoder) throw Exception(MF_E_TOPO_CODEC_NOT_FOUND, std::string("There is no ") + name);
  CodecHandle codec(Allocated(avcodec_alloc_context3(encoder)));
  setUp(*codec, type);
  // MP4 keeps the parameter sets in its index, not in the stream.
  codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // avcodec_open2 frees the dictionary it is given and puts one with the unused entries in its
  // place. The handle therefore lets go before the call and takes the new one before Check can
  // throw.
  AVDictionary* held = options.release();
  const int result = avcodec_open2(codec.get(), encoder, &held);
  options.reset(held);
  Check(result, std::string("Cannot open the ") + name, MF_E_TOPO_CODEC_NOT_FOUND);
  return codec;
}

void SetUpVideo(AVCodecContext& codec, const H264MediaType& type) {
  const MFRatio rate = type.frameRate;
  // 4:2:0 halves the colour planes both ways, so 1920 x 1080 needs planes of 960 x 540 and an odd
  // side would not divide. Zero is even too, hence the lower bound of 2.
  if (rate.Numerator == 0 || rate.Denominator == 0 || type.frameSize.width < 2 ||
      type.frameSize.height < 2 || type.frameSize.width % 2 != 0 ||
      type.frameSize.height % 2 != 0) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "H.264 needs an even frame size and a frame rate");
  }
  codec.width = static_cast<int>(type.frameSize.width);
  codec.height = static_cast<int>(type.frameSize.height);
  codec.pix_fmt = AV_PIX_FMT_YUV420P;
  codec.framerate = {static_cast<int>(rate.Numerator), static_cast<int>(rate.Denominator)};
  // One tick lasts one frame, so timestamps count frames: at 30000/1001 frames per second a tick
  // is 1001/30000 of a second.
  codec.time_base = av_inv_q(codec.framerate);
  codec.bit_rate = type.averageBitrate;
  codec.sample_aspect_ratio = {static_cast<int>(type.pixelAspectRatio.Numerator),
                               static_cast<int>(type.pixelAspectRatio.Denominator)};
  codec.field_order = type.isProgressive ? AV_FIELD_PROGRESSIVE : AV_FIELD_UNKNOWN;
  // These four only label the stream. NewConverter makes the pixels match them, so the two must
  // change together.
  codec.color_range = AVCOL_RANGE_MPEG;
  codec.colorspace = AVCOL_SPC_BT709;
  codec.color_primaries = AVCOL_PRI_BT709;
  codec.color_trc = AVCOL_TRC_BT709;
}

Dictionary VideoOptions(const H264MediaType& type) {
  AVDictionary* options = nullptr;
  // A faster preset would drop to the Baseline profile whatever is asked.
  av_dict_set(&options, "preset", "veryfast", 0);
  av_dict_set(&options, "profile", ProfileName(type.profile), 0);
  return Dictionary(options);
}

void SetUpAudio(AVCodecContext& codec, const AacMediaType& type) {
  if (type.format.channels < 1 || type.format.channels > 8 || type.format.samplesPerSecond == 0) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "AAC needs 1 to 8 channels and a sample rate");
  }
  codec.sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec.sample_rate = static_cast<int>(type.format.samplesPerSecond);
  // Only the channel count is known, so the order of the channels is FFmpeg's default for it: 2
  // gives stereo, 6 gives 5.1.
  av_channel_layout_default(&codec.ch_layout, type.format.channels);
  // Widened before the multiplication so that it cannot overflow 32 bits; 24000 bytes per second
  // become 192000 bits.
  codec.bit_rate = std::int64_t{type.averageBytesPerSecond} * 8;
  // One tick per sample, which lets EncodeBlock advance its timestamp by a plain count of frames.
  codec.time_base = {1, codec.sample_rate};
}

// The conversion runs on the encoder's thread, ahead of the encoder: on a few threads of its own
// it holds the encoder up less.
constexpr std::int64_t ConverterThreads = 4;

// Source and destination have the same size, so only the pixel format and the colours change. The
// context is built from options because the thread count has to be set before it is initialised.
ScalerHandle NewConverter(const AVCodecContext& codec) {
  constexpr const char* CannotConvert = "Cannot convert the movie's pictures";
  const std::int64_t threads = std::min<std::int64_t>(ConverterThreads, ProcessorCount());
  const std::pair<const char*, std::int64_t> options[] = {
      {"srcw", codec.width},       {"srch", codec.height}, {"src_format", AV_PIX_FMT_BGR0},
      {"dstw", codec.width},       {"dsth", codec.height}, {"dst_format", codec.pix_fmt},
      {"sws_flags", SWS_BILINEAR}, {"threads", threads}};
  ScalerHandle scaler(Allocated(sws_alloc_context()));
  for (const auto& [name, value] : options) {
    Check(av_opt_set_int(scaler.get(), name, value, 0), CannotConvert);
  }
  Check(sws_init_context(scaler.get(), nullptr, nullptr), CannotConvert);
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // The source is full range (1) and the destination limited (0), so white goes from 255 to a luma
  // of 235. Brightness 0 and a contrast and saturation of 1 << 16, which is 1.0 in 16.16 fixed
  // point, leave the picture otherwise unchanged.
  sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  return scaler;
}

// Layout and rate are the same on both sides, so only the sample format changes. Without a change
// of rate nothing is held back, and AudioEncoder::Encode relies on getting as many frames out as
// it puts in.
ResamplerHandle NewPlanarConverter(const AVCodecContext& codec, PcmFormat input) {
  if (input.bitsPerSample != 16 || input.channels != codec.ch_layout.nb_channels ||
      static_cast<int>(input.samplesPerSecond) != codec.sample_rate) {
    throw Exception(MF_E_INVALIDMEDIATYPE,
                    "The sound must come as 16-bit PCM with the AAC stream's channels and rate");
  }
  SwrContext* made = nullptr;
  // This version of the library takes the layouts as mutable, though it does not change them.
  AVChannelLayout layout = codec.ch_layout;
  Check(swr_alloc_set_opts2(&made, &layout, codec.sample_fmt, codec.sample_rate, &layout,
                            AV_SAMPLE_FMT_S16, codec.sample_rate, 0, nullptr),
        CannotEncode);
  ResamplerHandle converter(made);
  Check(swr_init(converter.get()), CannotEncode);
  return converter;
}

}  // namespace

// Members are initialised in the order of their declaration, so codec must stay declared before
// streamIndex: AddStream is given the member, as the parameter has been moved from by then.
StreamEncoder::StreamEncoder(CodecHandle opened, Mp4Muxer& muxer)
    : codec(std::move(opened)), muxer(muxer), streamIndex(muxer.AddStream(*codec)) {}

void StreamEncoder::Flush() {
  Encode(nullptr);
}

// One frame may yield no packet or several. Taking out all that are ready after each frame keeps
// the codec able to accept the next one.
void StreamEncoder::Encode(const AVFrame* frame) {
  Check(avcodec_send_frame(codec.get(), frame), CannotEncode);
  for (;;) {
    const int result = avcodec_receive_packet(codec.get(), packet.get());
    // EAGAIN means that the codec wants another frame, EOF that a drain is complete.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
    Check(result, CannotEncode);
    packet->stream_index = streamIndex;
    muxer.Write(*packet);
  }
}

// The encoder is asked for by name because the preset and profile in VideoOptions are libx264's
// own options. The base class opens the codec before NewConverter reads its size and pixel format.
VideoEncoder::VideoEncoder(const H264MediaType& type, Mp4Muxer& muxer)
    : StreamEncoder(OpenCodec(avcodec_find_encoder_by_name("libx264"), "H.264 encoder", SetUpVideo,
                              type, VideoOptions(type)),
                    muxer),
      scaler(NewConverter(*codec)) {}

void VideoEncoder::Encode(const VideoBufferSample& sample) {
  const PixelBuffer& pixels = *NotNull(sample.pixels, "picture");
  if (pixels.Width() != static_cast<std::uint32_t>(codec->width) ||
      pixels.Height() != static_cast<std::uint32_t>(codec->height) || pixels.BytesPerPixel() != 4) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "The picture does not suit the video stream");
  }
  AVFrame& frame = PictureFrame();
  // The picture's own rows, which the scaler only reads.
  const FrameHandle source = NewFrame();
  source->format = AV_PIX_FMT_BGR0;
  source->width = codec->width;
  source->height = codec->height;
  // The frame holds no buffer reference, so freeing it leaves the pixels alone.
  source->data[0] = const_cast<std::uint8_t*>(pixels.Row(0));
  source->linesize[0] = static_cast<int>(pixels.Stride());
  Check(sws_scale_frame(scaler.get(), &frame, source.get()), CannotEncode);

  // Times that round to one tick would make the file's index go backwards.
  std::int64_t pts = av_rescale_q_rnd(sample.time.count(), TimeSpanBase, codec->time_base,
                                      static_cast<AVRounding>(RoundToNearest));
  // At 25 frames per second a tick is 40 ms, so pictures at 0 and 10 ms both round to 0 and the
  // second becomes 1. One at 40 ms then rounds to 1 and becomes 2.
  if (lastPts != AV_NOPTS_VALUE && pts <= lastPts) pts = lastPts + 1;
  frame.pts = lastPts = pts;
  StreamEncoder::Encode(&frame);
}

AVFrame& VideoEncoder::PictureFrame() {
  if (!picture) {
    FrameHandle frame = NewFrame();
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    Check(av_frame_get_buffer(frame.get(), 0), CannotEncode);
    picture = std::move(frame);
  }
  // Should the encoder still hold the last one, this gives the frame memory of its own.
  Check(av_frame_make_writable(picture.get()), CannotEncode);
  return *picture;
}

// Opening the codec sets frame_size, and the base class has done so by now. It is only the fifo's
// first capacity, as writes enlarge it.
AudioEncoder::AudioEncoder(const AacMediaType& type, Mp4Muxer& muxer)
    : StreamEncoder(
          OpenCodec(avcodec_find_encoder(AV_CODEC_ID_AAC), "AAC encoder", SetUpAudio, type), muxer),
      input(type.format),
      converter(NewPlanarConverter(*codec, type.format)),
      fifo(Allocated(av_audio_fifo_alloc(codec->sample_fmt, codec->ch_layout.nb_channels,
                                         codec->frame_size))) {}

void AudioEncoder::Encode(const AudioSample& sample) {
  // Two bytes for each channel. A part of a frame at the end is left out: in stereo, 4098 bytes
  // give 1024 frames.
  const std::size_t frameBytes = std::size_t{input.channels} * 2;
  const auto frames = static_cast<int>(sample.pcm.size() / frameBytes);
  if (frames == 0) return;
  // The sound is one run, placed by the time of its first sample.
  if (nextPts == AV_NOPTS_VALUE) {
    nextPts = av_rescale_q_rnd(sample.time.count(), TimeSpanBase, codec->time_base,
                               static_cast<AVRounding>(RoundToNearest));
  }
  const FrameHandle planar = NewFrame();
  planar->format = codec->sample_fmt;
  planar->nb_samples = frames;
  Check(av_channel_layout_copy(&planar->ch_layout, &codec->ch_layout), CannotEncode);
  Check(av_frame_get_buffer(planar.get(), 0), CannotEncode);
  const std::uint8_t* interleaved[] = {sample.pcm.data()};
  Check(swr_convert(converter.get(), planar->data, frames, interleaved, frames), CannotEncode);
  // A frame's data array has room for 8 planes, which the limit of 8 channels in SetUpAudio keeps
  // sufficient. With blocks of 1024 frames, 2500 frames in an empty fifo make two blocks and leave
  // 452 for the next call or Flush.
  Check(av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(planar->data), frames),
        CannotEncode);
  while (av_audio_fifo_size(fifo.get()) >= codec->frame_size) EncodeBlock(codec->frame_size);
}

void AudioEncoder::Flush() {
  // The encoder takes a shorter block at the end.
  if (const int rest = av_audio_fifo_size(fifo.get()); rest > 0) EncodeBlock(rest);
  StreamEncoder::Flush();
}

// The fifo must hold at least this many frames. nextPts is known here, because Encode sets it
// before it fills the fifo.
void AudioEncoder::EncodeBlock(int frames) {
  const FrameHandle block = NewFrame();
  block->format = codec->sample_fmt;
  block->nb_samples = frames;
  block->sample_rate = codec->sample_rate;
  Check(av_channel_layout_copy(&block->ch_layout, &codec->ch_layout), CannotEncode);
  Check(av_frame_get_buffer(block.get(), 0), CannotEncode);
  Check(av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(block->data), frames),
        CannotEncode);
  block->pts = nextPts;
  nextPts += frames;
  StreamEncoder::Encode(block.get());
}

}  // namespace VemraDX::platform::detail
