#include "vemra/platform/media/detail/PcmConverter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

#include "vemra/platform/media/MediaTypes.h"

namespace VemraDX::platform::detail {
namespace {

constexpr const char* CannotConvert = "Cannot convert the sound";

// From the lowest rate that a voice plays to that of the fastest studio masters; real sound, from
// telephones at 8 kHz up, lies within. Outside, a file cannot be played, and converting it costs
// out of all proportion to its bytes: a block of FLAC at 8 Hz makes 1.4 GB at 44.1 kHz, and a 4 KB
// file at 2 GHz needs a filter of 190 MB.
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

void RequireKnown(int rate, int channels) {
  if (rate <= 0 || channels <= 0) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "The format of the file's sound cannot be told");
  }
}

void RequirePlayableRate(int rate) {
  if (rate < MinRate || rate > MaxRate) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "The sound's rate of " + std::to_string(rate) +
                                               " Hz lies outside 1 to 768 kHz, so it cannot be "
                                               "played");
  }
}

}  // namespace

PcmFormat PcmConverter::NearestFormat(const AVCodecParameters& stream) {
  RequireKnown(stream.sample_rate, stream.ch_layout.nb_channels);
  RequirePlayableRate(stream.sample_rate);
  return {static_cast<std::uint16_t>(std::min(stream.ch_layout.nb_channels, MaxChannels)),
          BitsFor(stream.format),
          std::min(static_cast<std::uint32_t>(stream.sample_rate), MaxVoiceRate)};
}

PcmConverter::PcmConverter(PcmFormat format) : format(format) {
  if (format.channels < 1 || format.channels > MaxChannels ||
      SampleFormatOf(format.bitsPerSample) == AV_SAMPLE_FMT_NONE ||
      format.samplesPerSecond < MinRate || format.samplesPerSecond > MaxRate) {
    throw Exception(MF_E_INVALIDMEDIATYPE,
                    "PCM has 1 to 8 channels of 8, 16 or 32 bits, at 1 to 768 kHz");
  }
}

void PcmConverter::Accept(const AVCodecParameters& stream) {
  const Input stated = InputOf(stream.format, stream.sample_rate, stream.ch_layout);
  // Some streams only tell their format in their frames, which are checked as they come.
  if (stated.rate <= 0 || stated.channels <= 0) return;
  RequirePlayableRate(stated.rate);
  if (stated.sampleFormat == AV_SAMPLE_FMT_NONE) return;
  std::vector<std::uint8_t> none;
  Begin(stated, none);
}

int PcmConverter::Convert(const AVFrame& sound, int from, std::vector<std::uint8_t>& pcm) {
  Begin(InputOf(sound.format, sound.sample_rate, sound.ch_layout), pcm);
  const int count = std::min(sound.nb_samples - from, SamplesPerPiece());
  if (count <= 0) return 0;
  const auto sampleFormat = static_cast<AVSampleFormat>(sound.format);
  const bool isPlanar = av_sample_fmt_is_planar(sampleFormat) != 0;
  const std::size_t skipped = static_cast<std::size_t>(from) *
                              av_get_bytes_per_sample(sampleFormat) *
                              (isPlanar ? 1 : input.channels);
  planes.assign(sound.extended_data, sound.extended_data + (isPlanar ? input.channels : 1));
  for (const std::uint8_t*& plane : planes) plane += skipped;
  Resample(planes.data(), count, pcm);
  return count;
}

void PcmConverter::Finish(std::vector<std::uint8_t>& pcm) {
  if (resampler) Resample(nullptr, 0, pcm);
  resampler.reset();
}

PcmConverter::Input PcmConverter::InputOf(int sampleFormat, int rate,
                                          const AVChannelLayout& layout) {
  return {sampleFormat, rate, layout.nb_channels,
          layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0};
}

// The new resampler is made first, so that sound that cannot be converted changes nothing.
void PcmConverter::Begin(const Input& next, std::vector<std::uint8_t>& pcm) {
  if (resampler && next == input) return;
  RequireKnown(next.rate, next.channels);
  RequirePlayableRate(next.rate);
  ResamplerHandle made = NewResampler(next);
  Finish(pcm);
  input = next;
  resampler = std::move(made);
}

ResamplerHandle PcmConverter::NewResampler(const Input& from) const {
  const std::string cannotConvert = "Cannot convert " + std::to_string(from.channels) +
                                    " channels at " + std::to_string(from.rate) + " Hz into " +
                                    std::to_string(format.channels) + " at " +
                                    std::to_string(format.samplesPerSecond) + " Hz";
  AVChannelLayout source = LayoutOf(from.channels, from.speakers);
  AVChannelLayout target = LayoutOf(format.channels);
  SwrContext* context = nullptr;
  Check(swr_alloc_set_opts2(&context, &target, SampleFormatOf(format.bitsPerSample),
                            static_cast<int>(format.samplesPerSecond), &source,
                            static_cast<AVSampleFormat>(from.sampleFormat), from.rate, 0, nullptr),
        cannotConvert, MF_E_INVALIDMEDIATYPE);
  ResamplerHandle result(context);
  if (from.channels == 1 && format.channels == 2) {
    // Mono plays at its full level on both speakers, where the default mix may take 3 dB off.
    constexpr double Both[] = {1, 1};
    Check(swr_set_matrix(context, Both, 1), cannotConvert);
  }
  Check(swr_init(context), cannotConvert, MF_E_INVALIDMEDIATYPE);
  return result;
}

// As many as make one piece at the output's rate.
int PcmConverter::SamplesPerPiece() const {
  const std::int64_t samples = std::int64_t{PieceFrames} * input.rate / format.samplesPerSecond;
  return static_cast<int>(std::clamp<std::int64_t>(samples, 1, INT_MAX));
}

void PcmConverter::Resample(const std::uint8_t* const* data, int frames,
                            std::vector<std::uint8_t>& pcm) {
  const std::size_t frameBytes = ToWaveFormat(format).nBlockAlign;
  const std::size_t used = pcm.size();
  const int room = Check(swr_get_out_samples(resampler.get(), frames), CannotConvert);
  pcm.resize(used + static_cast<std::size_t>(room) * frameBytes);
  std::uint8_t* out = pcm.data() + used;
  const int made = Check(
      swr_convert(resampler.get(), &out, room, const_cast<const std::uint8_t**>(data), frames),
      CannotConvert);
  pcm.resize(used + static_cast<std::size_t>(made) * frameBytes);
}

}  // namespace VemraDX::platform::detail
