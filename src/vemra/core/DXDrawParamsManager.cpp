/*
 * Turns an anchored view transform into a scale and an offset for each pass, and decides when
 * drawing may be cheap. After an interaction ends, the flag falls once a pass has found the view
 * still and it has then stayed still for more than SettleSeconds; SetIdle cuts this short. One
 * lock guards the state that the interaction calls and the passes share.
 */
#include "vemra/core/DXDrawParamsManager.h"

#include <cmath>

namespace VemraDX {
namespace {

constexpr double SettleSeconds = 0.1;

bool IsNotANumber(const DXDrawParams& params) {
  return std::isnan(params.scaleX) || std::isnan(params.scaleY) || std::isnan(params.offsetX) ||
         std::isnan(params.offsetY);
}

}  // namespace

bool DXDrawParamsManager::ComputeDrawParams(const DXViewTransformState& transform, double width,
                                            double height, DXDrawParams& params) {
  const DXViewTransform view = transform.Current();
  const auto anchorX = static_cast<float>(transform.anchor.X * width);
  const auto anchorY = static_cast<float>(transform.anchor.Y * height);
  // Scales about the anchor, then translates. With scale 2, translation 10 and an anchor at 0.5 of
  // 400, the offset is 10 - 400 + 200 = -190, so the anchor point 200 lands on 2 * 200 - 190 =
  // 210.
  params = {view.scaleX, view.scaleY, view.translationX - view.scaleX * anchorX + anchorX,
            view.translationY - view.scaleY * anchorY + anchorY};

  const std::lock_guard guard(lock);
  // Such a view would never differ from the next one, which would then not be drawn.
  if (IsNotANumber(params)) params = lastParams;
  const bool viewMoved = AreDifferent(lastParams, params);
  AdvanceState(viewMoved);
  params.flag = state != DXInteractionState::Idle;
  // The flag's fall counts as a change too, so a view that has come to rest is still reported once
  // more.
  const bool changed = viewMoved || params.flag != lastParams.flag;
  lastParams = params;
  return changed;
}

void DXDrawParamsManager::AdvanceState(bool viewMoved) {
  if (state == DXInteractionState::Ending && !viewMoved) {
    state = DXInteractionState::Settling;
    settleTimer->Reset(0);
  } else if (state == DXInteractionState::Settling) {
    if (viewMoved) {
      settleTimer->Reset(0);
    } else if (settleTimer->Time() > SettleSeconds) {
      state = DXInteractionState::Idle;
    }
  }
}

void DXDrawParamsManager::BeginInteraction() {
  const std::lock_guard guard(lock);
  state = DXInteractionState::Interacting;
}

void DXDrawParamsManager::EndInteraction() {
  const std::lock_guard guard(lock);
  if (state == DXInteractionState::Interacting) state = DXInteractionState::Ending;
}

void DXDrawParamsManager::SetIdle() {
  const std::lock_guard guard(lock);
  state = DXInteractionState::Idle;
}

}  // namespace VemraDX
