#include "vemra/ink/DXInkObject.h"

#include "vemra/ink/DXConstantWidthStroke.h"
#include "vemra/ink/DXVariableWidthStroke.h"

namespace VemraDX {
namespace {

template <class Drawing, class Stroke>
std::shared_ptr<DXInkObject> Wrap(const std::shared_ptr<IDXResources>& resources,
                                  const std::shared_ptr<IInkObject>& object) {
  auto stroke = std::dynamic_pointer_cast<Stroke>(object);
  if (!stroke) return nullptr;
  auto drawing = std::make_shared<Drawing>(resources, std::move(stroke));
  drawing->Finish();
  return drawing;
}

}  // namespace

std::shared_ptr<DXInkObject> CreateDXInkObject(const std::shared_ptr<IDXResources>& resources,
                                               const std::shared_ptr<IInkObject>& object) {
  switch (NotNull(object.get(), "ink object")->Kind()) {
    case InkObjectKind::ConstantWidthStroke:
      return Wrap<DXConstantWidthStroke, ConstantWidthStroke>(resources, object);
    case InkObjectKind::VariableWidthStroke:
      return Wrap<DXVariableWidthStroke, VariableWidthStroke>(resources, object);
  }
  return nullptr;
}

}  // namespace VemraDX
