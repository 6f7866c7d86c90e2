#pragma once

#include <memory>

#include "vemra/platform/base/Object.h"

namespace VemraDX::platform {

/// An action that a host hands to an object, to be run on the UI thread. The parameter may be null.
class ICommand {
 public:
  virtual ~ICommand() = default;

  virtual bool CanExecute(const std::shared_ptr<Object>& parameter) = 0;
  virtual void Execute(const std::shared_ptr<Object>& parameter) = 0;
};

}  // namespace VemraDX::platform
