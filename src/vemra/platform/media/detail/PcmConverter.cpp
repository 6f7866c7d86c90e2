#include "vemra/platform/media/detail/PcmConverter.h"

#include <algorithm>
#include <array>

#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::platform::detail {
namespace {

constexpr const char* CannotConvert = "Cannot convert the sound";

constexpr int MinRate = 1'000;
constexpr int MaxRate = 768'000;

// A plain wave format names no speakers, so each count of channels has the ones that audio devices
// assume for it.
constexpr std::array<std::uint64_t, 8> Speakers = {AV_CH_LAYOUT_MONO,
                                                   AV_CH_LAYOUT_STEREO,
                                                   AV_CH_LAYOUT_2POINT1,
                                                   AV_CH_LAYOUT_QUAD,
                                                   AV_CH_LAYOUT_QUAD | AV_CH_LOW_FREQUENCY,
                                                   AV_CH_LAYOUT_5POINT1_BACK,
                                                   AV_CH_LAYOUT_6POINT1,
                                                   AV_CH_LAYOUT_7POINT1};
constexpr int MaxChannels = Speakers.size();

AVSampleFormat SampleFormatOf(std::uint16_t bits) {
  switch (bits) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    case 32: return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_NONE;
  }
}

std::uint16_t BitsFor(int sampleFormat) {
  switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(sampleFormat))) {
    case AV_SAMPLE_FMT_U8: return 8;
    case AV_SAMPLE_FMT_S32: return 32;
    default: return 16;
  }
}

AVChannelLayout LayoutOf(int channels, std::uint64_t speakers = 0) {
  if (speakers == 0 && channels >= 1 && channels <= MaxChannels) speakers = Speakers[channels - 1];
  AVChannelLayout layout{};
  if (av_channel_layout_from_mask(&layout, speakers) < 0) {
    av_channel_layout_default(&layout, channels);
  }
  return layout;
}

}  // namespace

PcmFormat PcmConverter::NearestFormat(const AVCodecParameters& stream) {
  if (stream.sample_rate <= 0 || stream.ch_layout.nb_channels <= 0) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "The format of the file's sound cannot be told");
  }
  return {static_cast<std::uint16_t>(std::min(stream.ch_layout.nb_channels, MaxChannels)),
          BitsFor(stream.format),
          static_cast<std::uint32_t>(std::clamp(stream.sample_rate, MinRate, MaxRate))};
}

PcmConverter::PcmConverter(PcmFormat format) : format(format) {
  if (format.channels < 1 || format.channels > MaxChannels ||
      SampleFormatOf(format.bitsPerSample) == AV_SAMPLE_FMT_NONE ||
      format.samplesPerSecond < MinRate || format.samplesPerSecond > MaxRate) {
    throw Exception(MF_E_INVALIDMEDIATYPE,
                    "PCM has 1 to 8 channels of 8, 16 or 32 bits, at 1 to 768 kHz");
  }
}

void PcmConverter::Convert(const AVFrame& sound, std::vector<std::uint8_t>& pcm) {
  const AVChannelLayout& layout = sound.ch_layout;
  const Input next{sound.format, sound.sample_rate, layout.nb_channels,
                   layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0};
  if (!resampler || next != input) {
    Finish(pcm);
    input = next;
    resampler = NewResampler();
  }
  Resample(sound.extended_data, sound.nb_samples, pcm);
}

void PcmConverter::Finish(std::vector<std::uint8_t>& pcm) {
  if (resampler) Resample(nullptr, 0, pcm);
  resampler.reset();
}

ResamplerHandle PcmConverter::NewResampler() const {
  AVChannelLayout from = LayoutOf(input.channels, input.speakers);
  AVChannelLayout to = LayoutOf(format.channels);
  SwrContext* context = nullptr;
  Check(
      swr_alloc_set_opts2(&context, &to, SampleFormatOf(format.bitsPerSample),
                          static_cast<int>(format.samplesPerSecond), &from,
                          static_cast<AVSampleFormat>(input.sampleFormat), input.rate, 0, nullptr),
      CannotConvert, MF_E_INVALIDMEDIATYPE);
  ResamplerHandle result(context);
  if (input.channels == 1 && format.channels == 2) {
    // Mono plays at its full level on both speakers, where the default mix may take 3 dB off.
    constexpr double Both[] = {1, 1};
    Check(swr_set_matrix(context, Both, 1), CannotConvert);
  }
  Check(swr_init(context), CannotConvert, MF_E_INVALIDMEDIATYPE);
  return result;
}

void PcmConverter::Resample(const std::uint8_t* const* planes, int frames,
                            std::vector<std::uint8_t>& pcm) {
  const std::size_t frameBytes = ToWaveFormat(format).nBlockAlign;
  const std::size_t used = pcm.size();
  const int room = Check(swr_get_out_samples(resampler.get(), frames), CannotConvert);
  pcm.resize(used + static_cast<std::size_t>(room) * frameBytes);
  std::uint8_t* out = pcm.data() + used;
  const int made = Check(
      swr_convert(resampler.get(), &out, room, const_cast<const std::uint8_t**>(planes), frames),
      CannotConvert);
  pcm.resize(used + static_cast<std::size_t>(made) * frameBytes);
}

}  // namespace VemraDX::platform::detail
