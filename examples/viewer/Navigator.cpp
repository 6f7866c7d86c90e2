/*
 * Keeps a zoom and an offset that place a content point p at p * zoom + offset, and hands them to
 * the panel. The wheel starts a timed zoom, which moves on only while the host calls Animate; a
 * right-button drag sets the offset at once. The two may overlap, so the panel's interaction ends
 * when neither is left.
 */
#include "viewer/Navigator.h"

#include <algorithm>
#include <cmath>

namespace viewer {
namespace {

constexpr float ZoomPerNotch = 1.25F;
constexpr float MinZoom = 0.25F;
constexpr float MaxZoom = 64;
constexpr double ZoomSeconds = 0.2;

}  // namespace

using namespace VemraDX;

Navigator::Navigator(Window& window, DXVSyncPanel& panel) : panel(panel) {
  panel.TransformOrigin({0, 0});
  const auto listen = [this](auto& event, auto method) {
    // The handlers hold this, so the Navigator must stay at its address while they are subscribed.
    subscriptions.push_back(event.Subscribe(std::bind_front(method, this)));
  };
  listen(window.PointerWheelChanged, &Navigator::OnWheel);
  listen(window.PointerPressed, &Navigator::OnPressed);
  listen(window.PointerMoved, &Navigator::OnMoved);
  listen(window.PointerReleased, &Navigator::OnReleased);
}

void Navigator::Animate() {
  if (!zoomClock) return;
  const double remaining = std::max(0.0, 1 - zoomClock->Time() / ZoomSeconds);
  // Fast at first, then slowing down: after 0.1 s half the time remains and the transition is at 1
  // - 0.125 = 0.875.
  panel.TransitionPoint(1 - remaining * remaining * remaining);
  if (remaining > 0) return;
  zoomClock.reset();
  EndInteractionWhenDone();
}

void Navigator::OnWheel(const PointerEventArgs& wheel) {
  const float goal = std::clamp(zoom * std::pow(ZoomPerNotch, wheel.wheelDelta), MinZoom, MaxZoom);
  const float factor = goal / std::exchange(zoom, goal);
  const Point at = wheel.position;
  // Keeps the content under the pointer still: from zoom 1 and offset 0, a pointer at 100 and
  // factor 1.25 give offset -25, and 100 * 1.25 - 25 is 100 again.
  offset = {at.X - (at.X - offset.X) * factor, at.Y - (at.Y - offset.Y) * factor};
  panel.BeginInteraction();
  panel.AnimateTransform(zoom, zoom, offset.X, offset.Y);
  panel.TransitionPoint(0);
  zoomClock = PlayTimer::CreateInstance();
}

void Navigator::OnPressed(const PointerEventArgs& pointer) {
  if (pointer.button != PointerButton::Right) return;
  dragPosition = pointer.position;
  panel.BeginInteraction();
}

void Navigator::OnMoved(const PointerEventArgs& pointer) {
  if (!dragPosition) return;
  offset.X += pointer.position.X - dragPosition->X;
  offset.Y += pointer.position.Y - dragPosition->Y;
  dragPosition = pointer.position;
  panel.SetTransform(zoom, zoom, offset.X, offset.Y);
}

void Navigator::OnReleased(const PointerEventArgs& pointer) {
  if (pointer.button != PointerButton::Right) return;
  dragPosition.reset();
  EndInteractionWhenDone();
}

void Navigator::EndInteractionWhenDone() {
  if (!dragPosition && !zoomClock) panel.EndInteraction();
}

}  // namespace viewer
