/*
 * Takes arguments off the front of a shrinking span, parses numbers strictly and turns exceptions
 * from a program's body into an exit code.
 */
#include "common/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

namespace example {

std::string CommandLine::Next() {
  // Needs a non-empty span, which ValueOf checks first; other callers must ask AtEnd.
  std::string argument = rest.front();
  rest = rest.subspan(1);
  return argument;
}

std::string CommandLine::ValueOf(const std::string& option) {
  if (AtEnd()) throw std::invalid_argument(option + " needs a value");
  return Next();
}

double CommandLine::ToNumber(const std::string& text, const std::string& option) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first unusable character, so "12px" yields 12 with end short of the text.
  // "inf" and "nan" do parse, hence the isfinite test.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw std::invalid_argument(option + " needs a number, not \"" + text + "\"");
  }
  return value;
}

int RunProgram(const char* name, const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const std::exception& failure) {
    std::string message = failure.what();
    std::ranges::replace(message, '\n', ' ');
    std::cerr << name << ": " << message << '\n';
    return 1;
  }
}

}  // namespace example
