#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace example {

/// A program's arguments, taken one after the other. What is missing or malformed raises.
class CommandLine {
 public:
  CommandLine(int argc, char** argv) : rest(std::span(argv, argc).subspan(argc > 0 ? 1 : 0)) {}

  bool AtEnd() const { return rest.empty(); }
  std::string Next();
  /// The argument that follows `option`.
  std::string ValueOf(const std::string& option);
  double NumberOf(const std::string& option) { return ToNumber(ValueOf(option), option); }

  /// A finite number.
  static double ToNumber(const std::string& text, const std::string& option);

 private:
  std::span<char*> rest;
};

/// Runs a program's body. A failure becomes one line on standard error and the exit code 1.
int RunProgram(const char* name, const std::function<void()>& body);

}  // namespace example
