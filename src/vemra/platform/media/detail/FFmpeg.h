#pragma once

#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/base/Types.h"

namespace VemraDX::platform::detail {

using CodecHandle = Handle<AVCodecContext, avcodec_free_context>;
using FrameHandle = Handle<AVFrame, av_frame_free>;
using PacketHandle = Handle<AVPacket, av_packet_free>;
using ResamplerHandle = Handle<SwrContext, swr_free>;
using ScalerHandle = Handle<SwsContext, sws_freeContext>;

/// Passes on what an allocator returned, or raises out-of-memory when that is null.
template <class T>
T* Allocated(T* pointer) {
  if (!pointer) throw Exception(E_OUTOFMEMORY, "There is not enough memory for the media");
  return pointer;
}

inline FrameHandle NewFrame() {
  return FrameHandle(Allocated(av_frame_alloc()));
}
inline PacketHandle NewPacket() {
  return PacketHandle(Allocated(av_packet_alloc()));
}

/// Passes on a result of 0 or more. Raises any other as "<action>: <FFmpeg's reason>", with `code`
/// unless memory ran out.
int Check(int result, std::string_view action, HRESULT code = E_FAIL);

/// The unit of a TimeSpan.
inline constexpr AVRational TimeSpanBase{1, TimeSpan::period::den};

}  // namespace VemraDX::platform::detail
