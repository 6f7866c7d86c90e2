/*
 * Runs other programs for the tests, and handles the files and folders they need. RunCommand waits
 * for a command and collects its output, and Shell also raises on failure. BackgroundProcess keeps
 * a command running until its destructor stops and reaps it; VirtualScreen uses one for Xvfb and
 * points DISPLAY at it.
 */
#include "support/Programs.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <fstream>
#include <thread>

#include "support/Expect.h"

namespace VemraDX::test {
namespace {

int ToExitCode(int status) {
  // Follows the shell's convention for signals: a death by SIGKILL, number 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

pid_t Spawn(const std::string& command) {
  // With exec the command takes the shell's place, so signals sent to the id reach it directly.
  // The text is built before vfork, as the child borrows the parent's memory.
  const std::string line = "exec " + command;
  const pid_t id = vfork();
  if (id == 0) {
    // The kernel kills the child when the thread that started it ends, so it does not outlive a
    // crashed test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    execl("/bin/sh", "sh", "-c", line.c_str(), nullptr);
    _exit(127);
  }
  if (id < 0) throw std::runtime_error("Cannot start " + command);
  return id;
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = std::filesystem::temp_directory_path() / "vemra-XXXXXX";
  // mkdtemp fills in the X's in place, so the path is taken afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot make " + pattern);
  path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  std::ifstream(path, std::ios::binary)
      .read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
  return bytes;
}

void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

CommandResult RunCommand(const std::string& command) {
  // The command gets an empty input, and "e" keeps the pipe from being inherited by other
  // programs.
  FILE* pipe = popen(("exec </dev/null; " + command).c_str(), "re");
  if (!pipe) throw std::runtime_error("Cannot start " + command);
  CommandResult result;
  std::array<char, 1 << 16> chunk{};
  while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), pipe)) {
    result.output.append(chunk.data(), count);
  }
  result.exitCode = ToExitCode(pclose(pipe));
  return result;
}

std::string Shell(const std::string& command) {
  CommandResult result = RunCommand(command);
  if (result.exitCode != 0) throw std::runtime_error("This command failed: " + command);
  return std::move(result.output);
}

std::string Program(const std::string& name) {
  return "'" VEMRA_PROGRAM_DIR "/" + name + "'";
}

BackgroundProcess::BackgroundProcess(const std::string& command) : id(Spawn(command)) {}

BackgroundProcess::~BackgroundProcess() {
  Signal(SIGTERM);
  const auto giveUp = std::chrono::steady_clock::now() + 5s;
  while (!ExitCode()) {
    // After five seconds of SIGTERM being ignored, the process is killed; the loop still goes on
    // until it is reaped.
    if (std::chrono::steady_clock::now() > giveUp) Signal(SIGKILL);
    std::this_thread::sleep_for(2ms);
  }
}

void BackgroundProcess::Signal(int signal) const {
  // Once reaped, the id may belong to another process.
  if (!exitCode) kill(id, signal);
}

std::optional<int> BackgroundProcess::ExitCode() {
  // waitpid gives 0 while the child runs. The code is kept because a child can be reaped only
  // once.
  if (int status = 0; !exitCode && waitpid(id, &status, WNOHANG) != 0)
    exitCode = ToExitCode(status);
  return exitCode;
}

VirtualScreen::VirtualScreen()
    : server("Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 2>/dev/null 3>" +
             folder / "number") {
  std::string number;
  const bool started = WaitUntil([&] {
    std::ifstream file(folder / "number");
    // Reaching the end of the file means that the newline is not there yet and the number may be
    // incomplete.
    return std::getline(file, number) && !file.eof();
  });
  if (!started) throw std::runtime_error("Xvfb did not start");
  setenv("DISPLAY", (":" + number).c_str(), 1);
}

VirtualScreen::~VirtualScreen() {
  unsetenv("DISPLAY");
}

}  // namespace VemraDX::test
