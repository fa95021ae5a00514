#include "encode_frame.h"

namespace video {

void encodeFrame(AVCodecContext* encoder, AVFrame* frame, AVPacket* packet, OutputContainer& container,
                 AVStream* stream) {
    check(avcodec_send_frame(encoder, frame), "encoding failed");
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        // EAGAIN: the encoder wants the next frame first; EOF: drained after the null frame.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        check(received, "encoding failed");
        container.write(packet, encoder->time_base, stream);
    }
}

}  // namespace video
