#include "vemra/core/DXViewTransformManager.h"

#include <cmath>

namespace VemraDX {
namespace {

// A value that is not a number would never count as a change, and so would keep the loop from
// noticing the next real transform.
void ThrowIfNotFinite(std::initializer_list<float> values) {
  for (const float value : values) {
    if (!std::isfinite(value)) throw Exception(E_INVALIDARG, "A view transform has to be finite");
  }
}

bool IsFinite(const DXViewTransform& view) {
  return std::isfinite(view.scaleX) && std::isfinite(view.scaleY) &&
         std::isfinite(view.translationX) && std::isfinite(view.translationY);
}

}  // namespace

// The distance is taken in double, where no two floats are too far apart: so every progress from
// 0 to 1 gives a finite view. Only a progress far outside that range can overflow a float.
DXViewTransform DXViewTransformState::Current() const {
  const auto between = [this](float from, float to) {
    return static_cast<float>(from + (static_cast<double>(to) - from) * progress);
  };
  return {between(fromScale.X, toScale.X), between(fromScale.Y, toScale.Y),
          between(fromTranslation.X, toTranslation.X), between(fromTranslation.Y, toTranslation.Y)};
}

DXViewTransformState DXViewTransformManager::GetTransformState() const {
  const std::shared_lock guard(lock);
  return published;
}

void DXViewTransformManager::SetAnchor(float x, float y) {
  // The property keeps the value, but the view stays where it was until a finite one comes.
  if (!std::isfinite(x) || !std::isfinite(y) || master.anchor == Point{x, y}) return;
  master.anchor = {x, y};
  Publish();
}

void DXViewTransformManager::SetTransform(float scaleX, float scaleY, float translationX,
                                          float translationY) {
  ThrowIfNotFinite({scaleX, scaleY, translationX, translationY});
  master.fromScale = master.toScale = {scaleX, scaleY};
  master.fromTranslation = master.toTranslation = {translationX, translationY};
  master.progress = 1;
  Publish();
}

DXViewTransform DXViewTransformManager::AnimateTransform(float scaleX, float scaleY,
                                                         float translationX, float translationY) {
  ThrowIfNotFinite({scaleX, scaleY, translationX, translationY});
  const DXViewTransform current = master.Current();
  master.fromScale = {current.scaleX, current.scaleY};
  master.fromTranslation = {current.translationX, current.translationY};
  master.toScale = {scaleX, scaleY};
  master.toTranslation = {translationX, translationY};
  master.progress = 0;
  Publish();
  return current;
}

// A view that overflows would be kept from the layers, which go on showing the last finite one;
// and a transition started from it would never be finite again. So such a progress is ignored like
// one that is not a number: the view in effect stays where the last progress taken put it, which
// is what the layers are shown.
void DXViewTransformManager::SetProgress(double progress) {
  if (!std::isfinite(progress) || master.progress == progress) return;
  DXViewTransformState next = master;
  next.progress = progress;
  if (!IsFinite(next.Current())) return;
  master = next;
  Publish();
}

void DXViewTransformManager::Publish() {
  const std::lock_guard guard(lock);
  published = master;
}

}  // namespace VemraDX
