/*
 * Asks the module for classes by name and checks which HRESULT each name gives, then checks two
 * pieces of state that last as long as the process: the setup object and the list of registered
 * properties. The latter tests run in a child process, since a single earlier use would change
 * their result. Expectations that fail in the child reach the parent through its exit code.
 */
#include "support/Expect.h"
#include "vemra/VemraDX.h"
#include "vemra/platform/base/Faults.h"
#include "vemra/platform/media/MediaFoundation.h"

namespace VemraDX::test {
namespace {

// A failed lookup is returned as it is. Otherwise the exception that activation may raise becomes
// the result, and NotNull makes an empty object count as a failure too.
HRESULT Activate(const std::wstring& name) {
  std::shared_ptr<IActivationFactory> factory;
  const HRESULT result = DllGetActivationFactory((L"VemraDX." + name).c_str(), &factory);
  return Failed(result) ? result
                        : ToHResult([&] { NotNull(factory->ActivateInstance(), "object"); });
}

TEST(Module, KnowsEveryPublicClassByName) {
  for (const wchar_t* name : {L"DXVSyncPanel", L"PlayTimer", L"AudioMeter"}) {
    EXPECT_EQ(Activate(name), S_OK) << name;
  }
  // These names are known to the module, yet their factories refuse to make an object without
  // arguments. That differs from the unknown name further down, for which there is no factory at
  // all.
  for (const wchar_t* name :
       {L"DXSetup", L"DXOutput", L"DXResourceTransit", L"DXViewportOrder", L"DXPlayer",
        L"PlayTimeKeeper", L"AudioRenderer", L"DXColorLayer", L"DXImageLayer", L"DXVideoLayer"}) {
    EXPECT_EQ(Activate(name), E_NOTIMPL) << name;
  }
  for (const wchar_t* name :
       {L"DXInstantPathLayer", L"DXPathLayout", L"DXPdfPageLayer", L"DXTrajectoryPointerPlayer"}) {
    EXPECT_EQ(Activate(name), E_NOTIMPL) << name;
  }
  EXPECT_EQ(Activate(L"LayerTable"), CLASS_E_CLASSNOTAVAILABLE);
}

// In a process of its own, because the setup object lasts for ever.
TEST(SetupDeathTest, StartsMediaFoundationOnceAndTriesAgainAfterAFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    {
      // The fault lives in a block of its own, so it is gone before the next attempt to start.
      const platform::testing::Fault fault(Call::MFStartup, E_OUTOFMEMORY);
      EXPECT_RAISES(E_OUTOFMEMORY, DXSetup::GetInstance());
    }
    EXPECT_RAISES(MF_E_PLATFORM_NOT_INITIALIZED, RequireMediaFoundation());
    // A weak pointer does not keep the object alive, so the comparison below also shows that
    // something else holds it.
    const std::weak_ptr first = DXSetup::GetInstance();
    // Were MFStartup called a second time, this fault would make the next GetInstance raise.
    const platform::testing::Fault secondStart(Call::MFStartup, E_FAIL);
    EXPECT_EQ(DXSetup::GetInstance(), first.lock());
    RequireMediaFoundation();
    std::exit(HasFailure());
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// In a process of its own, so that no other test has registered a property before.
TEST(SetupDeathTest, RegistersEveryPropertyOnceInItsOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto registered = [] {
    std::vector<std::wstring> names;
    for (const auto* property : platform::DependencyPropertyBase::Registered()) {
      // Drops the owner's namespace up to the first dot. Without a dot, npos + 1 wraps to 0 and
      // the whole name stays.
      names.push_back(property->OwnerName().substr(property->OwnerName().find('.') + 1) + L"." +
                      property->Name());
    }
    return names;
  };
  const auto run = [&] {
    // A property that has been used is not registered again.
    (void)DXTextLayer::OpacityProperty();
    // Opacity leads the list because the call above registered it early, and for that reason it is
    // absent from the DXTextLayer names below.
    std::vector<std::wstring> expected = {L"DXTextLayer.Opacity"};
    const std::pair<const wchar_t*, std::vector<const wchar_t*>> owners[] = {
        {L"DXVSyncPanel",
         {L"VideoSupporting", L"IsFirstFrameRendered", L"TransitionPoint", L"TransformOrigin"}},
        {L"DXPlayer",
         {L"IsPlayEnded", L"IsPlaying", L"DurationSeconds", L"CurrentSeconds", L"IsSeeking",
          L"HasAudio", L"Volume", L"IsMuted", L"IsSystemMuted", L"PlayEndedCommand"}},
        {L"DXColorLayer", {L"Color"}},
        {L"DXVideoLayer", {L"LimitPlayRange", L"InSeconds", L"OutSeconds"}},
        {L"DXInkLayer", {L"CanUndo", L"CanRedo", L"CanErase", L"IsDrawSuspending", L"Opacity"}},
        {L"DXTextLayer",
         {L"IsVisible", L"ShowOnlyTextPlaceholder", L"Text", L"FontSize", L"FontFamily",
          L"Foreground", L"Background", L"TextAlignment", L"VerticalAlignment", L"Padding"}},
    };
    for (const auto& [owner, names] : owners) {
      for (const wchar_t* name : names) expected.push_back(std::wstring(owner) + L"." + name);
    }

    DXSetup::GetInstance()->RegisterDependencyProperties();
    EXPECT_EQ(registered(), expected);
    DXSetup::GetInstance()->RegisterDependencyProperties();
    DXTextLayer::RegisterDependencyProperties();
    (void)DXPlayer::PlayEndedCommandProperty();
    EXPECT_EQ(registered().size(), expected.size());
    std::exit(HasFailure());
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace VemraDX::test
