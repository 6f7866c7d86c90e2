#pragma once

#include "vemra/core/DXDrawParams.h"
#include "vemra/core/DXViewTransformManager.h"
#include "vemra/core/PlayTimer.h"

namespace VemraDX {

enum class DXInteractionState { Idle, Interacting, Ending, Settling };

/// Turns the view transform into each pass's draw parameters, and keeps their flag set from the
/// start of an interaction until the view has come to rest after its end. Any thread.
class DXDrawParamsManager {
 public:
  /// Once in each pass. Answers whether `params` differ from the previous pass's. Where values too
  /// large for a float leave the view not a number, the previous pass's view is kept.
  bool ComputeDrawParams(const DXViewTransformState& transform, double width, double height,
                         DXDrawParams& params);

  void BeginInteraction();
  void EndInteraction();
  /// Forgets any interaction.
  void SetIdle();

 private:
  void AdvanceState(bool viewMoved);

  CriticalSection lock;
  DXInteractionState state = DXInteractionState::Idle;
  DXDrawParams lastParams;
  const std::shared_ptr<PlayTimer> settleTimer = PlayTimer::CreateInstance();
};

}  // namespace VemraDX
