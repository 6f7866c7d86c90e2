/*
 * Lets a host create the library's classes by name. A table leads from each runtime class name to
 * a function that makes a factory, and the factory then makes the object. DllGetActivationFactory
 * looks names up in that table, which is built when the library loads, and DllCanUnloadNow answers
 * from the count of live objects.
 */
#include "vemra/module/Module.h"

#include "vemra/VemraDX.h"
#include "vemra/platform/base/Globalization.h"

namespace VemraDX {
namespace {

template <class Class>
class ActivationFactory final : public Object, public IActivationFactory {
 public:
  std::shared_ptr<Object> ActivateInstance() const override {
    // Decided at compile time for each class. One whose CreateInstance needs arguments still has a
    // factory, so looking it up succeeds and only the activation fails.
    if constexpr (requires { Class::CreateInstance(); }) {
      return Class::CreateInstance();
    } else {
      throw Exception(E_NOTIMPL, ToUtf8(Class::RuntimeClassName) + " has no default constructor");
    }
  }
};

using FactoryMaker = std::shared_ptr<IActivationFactory> (*)();
using ClassTable = std::map<std::wstring_view, FactoryMaker>;

template <class Class>
ClassTable::value_type Entry() {
  // The lambda captures nothing, so it converts to the plain function pointer that the table
  // holds. The key is only a view, so the class name has to outlive the table.
  return {Class::RuntimeClassName, []() -> std::shared_ptr<IActivationFactory> {
            return std::make_shared<ActivationFactory<Class>>();
          }};
}

const ClassTable& PublicClasses() {
  // A class can be activated by name only if it is listed here. Names must differ, since the map
  // keeps one entry for each key.
  static Immortal<ClassTable> classes(ClassTable{
      Entry<DXSetup>(),

      // Core
      Entry<DXOutput>(),
      Entry<DXResourceTransit>(),
      Entry<DXViewportOrder>(),
      Entry<DXVSyncPanel>(),
      Entry<PlayTimer>(),

      // Ink
      Entry<ConstantWidthStroke>(),
      Entry<DXInkLayer>(),
      Entry<DXInkOperationIds>(),
      Entry<DXInkOperationUnsafeObjects>(),
      Entry<DXInstantInkLayer>(),
      Entry<InkObjectDataSet>(),
      Entry<InkObjectMap>(),
      Entry<VariableWidthStroke>(),

      // Playback
      Entry<AudioMeter>(),
      Entry<AudioRenderer>(),
      Entry<DXPlayer>(),
      Entry<DXVideoLayer>(),
      Entry<PlayTimeKeeper>(),
      Entry<MediaReader>(),
      Entry<VideoFrame>(),
      Entry<VideoStreamReader>(),

      // Layers
      Entry<DXColorLayer>(),
      Entry<DXImageLayer>(),
      Entry<DXImageSource>(),
      Entry<DXInstantColorLayer>(),
      Entry<DXInstantImageLayer>(),
      Entry<DXInstantPathLayer>(),
      Entry<DXMediaSampleLayer>(),
      Entry<DXPathLayout>(),
      Entry<DXPdfPageLayer>(),
      Entry<DXPlaceholderLayer>(),
      Entry<DXTrajectoryPointerPlayer>(),

      // Text
      Entry<DXDebugLayer>(),
      Entry<DXInstantTextLayer>(),
      Entry<DXOutlineTextLayout>(),
      Entry<DXOutlineTextSource>(),
      Entry<DXTextLayer>(),

      // Export
      Entry<DXImageContainerFormats>(),
      Entry<DXImageRenderer>(),
      Entry<DXMovieMaker>(),
  });
  return *classes;
}

// Runs when the library is loaded. The loader sends no notices about threads, so there are none to
// turn off, and only the table of classes is set up.
[[gnu::constructor]] void DllMain() {
  PublicClasses();
}

}  // namespace
}  // namespace VemraDX

VemraDX::HRESULT DllGetActivationFactory(const wchar_t* className,
                                         std::shared_ptr<VemraDX::IActivationFactory>* factory) {
  using namespace VemraDX;
  if (!factory) return E_POINTER;
  // Cleared first, so that a failed lookup leaves the caller with null and not an old factory.
  factory->reset();
  return ToHResult([&] {
    // A view must not be made from a null pointer, so a null name is looked up as an empty one.
    const std::wstring_view name = className ? className : L"";
    const auto found = PublicClasses().find(name);
    if (found == PublicClasses().end()) {
      throw Exception(CLASS_E_CLASSNOTAVAILABLE, "There is no class \"" + ToUtf8(name) + "\"");
    }
    *factory = found->second();
  });
}

VemraDX::HRESULT DllCanUnloadNow() {
  // The factories derive from Object as well as the things they make.
  return VemraDX::Object::LiveCount() == 0 ? VemraDX::S_OK : VemraDX::S_FALSE;
}
