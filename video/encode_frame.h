// The one way a frame reaches a stream of an OutputContainer, for VideoFile's pictures and SoundStream's
// sound alike: the frame is sent to the stream's encoder (null: the end, which drains what it still holds)
// and every packet the encoder gives back for it is written into the stream, in the order it gives them.
// Inside the video library only.
//
// Call once a frame, then once with null before the container's finish. One thread at a time.
//
// Errors: std::runtime_error "video: encoding failed: " + FFmpeg's text, and the container's failed write.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "output_container.h"

namespace video {

// `packet` is the caller's, kept between calls to spare an allocation a frame, and left empty; the packets'
// times are in the encoder's time base.
void encodeFrame(AVCodecContext* encoder, AVFrame* frame, AVPacket* packet, OutputContainer& container,
                 AVStream* stream);

}  // namespace video
