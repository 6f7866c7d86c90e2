/*
 * Steers the process's sound through two environment variables, either to a private PulseAudio
 * server with a null sink or to a socket that does not exist. The variables are set before the
 * server starts, because pactl and parec find it through them too. A recorder lets parec write the
 * sink's monitor to a file, and each query reads that file again, so its size tells how much was
 * heard.
 */
#include "support/SoundServer.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "support/Expect.h"

namespace VemraDX::test {
namespace {

// A frame is one left and one right sample of 16 bits, 4 bytes together.
constexpr std::size_t FrameBytes = 2 * sizeof(std::int16_t);

// With the driver named, a missing server never falls back to the machine's own sound card.
void UseServer(const std::string& socket) {
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
}

void ForgetServer() {
  // The variables are removed, not set back to what they held earlier.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("PULSE_SERVER");
}

}  // namespace

NoSoundDevice::NoSoundDevice() {
  UseServer("/nonexistent");
}

NoSoundDevice::~NoSoundDevice() {
  ForgetServer();
}

SoundServer::SoundServer() {
  UseServer(folder / "socket");
  Start();
}

SoundServer::~SoundServer() {
  ForgetServer();
}

void SoundServer::Kill() {
  server->Signal(SIGKILL);
  server.reset();
}

void SoundServer::Start() {
  const std::string home = folder.Path();
  // A killed server leaves its socket behind, and the wait below would take the old file for the
  // new server's.
  std::filesystem::remove(folder / "socket");
  // Without norewinds, every new stream stalls for two seconds.
  server.emplace("env HOME=" + home + " XDG_RUNTIME_DIR=" + home +
                 " DBUS_SESSION_BUS_ADDRESS=disabled: pulseaudio -n --daemonize=no"
                 " --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes --realtime=no"
                 " --high-priority=no -L 'module-null-sink sink_name=null format=s16le channels=2"
                 " norewinds=1 rate=" +
                 std::to_string(Rate) +
                 "' -L 'module-native-protocol-unix auth-anonymous=1 socket=" + folder / "socket" +
                 "' 2>/dev/null");
  // The socket can exist before the server answers, so pactl must succeed as well.
  const bool started = WaitUntil([&] {
    return std::filesystem::exists(folder / "socket") &&
           RunCommand("pactl info 2>&1").exitCode == 0;
  });
  if (!started) throw std::runtime_error("PulseAudio did not start");
}

int SoundServer::StreamCount() const {
  return static_cast<int>(std::ranges::count(Shell("pactl list short sink-inputs"), '\n'));
}

SoundRecorder::SoundRecorder()
    : recorder("parec -d null.monitor --latency-msec=20 --format=s16le --channels=2 --rate=" +
               std::to_string(SoundServer::Rate) + " 2>/dev/null >" + folder / "sound") {
  // Waiting for the first frame ensures that sound played after the construction is recorded.
  if (!WaitUntil([&] { return SampleCount() > 0; })) throw std::runtime_error("Cannot record");
}

std::vector<std::int16_t> SoundRecorder::Samples() const {
  return SamplesFrom(0);
}

double SoundRecorder::Seconds() const {
  return static_cast<double>(SampleCount()) / SoundServer::Rate;
}

double SoundRecorder::LatestPeak(double seconds) const {
  const std::size_t count = SampleCount();
  // By default the last 4800 frames are wanted; a recording of 1000 frames is taken whole.
  const std::size_t wanted = std::min(count, static_cast<std::size_t>(seconds * SoundServer::Rate));
  int peak = 0;
  // As an int, even -32768 has an absolute value, which gives a peak of exactly 1.
  for (const int sample : SamplesFrom(count - wanted)) peak = std::max(peak, std::abs(sample));
  return peak / 32768.0;
}

std::vector<std::int16_t> SoundRecorder::SamplesFrom(std::size_t first) const {
  std::vector<std::int16_t> samples(2 * (SampleCount() - first));
  std::ifstream file(folder / "sound", std::ios::binary);
  file.seekg(static_cast<std::streamoff>(first * FrameBytes));
  file.read(reinterpret_cast<char*>(samples.data()), std::ssize(samples) * 2);
  // Packs the left samples into the front half. The read index 2i is never behind the write index
  // i, so no sample is lost before it is moved.
  for (std::size_t i = 0; i < samples.size() / 2; ++i) samples[i] = samples[2 * i];
  samples.resize(samples.size() / 2);
  return samples;
}

std::size_t SoundRecorder::SampleCount() const {
  std::error_code missing;
  const auto bytes = std::filesystem::file_size(folder / "sound", missing);
  // The division drops a frame that is only partly written: 10 bytes count as 2 frames.
  return missing ? 0 : static_cast<std::size_t>(bytes / FrameBytes);
}

}  // namespace VemraDX::test
