#pragma once

#include "vemra/core/Platform.h"

namespace VemraDX {

/// The process's one setup object. Media, video and movie classes work once it exists; panels and
/// drawing layers do not need it.
class DXSetup final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.DXSetup";

  /// The first call starts Media Foundation, which then runs until the process ends. After a
  /// failure the next call tries again. Any thread.
  static std::shared_ptr<DXSetup> GetInstance();

  explicit DXSetup(Key);
  ~DXSetup() override;

  /// Registers all dependency properties now. Each also registers itself when it is first used.
  void RegisterDependencyProperties();
};

}  // namespace VemraDX
