/*
 * Carries failures across calls that return codes: exceptions become codes, and codes become
 * exceptions again. ReturnFailure keeps the message in a record of the thread, ThrowIfFailed uses
 * it up through ReasonFor, and Handled clears it when the code goes no further.
 */
#include "vemra/platform/base/Error.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>

namespace VemraDX::platform {
namespace {

// Plain data, so that it can still be used while the thread's destructors run.
struct LastFailure {
  HRESULT code = S_OK;
  std::array<char, 512> message{};
};
thread_local LastFailure lastFailure;

std::string ReasonFor(HRESULT result) {
  // The exchange empties the record even when the codes differ, so an old message cannot join a
  // later failure.
  if (std::exchange(lastFailure.code, S_OK) == result) return lastFailure.message.data();
  std::array<char, 20> text{};
  std::snprintf(text.data(), text.size(), "error 0x%08X", static_cast<unsigned>(result));
  return text.data();
}

}  // namespace

Exception::Exception(HRESULT code, std::string message) : code(code), message(std::move(message)) {}

Exception CurrentException() {
  try {
    // Rethrows the exception in flight to sort it by type. The derived types stand before
    // std::exception, which would otherwise take them as E_FAIL.
    throw;
  } catch (const Exception& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return {E_OUTOFMEMORY, "Out of memory"};
  } catch (const std::out_of_range& failure) {
    return {E_BOUNDS, failure.what()};
  } catch (const std::exception& failure) {
    return {E_FAIL, failure.what()};
  } catch (...) {
    return {E_FAIL, "Unknown exception"};
  }
}

HRESULT ReturnFailure(const Exception& failure) {
  lastFailure.code = failure.HResult();
  // Cuts the message to 511 bytes and a terminating zero.
  std::snprintf(lastFailure.message.data(), lastFailure.message.size(), "%s", failure.what());
  return failure.HResult();
}

HRESULT Handled(HRESULT result) noexcept {
  if (Failed(result) && lastFailure.code == result) lastFailure.code = S_OK;
  return result;
}

void ThrowIfFailed(HRESULT result, std::string_view action) {
  if (Failed(result)) throw Exception(result, std::string(action) + ": " + ReasonFor(result));
}

}  // namespace VemraDX::platform
