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

}  // namespace

DXViewTransform DXViewTransformState::Current() const {
  const auto between = [this](float from, float to) {
    return static_cast<float>(from + (to - from) * progress);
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

void DXViewTransformManager::SetProgress(double progress) {
  if (!std::isfinite(progress) || master.progress == progress) return;
  master.progress = progress;
  Publish();
}

void DXViewTransformManager::Publish() {
  const std::lock_guard guard(lock);
  published = master;
}

}  // namespace VemraDX
