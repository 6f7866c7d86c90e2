/*
 * Starts Media Foundation when the single instance is created, shuts it down when that instance is
 * destroyed, and registers the dependency properties of the panel, player and layer classes on
 * request.
 */
#include "vemra/module/DXSetup.h"

#include "vemra/core/DXVSyncPanel.h"
#include "vemra/ink/DXInkLayer.h"
#include "vemra/layers/DXColorLayer.h"
#include "vemra/layers/DXTextLayer.h"
#include "vemra/platform/media/MediaFoundation.h"
#include "vemra/playback/DXVideoLayer.h"

namespace VemraDX {

std::shared_ptr<DXSetup> DXSetup::GetInstance() {
  static const auto instance = std::make_shared<DXSetup>(Key{});
  return instance;
}

DXSetup::DXSetup(Key) {
  MFStartup(MF_VERSION);
}

// Runs only if the constructor finished, so a failed start is not followed by a shutdown.
DXSetup::~DXSetup() {
  MFShutdown();
}

void DXSetup::RegisterDependencyProperties() {
  DXVSyncPanel::RegisterDependencyProperties();
  DXPlayer::RegisterDependencyProperties();
  DXColorLayer::RegisterDependencyProperties();
  DXVideoLayer::RegisterDependencyProperties();
  DXInkLayer::RegisterDependencyProperties();
  DXTextLayer::RegisterDependencyProperties();
}

}  // namespace VemraDX
