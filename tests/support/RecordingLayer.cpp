/*
 * Each callback of the layer goes through Record first, which logs the call and may throw a
 * planned failure, so a failing call is logged but does none of its work. The brush and the last
 * parameters share one mutex, because SetColor may run on another thread than the callbacks; the
 * switches and counters are atomic instead. Draw relies on the brush that Update reported as
 * present.
 */
#include "support/RecordingLayer.h"

namespace VemraDX::test {

void CallLog::Add(const std::string& call) {
  const std::lock_guard guard(mutex);
  calls += (calls.empty() ? "" : " ") + call;
}

std::string CallLog::Take() {
  const std::lock_guard guard(mutex);
  return std::exchange(calls, {});
}

RecordingLayer::RecordingLayer(const std::shared_ptr<DXResourceTransit>& transit, Color color,
                               std::string name, std::shared_ptr<CallLog> log)
    : color(color), resources(ResourcesOf(transit)), name(std::move(name)), log(std::move(log)) {}

void RecordingLayer::ReleaseDeviceResources() {
  Record(Release, "Release");
  const std::lock_guard guard(mutex);
  brush.reset();
}

void RecordingLayer::CreateDeviceResources() {
  Record(Create, "Create");
  MakeBrush();
}

void RecordingLayer::MakeBrush() {
  auto made =
      resources->IsReady() ? resources->GetDeviceContext().CreateSolidColorBrush({}) : nullptr;
  // The brush is made before the lock is taken, so the device call does not run under the mutex.
  // Without ready resources it is null, and Update then returns false.
  const std::lock_guard guard(mutex);
  brush = std::move(made);
}

std::shared_ptr<ID2D1SolidColorBrush> RecordingLayer::Brush() const {
  const std::lock_guard guard(mutex);
  return brush;
}

void RecordingLayer::SetColor(Color value) {
  color = value;
  MakeBrush();
  // Raised last: were it set first, a Draw in between could clear it after painting the old
  // colour.
  dirty = true;
}

void RecordingLayer::EnsureDeviceResources() {
  Record(Ensure, "Ensure");
}

bool RecordingLayer::IsDirty(double seconds) {
  Record(Dirty, "IsDirty");
  lastSeconds = seconds;
  return dirty || alwaysDirty;
}

bool RecordingLayer::Update(DXDrawParams params) {
  Record(Prepare, "Update");
  const std::lock_guard guard(mutex);
  lastParams = params;
  return ready && brush;
}

void RecordingLayer::Draw() {
  Record(Paint, "Draw");
  // Cleared before the colour is read, so a SetColor during the painting still asks for another
  // frame.
  dirty = false;
  ID2D1DeviceContext& context = resources->GetDeviceContext();
  const auto brush = NotNull(Brush(), "brush");
  brush->SetColor(ColorToColorF(color));
  context.SetTransform(LastParams().Matrix());
  const auto width = static_cast<float>(resources->GetWidth());
  const auto height = static_cast<float>(resources->GetHeight());
  context.FillRectangle(
      {part.X * width, part.Y * height, part.Right() * width, part.Bottom() * height}, *brush);
}

DXDrawParams RecordingLayer::LastParams() const {
  const std::lock_guard guard(mutex);
  return lastParams;
}

void RecordingLayer::Record(Operation operation, const char* call) {
  if (log) log->Add(name + "." + call);
  // With failuresLeft at 2, the first two matching calls throw and the third passes.
  if (failing != operation || failuresLeft <= 0) return;
  --failuresLeft;
  ++failures;
  throw Exception(failure, name + " was told to fail");
}

}  // namespace VemraDX::test
