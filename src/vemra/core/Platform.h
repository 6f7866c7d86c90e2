#pragma once

#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Guid.h"
#include "vemra/platform/base/Locks.h"
#include "vemra/platform/base/Object.h"
#include "vemra/platform/base/Types.h"

// The component and its hosts use the platform's names without qualification.
namespace VemraDX {
using namespace platform;
}
