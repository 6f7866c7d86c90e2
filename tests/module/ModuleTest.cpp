#include <type_traits>

#include "support/Expect.h"
#include "vemra/VemraDX.h"
#include "vemra/platform/base/Faults.h"
#include "vemra/platform/media/MediaFoundation.h"

namespace VemraDX::test {
namespace {

HRESULT Activate(const std::wstring& name) {
  std::shared_ptr<IActivationFactory> factory;
  const HRESULT result = DllGetActivationFactory((L"VemraDX." + name).c_str(), &factory);
  return Failed(result) ? result
                        : ToHResult([&] { NotNull(factory->ActivateInstance(), "object"); });
}

// The class must be reachable through VemraDX.h alone, carry its public name, and activate as a
// default-constructible class or refuse with not-implemented.
template <class Class>
void ExpectPublic(std::wstring_view name, HRESULT activation) {
  EXPECT_EQ(Class::RuntimeClassName, L"VemraDX." + std::wstring(name));
  EXPECT_EQ(Activate(std::wstring(name)), activation) << std::wstring(name);
}

TEST(Module, KnowsEveryPublicClassByName) {
  // Default constructors.
  ExpectPublic<DXVSyncPanel>(L"DXVSyncPanel", S_OK);
  ExpectPublic<PlayTimer>(L"PlayTimer", S_OK);
  ExpectPublic<AudioMeter>(L"AudioMeter", S_OK);
  ExpectPublic<DXOutlineTextLayout>(L"DXOutlineTextLayout", S_OK);
  ExpectPublic<InkObjectMap>(L"InkObjectMap", S_OK);
  ExpectPublic<DXMovieMaker>(L"DXMovieMaker", S_OK);

  // Statics, factories, or handed out only.
  ExpectPublic<DXSetup>(L"DXSetup", E_NOTIMPL);
  ExpectPublic<DXOutput>(L"DXOutput", E_NOTIMPL);
  ExpectPublic<DXViewportOrder>(L"DXViewportOrder", E_NOTIMPL);
  ExpectPublic<DXResourceTransit>(L"DXResourceTransit", E_NOTIMPL);
  ExpectPublic<DXPlayer>(L"DXPlayer", E_NOTIMPL);
  ExpectPublic<PlayTimeKeeper>(L"PlayTimeKeeper", E_NOTIMPL);
  ExpectPublic<AudioRenderer>(L"AudioRenderer", E_NOTIMPL);
  ExpectPublic<DXVideoLayer>(L"DXVideoLayer", E_NOTIMPL);
  ExpectPublic<MediaReader>(L"MediaReader", E_NOTIMPL);
  ExpectPublic<VideoStreamReader>(L"VideoStreamReader", E_NOTIMPL);
  ExpectPublic<VideoFrame>(L"VideoFrame", E_NOTIMPL);
  ExpectPublic<DXColorLayer>(L"DXColorLayer", E_NOTIMPL);
  ExpectPublic<DXImageLayer>(L"DXImageLayer", E_NOTIMPL);
  ExpectPublic<DXImageSource>(L"DXImageSource", E_NOTIMPL);
  ExpectPublic<DXPdfPageLayer>(L"DXPdfPageLayer", E_NOTIMPL);
  ExpectPublic<DXPlaceholderLayer>(L"DXPlaceholderLayer", E_NOTIMPL);
  ExpectPublic<DXMediaSampleLayer>(L"DXMediaSampleLayer", E_NOTIMPL);
  ExpectPublic<DXInstantColorLayer>(L"DXInstantColorLayer", E_NOTIMPL);
  ExpectPublic<DXInstantImageLayer>(L"DXInstantImageLayer", E_NOTIMPL);
  ExpectPublic<DXInstantPathLayer>(L"DXInstantPathLayer", E_NOTIMPL);
  ExpectPublic<DXPathLayout>(L"DXPathLayout", E_NOTIMPL);
  ExpectPublic<DXInstantTextLayer>(L"DXInstantTextLayer", E_NOTIMPL);
  ExpectPublic<DXTextLayer>(L"DXTextLayer", E_NOTIMPL);
  ExpectPublic<DXOutlineTextSource>(L"DXOutlineTextSource", E_NOTIMPL);
  ExpectPublic<DXDebugLayer>(L"DXDebugLayer", E_NOTIMPL);
  ExpectPublic<DXTrajectoryPointerPlayer>(L"DXTrajectoryPointerPlayer", E_NOTIMPL);
  ExpectPublic<DXInkLayer>(L"DXInkLayer", E_NOTIMPL);
  ExpectPublic<DXInstantInkLayer>(L"DXInstantInkLayer", E_NOTIMPL);
  ExpectPublic<ConstantWidthStroke>(L"ConstantWidthStroke", E_NOTIMPL);
  ExpectPublic<VariableWidthStroke>(L"VariableWidthStroke", E_NOTIMPL);
  ExpectPublic<InkObjectDataSet>(L"InkObjectDataSet", E_NOTIMPL);
  ExpectPublic<DXInkOperationIds>(L"DXInkOperationIds", E_NOTIMPL);
  ExpectPublic<DXInkOperationUnsafeObjects>(L"DXInkOperationUnsafeObjects", E_NOTIMPL);
  ExpectPublic<DXImageRenderer>(L"DXImageRenderer", E_NOTIMPL);
  ExpectPublic<DXImageContainerFormats>(L"DXImageContainerFormats", E_NOTIMPL);

  EXPECT_EQ(Activate(L"LayerTable"), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(Activate(L"dxvsyncpanel"), CLASS_E_CLASSNOTAVAILABLE);
}

// What a host implements or fills in comes with the same header.
static_assert(std::is_abstract_v<IInkDataSource> && std::is_abstract_v<IInkDataSourceCallback> &&
              std::is_abstract_v<IInkObjectDataSet> && std::is_abstract_v<IDXMovieItem> &&
              std::is_abstract_v<IDXMovieVideoItem> && std::is_abstract_v<IDXMovieAudioItem> &&
              std::is_abstract_v<IPlayTimerCallback> && std::is_abstract_v<IDXLayer> &&
              std::is_abstract_v<IDXLayerHolder> && std::is_abstract_v<IDXViewportOrder> &&
              std::is_abstract_v<IDXViewportOrderLayer> &&
              std::is_abstract_v<IDXViewportFollowLayer>);
static_assert(std::is_aggregate_v<DXInkPoint> && std::is_aggregate_v<DXTrajectoryPoint> &&
              std::is_aggregate_v<DXMovieProgress> && std::is_aggregate_v<DXProgress>);

// In a process of its own, because the setup object lasts for ever.
TEST(SetupDeathTest, StartsMediaFoundationOnceAndTriesAgainAfterAFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [] {
    {
      const platform::testing::Fault fault(Call::MFStartup, E_OUTOFMEMORY);
      EXPECT_RAISES(E_OUTOFMEMORY, DXSetup::GetInstance());
    }
    EXPECT_RAISES(MF_E_PLATFORM_NOT_INITIALIZED, RequireMediaFoundation());
    const std::weak_ptr first = DXSetup::GetInstance();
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
      names.push_back(property->OwnerName().substr(property->OwnerName().find('.') + 1) + L"." +
                      property->Name());
    }
    return names;
  };
  const auto run = [&] {
    // A property that has been used is not registered again.
    (void)DXTextLayer::OpacityProperty();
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
