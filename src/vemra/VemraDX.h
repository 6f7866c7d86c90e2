#pragma once

// Everything that a host uses. Including only the headers that are needed compiles faster.

// The module
#include "vemra/module/DXSetup.h"
#include "vemra/module/Module.h"

// Core
#include "vemra/core/DXOutput.h"
#include "vemra/core/DXVSyncPanel.h"
#include "vemra/core/DXViewportOrder.h"
#include "vemra/core/PlayTimer.h"

// Ink
#include "vemra/ink/ConstantWidthStroke.h"
#include "vemra/ink/DXInkLayer.h"
#include "vemra/ink/DXInstantInkLayer.h"
#include "vemra/ink/InkObjectDataSet.h"
#include "vemra/ink/InkObjectMap.h"
#include "vemra/ink/VariableWidthStroke.h"

// Playback
#include "vemra/playback/AudioMeter.h"
#include "vemra/playback/AudioRenderer.h"
#include "vemra/playback/DXPlayer.h"
#include "vemra/playback/DXVideoLayer.h"
#include "vemra/playback/MediaReader.h"
#include "vemra/playback/PlayTimeKeeper.h"

// Layers
#include "vemra/layers/DXColorLayer.h"
#include "vemra/layers/DXImageLayer.h"
#include "vemra/layers/DXImageSource.h"
#include "vemra/layers/DXInstantColorLayer.h"
#include "vemra/layers/DXInstantImageLayer.h"
#include "vemra/layers/DXInstantPathLayer.h"
#include "vemra/layers/DXMediaSampleLayer.h"
#include "vemra/layers/DXPathLayout.h"
#include "vemra/layers/DXPdfPageLayer.h"
#include "vemra/layers/DXPlaceholderLayer.h"
#include "vemra/layers/DXTrajectoryPointerPlayer.h"

// Text
#include "vemra/layers/DXDebugLayer.h"
#include "vemra/layers/DXInstantTextLayer.h"
#include "vemra/layers/DXOutlineTextLayout.h"
#include "vemra/layers/DXOutlineTextSource.h"
#include "vemra/layers/DXTextLayer.h"

// Export
#include "vemra/export/DXImageContainerFormats.h"
#include "vemra/export/DXImageRenderer.h"
#include "vemra/export/DXMovieMaker.h"

// Files, windows and displays
#include "vemra/platform/base/StorageFile.h"
#include "vemra/platform/pdf/PdfDocument.h"
#include "vemra/platform/ui/Application.h"
#include "vemra/platform/ui/HeadlessDisplay.h"
#include "vemra/platform/ui/Window.h"
