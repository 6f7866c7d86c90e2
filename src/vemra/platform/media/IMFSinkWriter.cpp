/*
 * Takes raw pictures and PCM through one encoder and one job queue per stream into a single MP4
 * muxer. A state value gates the calls: streams are added and given inputs while Configuring,
 * BeginWriting builds the encoders and queues and writes the header, and samples are accepted
 * while Writing. Each sample becomes a job for its stream's encoder, and a pacer shared by the
 * streams decides when it may be queued. Finalize sends a flush through the same queues and writes
 * the trailer once they have drained.
 */
#include "vemra/platform/media/IMFSinkWriter.h"

#include <atomic>
#include <optional>
#include <vector>

#include "vemra/platform/media/detail/EncodingQueue.h"
#include "vemra/platform/media/detail/StreamEncoder.h"
#include "vemra/platform/media/detail/StreamPacer.h"

namespace VemraDX::platform {
namespace {

using detail::AudioEncoder;
using detail::VideoEncoder;

// Pictures are large, and the encoder keeps frames of its own in flight.
constexpr std::size_t QueuedPictures = 4;
constexpr std::size_t QueuedSoundBlocks = 16;

// The input stays empty until SetInputMediaType, and the encoder and queue stay null until
// BeginWriting.
struct Stream {
  EncodedMediaType output;
  std::optional<RawMediaType> input;
  std::unique_ptr<detail::StreamEncoder> encoder;
  // Declared last so that its thread stops before the encoder goes.
  std::unique_ptr<detail::EncodingQueue> queue;
};

bool Suits(const EncodedMediaType& output, const RawMediaType& input) {
  if (const auto* video = std::get_if<H264MediaType>(&output)) {
    const auto* raw = std::get_if<VideoMediaType>(&input);
    return raw && raw->frameSize == video->frameSize && raw->frameRate == video->frameRate;
  }
  // With two alternatives in each variant, an output that is not H.264 must be AAC, so std::get
  // cannot throw; a picture input gives null here and so false.
  const auto* raw = std::get_if<PcmFormat>(&input);
  return raw && *raw == std::get<AacMediaType>(output).format && raw->bitsPerSample == 16;
}

class SinkWriter final : public IMFSinkWriter {
 public:
  explicit SinkWriter(std::shared_ptr<IMFByteStream> bytes) : muxer(std::move(bytes)) {}

  ~SinkWriter() override {
    // The pacer is empty if BeginWriting never got as far as making it.
    if (pacer) pacer->Release();
  }

  std::uint32_t AddStream(const EncodedMediaType& type) override {
    Require(State::Configuring);
    streams.push_back({type});
    return static_cast<std::uint32_t>(streams.size() - 1);
  }

  void SetInputMediaType(std::uint32_t index, const RawMediaType& type) override {
    Require(State::Configuring);
    Stream& stream = StreamAt(index);
    if (!Suits(stream.output, type)) {
      throw Exception(MF_E_INVALIDMEDIATYPE, "The input does not suit the stream's encoding");
    }
    stream.input = type;
  }

  void BeginWriting() override {
    Require(State::Configuring);
    // Set before anything can throw: if a stream cannot start or the header cannot be written, the
    // writer stays Failed and every later call that checks the state is refused.
    state = State::Failed;
    if (streams.empty()) throw Exception(MF_E_SINK_NO_STREAMS, "The movie has no stream");
    for (Stream& stream : streams) Start(stream);
    muxer.WriteHeader();
    pacer.emplace(streams.size());
    state = State::Writing;
  }

  void WriteSample(std::uint32_t index, VideoBufferSample sample) override {
    Stream& stream = Writable<VideoEncoder>(index);
    // The job's copy of the sample shares ownership of the pixels, so they live until it has run.
    Write(index, stream, sample, [&encoder = static_cast<VideoEncoder&>(*stream.encoder), sample] {
      encoder.Encode(sample);
    });
  }

  void WriteSample(std::uint32_t index, AudioSample sample) override {
    Stream& stream = Writable<AudioEncoder>(index);
    // Shared, so that the job is copyable without copying the sound.
    const auto shared = std::make_shared<const AudioSample>(std::move(sample));
    Write(index, stream, *shared, [&encoder = static_cast<AudioEncoder&>(*stream.encoder), shared] {
      encoder.Encode(*shared);
    });
  }

  void Finalize() override {
    Require(State::Writing);
    // Changed first, so a second Finalize is refused even when this one throws.
    state = State::Finalized;
    pacer->Release();
    // Every flush is queued before the first wait, so the streams can finish side by side; the
    // trailer must follow the last drain.
    for (Stream& stream : streams) {
      stream.queue->Push([&encoder = *stream.encoder] { encoder.Flush(); });
    }
    for (Stream& stream : streams) stream.queue->Drain();
    muxer.WriteTrailer();
  }

 private:
  enum class State { Configuring, Writing, Finalized, Failed };

  void Require(State wanted) const {
    if (state != wanted) {
      throw Exception(MF_E_INVALIDREQUEST, "The sink writer cannot do that in its present state");
    }
  }

  Stream& StreamAt(std::uint32_t index) {
    if (index >= streams.size()) {
      throw Exception(MF_E_INVALIDSTREAMNUMBER, "The sink writer has no such stream");
    }
    return streams[index];
  }

  void Start(Stream& stream) {
    if (!stream.input) throw Exception(MF_E_INVALIDMEDIATYPE, "A stream has no input type");
    if (const auto* video = std::get_if<H264MediaType>(&stream.output)) {
      stream.encoder = std::make_unique<VideoEncoder>(*video, muxer);
      stream.queue = std::make_unique<detail::EncodingQueue>(QueuedPictures);
    } else {
      stream.encoder = std::make_unique<AudioEncoder>(std::get<AacMediaType>(stream.output), muxer);
      stream.queue = std::make_unique<detail::EncodingQueue>(QueuedSoundBlocks);
    }
  }

  // The cast test here is what makes the static_cast in each WriteSample valid.
  template <class Encoder>
  Stream& Writable(std::uint32_t index) {
    Require(State::Writing);
    Stream& stream = StreamAt(index);
    if (!dynamic_cast<Encoder*>(stream.encoder.get())) {
      throw Exception(MF_E_INVALIDMEDIATYPE, "The sample does not suit the stream");
    }
    return stream;
  }

  template <class Job>
  void Write(std::uint32_t index, Stream& stream, const IMFSample& sample, Job job) {
    // A failure of any stream, such as a full disk, spoils the whole file.
    for (const Stream& each : streams) each.queue->ThrowIfFailed();
    // The stream advances to the sample's end, not its start: time 333333 with duration 333333
    // advances it to 666666. That happens after the push, so a push that throws leaves its
    // progress unchanged.
    pacer->WaitForTurn(index, sample.time);
    stream.queue->Push(std::move(job));
    pacer->Advance(index, sample.time + sample.duration);
  }

  // Atomic because WriteSample may read it from several threads.
  std::atomic<State> state{State::Configuring};
  // Declared before the streams and so destroyed after them, since their encoders are built on a
  // reference to it.
  detail::Mp4Muxer muxer;
  std::vector<Stream> streams;
  std::optional<detail::StreamPacer> pacer;
};

bool EndsWith(std::wstring_view text, std::wstring_view end) {
  // The length test comes first because the unsigned subtraction would wrap for a text shorter
  // than the ending.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::unique_ptr<IMFSinkWriter> MFCreateSinkWriterFromURL(std::wstring_view url,
                                                         std::shared_ptr<IMFByteStream> stream,
                                                         const SinkWriterAttributes& attributes) {
  RequireMediaFoundation();
  // Just these two spellings pass; a mixed one such as ".Mp4" is refused.
  if (!EndsWith(url, L".mp4") && !EndsWith(url, L".MP4")) {
    throw Exception(MF_E_UNSUPPORTED_BYTESTREAM_TYPE, "Movies can only be written as MP4");
  }
  if (attributes.disableConverters) {
    throw Exception(MF_E_INVALIDMEDIATYPE,
                    "The encoders cannot take their input without converters");
  }
  return std::make_unique<SinkWriter>(NotNull(std::move(stream), "movie stream"));
}

}  // namespace VemraDX::platform
