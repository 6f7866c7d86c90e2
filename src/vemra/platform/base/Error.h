#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace VemraDX::platform {

/// A result code. Negative values are failures.
using HRESULT = std::int32_t;

constexpr HRESULT MakeHResult(std::uint32_t bits) {
  return static_cast<HRESULT>(bits);
}
constexpr bool Failed(HRESULT result) {
  return result < 0;
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_BOUNDS = MakeHResult(0x8000000B);
inline constexpr HRESULT RO_E_CLOSED = MakeHResult(0x80000013);
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);  ///< Also an invalid cast.
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);      ///< Also a null reference.
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
inline constexpr HRESULT RPC_E_WRONG_THREAD = MakeHResult(0x8001010E);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeHResult(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = MakeHResult(0x8003001E);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeHResult(0x80030070);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
inline constexpr HRESULT E_FILE_NOT_FOUND = MakeHResult(0x80070002);
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
inline constexpr HRESULT E_POSSIBLE_DEADLOCK = MakeHResult(0x8007046B);
inline constexpr HRESULT E_CANCELED = MakeHResult(0x800704C7);  ///< Ends a task as cancelled.
inline constexpr HRESULT E_NOT_VALID_STATE = MakeHResult(0x8007139F);

/// The one exception type of the library: a failure code, and a message that says what went wrong.
class Exception : public std::exception {
 public:
  Exception(HRESULT code, std::string message);

  HRESULT HResult() const noexcept { return code; }
  const char* what() const noexcept override { return message.c_str(); }

 private:
  HRESULT code;
  std::string message;
};

/// The exception that is being handled, whatever its type. Call it inside a catch block.
Exception CurrentException();

/// Returns the failure's code, and keeps its message for this thread's next ThrowIfFailed. A code
/// that is not raised must be let go of with Handled or IgnoreFailure: else a later failure of the
/// same code, raised from a bare code, would be given this one's reason.
[[nodiscard]] HRESULT ReturnFailure(const Exception& failure);

/// Marks a code as dealt with where it is, instead of raised: the reason kept for it is dropped.
/// Returns the code, to be tested.
HRESULT Handled(HRESULT result) noexcept;

/// Raises a failure code as "<action>: <reason>", with the kept reason only when it was kept for
/// this code; any failure uses up the kept reason. Success codes pass.
void ThrowIfFailed(HRESULT result, std::string_view action);

/// Runs `body`, which returns nothing or an HRESULT, and turns what it throws into the result.
template <class Body>
[[nodiscard]] HRESULT ToHResult(Body&& body) {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (...) {
    return ReturnFailure(CurrentException());
  }
}

/// Runs `body` like ToHResult, for a failure that nobody is left to hear of: it goes, reason and
/// all.
template <class Body>
void IgnoreFailure(Body&& body) {
  Handled(ToHResult(std::forward<Body>(body)));
}

/// Passes a pointer argument through, or raises invalid-argument when it is null.
template <class Pointer>
Pointer NotNull(Pointer pointer, std::string_view name) {
  if (!pointer) throw Exception(E_INVALIDARG, "The " + std::string(name) + " is null");
  return pointer;
}

}  // namespace VemraDX::platform
