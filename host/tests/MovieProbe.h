// Reads a movie back the way a player would, through libavformat and
// libavcodec, for the tests of what the host writes.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/Image.h"

namespace hosttest {

// What probeMovie found. When error is set, the other fields keep their defaults; it covers
// opening the file, finding a video stream and setting up the decoder, while frames counts the
// pictures that really came out.
struct MovieFacts {
    std::string error;  // empty when the file decoded
    std::string codec;
    std::string pixelFormat;
    int width = 0;
    int height = 0;
    // With n frames, frameTimes has n - 1 entries, and none for a single frame.
    int frames = 0;
    // Seconds from one frame's start to the next, as the file says.
    std::vector<double> frameTimes;
    // What the container says of the rate.
    double averageRate = 0.0;
    // The colour tags of the stream, by FFmpeg's names ("bt709", ...).
    std::string matrix, primaries, transfer, range;
    // Both are converted to RGBA, and they are equal when the movie has one frame.
    host::Image first;
    host::Image last;
};

// Opens the file, picks its best video stream and sends that stream's packets to the decoder.
// drain fetches the finished frames and take converts and records each one. The time stamps are
// gathered on the way and turned into seconds at the end.
inline MovieFacts probeMovie(const std::string& path) {
    MovieFacts facts;
    AVFormatContext* format = nullptr;
    // Nothing else is allocated yet, and a failed open leaves no format context behind, so this is
    // the one path that may return without the cleanup below.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        facts.error = "cannot open " + path;
        return facts;
    }
    // codec and scaler start as null because the cleanup runs even when no decoder was opened or
    // no frame arrived, and the free functions accept null.
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    int index = -1;
    std::vector<int64_t> stamps;
    double timeBase = 0.0;
    auto take = [&](AVFrame* decoded) {
        facts.width = decoded->width;
        facts.height = decoded->height;
        facts.pixelFormat = av_get_pix_fmt_name(AVPixelFormat(decoded->format));
        // Reuses the scaler while size and format stay the same and replaces it when they change.
        // As it may be a new one, the colour details are set again for each frame.
        scaler = sws_getCachedContext(scaler, decoded->width, decoded->height,
                                      AVPixelFormat(decoded->format), decoded->width,
                                      decoded->height, AV_PIX_FMT_RGBA,
                                      SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        // As a player does: the matrix and range the stream is tagged with.
        if (decoded->colorspace != AVCOL_SPC_RGB) {
            const int* matrix = sws_getCoefficients(decoded->colorspace);
            // The source is full range only when tagged so; the RGB output is always full range.
            // The last three values are brightness 0 and, in 16.16 fixed point, contrast and
            // saturation of 1.0.
            sws_setColorspaceDetails(scaler, matrix,
                                     decoded->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        }
        host::Image image(decoded->width, decoded->height);
        uint8_t* rows[1] = {image.rgba.data()};
        // RGBA is a single plane with no padding between rows: a width of 960 gives a stride of
        // 3840 bytes.
        const int strides[1] = {image.width * 4};
        sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, rows, strides);
        stamps.push_back(decoded->best_effort_timestamp);
        // The first frame is copied, since the next line moves image away.
        if (facts.frames == 0) facts.first = image;
        facts.last = std::move(image);
        ++facts.frames;
    };
    // One packet may yield no frame or several, so this reads until the decoder wants more input
    // or has reached its end.
    auto drain = [&]() {
        while (avcodec_receive_frame(codec, frame) == 0) {
            take(frame);
            av_frame_unref(frame);
        }
    };
    if (avformat_find_stream_info(format, nullptr) < 0 ||
        (index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)) < 0) {
        facts.error = "no video stream in " + path;
    } else {
        AVStream* stream = format->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0) {
            facts.error = "cannot decode " + path;
        } else {
            facts.codec = decoder->name;
            const AVCodecParameters* p = stream->codecpar;
            // The name functions return null for values they do not know, and a std::string must
            // not be built from null.
            facts.matrix =
                av_color_space_name(p->color_space) ? av_color_space_name(p->color_space) : "";
            facts.primaries = av_color_primaries_name(p->color_primaries)
                                  ? av_color_primaries_name(p->color_primaries)
                                  : "";
            facts.transfer =
                av_color_transfer_name(p->color_trc) ? av_color_transfer_name(p->color_trc) : "";
            facts.range =
                av_color_range_name(p->color_range) ? av_color_range_name(p->color_range) : "";
            timeBase = av_q2d(stream->time_base);
            facts.averageRate = av_q2d(stream->avg_frame_rate);
            while (av_read_frame(format, packet) >= 0) {
                // Packets of other streams, such as sound, are skipped, but every packet read is
                // released below.
                if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0)
                    drain();
                av_packet_unref(packet);
            }
            // A null packet tells the decoder that the input has ended, so it gives out the frames
            // it still holds back. Without it frames could be too low and last too early.
            avcodec_send_packet(codec, nullptr);
            drain();
        }
    }
    // Stamps count in units of the stream's time base: with 1/15360, stamps 0 and 512 are 512 /
    // 15360 = 1/30 second apart.
    for (size_t i = 1; i < stamps.size(); ++i)
        facts.frameTimes.push_back((stamps[i] - stamps[i - 1]) * timeBase);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return facts;
}

// The mean of |a - b| over the colour channels, 0 to 255; -1 when the
// sizes differ.
inline double meanDifference(const host::Image& a, const host::Image& b) {
    // Turning away empty pictures also keeps the division below from being by zero.
    if (a.width != b.width || a.height != b.height || a.empty()) return -1.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 != 3) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    }
    // Three of four bytes are colour, as alpha was skipped: a 2x1 picture has 8 bytes, so a sum of
    // 12 gives 12 / 6 = 2.
    return sum / (double(a.rgba.size()) * 0.75);
}

}  // namespace hosttest
