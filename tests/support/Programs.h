#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Files, and the outside programs that make and judge them.
namespace VemraDX::test {

/// A fresh folder that is removed with its content.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& Path() const { return path; }
  /// The path of a file in the folder.
  std::string operator/(const std::string& name) const { return path / name; }

 private:
  std::filesystem::path path;
};

std::vector<std::uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::span<const std::uint8_t> bytes);

struct CommandResult {
  int exitCode = 0;
  std::string output;  ///< Standard output; add 2>&1 for the rest.
};

/// Runs a shell command to its end.
CommandResult RunCommand(const std::string& command);

/// The same, giving the output, and raising when the command fails.
std::string Shell(const std::string& command);

/// The path of one of this project's programs, quoted for the shell.
std::string Program(const std::string& name);

/// One program that runs beside the test, and ends with it at the latest.
class BackgroundProcess {
 public:
  /// A simple shell command. Set variables with `env`.
  explicit BackgroundProcess(const std::string& command);
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  ~BackgroundProcess();

  void Signal(int signal) const;
  /// Nothing while it runs; 128 plus the signal when one killed it.
  std::optional<int> ExitCode();

 private:
  pid_t id;
  std::optional<int> exitCode;
};

/// A private X server of 1920 x 1080, which DISPLAY names while it runs.
class VirtualScreen {
 public:
  VirtualScreen();
  ~VirtualScreen();

 private:
  TempFolder folder;
  BackgroundProcess server;
};

}  // namespace VemraDX::test
