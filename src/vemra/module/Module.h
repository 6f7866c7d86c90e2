#pragma once

#include <memory>

#include "vemra/core/Platform.h"

// The entry points for a host that loads the library with dlopen. Any thread.
extern "C" {

/// Finds the factory of a public class by its name, such as L"VemraDX.PlayTimer".
/// CLASS_E_CLASSNOTAVAILABLE, with a null factory, for any other name.
[[nodiscard]] VemraDX::HRESULT DllGetActivationFactory(
    const wchar_t* className, std::shared_ptr<VemraDX::IActivationFactory>* factory);

/// S_OK when none of the library's objects or factories exists, otherwise S_FALSE.
[[nodiscard]] VemraDX::HRESULT DllCanUnloadNow();
}
