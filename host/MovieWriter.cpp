#include "host/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

const char* kindName(MovieKind kind) { return kind == MovieKind::Gif ? "GIF" : "video"; }

// A buffer source of a filter graph: its label in the description, the
// frames it takes, and where its context goes.
struct GraphSource {
    const char* label;
    int width, height, format;
    AVFilterContext** context;
};

// The graph of description, from count sources to one sink labelled "out".
bool makeGraph(AVFilterGraph*& graph, const char* description, const GraphSource* sources,
               int count, AVRational timeBase, AVFilterContext*& sink, std::string& error) {
    graph = avfilter_graph_alloc();
    if (!graph) {
        error = "out of memory for the GIF palette";
        return false;
    }
    // One thread: the graph is tiny, and parallel renders each have one.
    graph->nb_threads = 1;
    int status = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out",
                                              nullptr, nullptr, graph);
    AVFilterInOut* sinkEnd = avfilter_inout_alloc();
    AVFilterInOut* sourceEnds = nullptr;  // a list: freeing it frees all
    if (!sinkEnd && status >= 0) status = AVERROR(ENOMEM);
    for (int i = count - 1; i >= 0 && status >= 0; --i) {
        char arguments[160];
        std::snprintf(arguments, sizeof arguments,
                      "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1",
                      sources[i].width, sources[i].height, sources[i].format, timeBase.num,
                      timeBase.den);
        status = avfilter_graph_create_filter(sources[i].context, avfilter_get_by_name("buffer"),
                                              sources[i].label, arguments, nullptr, graph);
        AVFilterInOut* end = status >= 0 ? avfilter_inout_alloc() : nullptr;
        if (status >= 0 && !end) status = AVERROR(ENOMEM);
        if (end) {
            end->name = av_strdup(sources[i].label);
            end->filter_ctx = *sources[i].context;
            end->next = sourceEnds;
            sourceEnds = end;
        }
    }
    if (status >= 0) {
        sinkEnd->name = av_strdup("out");
        sinkEnd->filter_ctx = sink;
        status = avfilter_graph_parse_ptr(graph, description, &sinkEnd, &sourceEnds, nullptr);
        if (status >= 0) status = avfilter_graph_config(graph, nullptr);
    }
    avfilter_inout_free(&sinkEnd);
    avfilter_inout_free(&sourceEnds);
    if (status < 0) {
        error = "cannot set up FFmpeg's palette filters: " + describe(status);
        return false;
    }
    return true;
}

}  // namespace

void MovieWriter::frameSize(MovieKind kind, int width, int height, int& movieWidth,
                            int& movieHeight) {
    if (kind == MovieKind::Mp4) {
        // Chroma at half resolution both ways: a side of odd length has no
        // whole chroma sample for its last column or row.
        movieWidth = width < 2 ? 2 : width & ~1;
        movieHeight = height < 2 ? 2 : height & ~1;
    } else {
        movieWidth = width < 1 ? 1 : width;
        movieHeight = height < 1 ? 1 : height;
    }
}

bool MovieWriter::fits(MovieKind kind, int width, int height, std::string& error) {
    // The rule an encoder holds a picture to when it opens (for no pixel
    // format in particular), asked of FFmpeg; its complaint would be a
    // second line, so it is kept quiet here.
    const int level = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    // Sides of at least 1 (frameSize), so the unsigned view is the same.
    const bool ok = av_image_check_size2(unsigned(width), unsigned(height), INT64_MAX,
                                         AV_PIX_FMT_NONE, 0, nullptr) >= 0;
    av_log_set_level(level);
    if (ok) return true;
    error = std::string("a ") + kindName(kind) + " cannot be " + std::to_string(width) + "x" +
            std::to_string(height) + ": larger than FFmpeg takes (lower --scale)";
    return false;
}

bool MovieWriter::begin(const std::string& path, MovieKind kind, int width, int height,
                        double framesPerSecond, int holdMilliseconds, std::string& error,
                        const std::string& shownAs) {
    close();
    // FFmpeg tells of every palette and encoder setting; only its errors
    // concern the user, and they come back through error as well.
    av_log_set_level(AV_LOG_ERROR);
    int expectedWidth = 0, expectedHeight = 0;
    frameSize(kind, width, height, expectedWidth, expectedHeight);
    if (expectedWidth != width || expectedHeight != height) {
        error = std::string("a ") + kindName(kind) + " cannot be " + std::to_string(width) + "x" +
                std::to_string(height);
        return false;
    }
    mKind = kind;
    mPath = shownAs.empty() ? path : shownAs;
    mWidth = width;
    mHeight = height;
    mFrames = 0;

    const char* format = kind == MovieKind::Gif ? "gif" : "mp4";
    int status = avformat_alloc_output_context2(&mFormat, nullptr, format, path.c_str());
    if (status < 0 || !mFormat) {
        error = std::string("FFmpeg has no ") + format + " writer: " + describe(status);
        close();
        return false;
    }
    if (!openEncoder(framesPerSecond, error) ||
        (kind == MovieKind::Gif && !openPaletteFilter(error))) {
        close();
        return false;
    }
    status = avio_open(&mFormat->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (status < 0) {
        error = "cannot write '" + mPath + "': " + describe(status);
        close();
        return false;
    }
    AVDictionary* options = nullptr;
    if (kind == MovieKind::Mp4) {
        // The index at the front, so that a browser starts playing before
        // the whole file has arrived.
        av_dict_set(&options, "movflags", "+faststart", 0);
    } else {
        // In hundredths of a second: one frame time plus the hold.
        const long delay = std::lround(100.0 / framesPerSecond + holdMilliseconds / 10.0);
        av_dict_set_int(&options, "final_delay", delay, 0);
        av_dict_set_int(&options, "loop", 0, 0);
    }
    status = avformat_write_header(mFormat, &options);
    av_dict_free(&options);
    if (status < 0) {
        error = "cannot start '" + mPath + "': " + describe(status);
        close();
        return false;
    }
    mHeaderWritten = true;
    return true;
}

bool MovieWriter::openEncoder(double framesPerSecond, std::string& error) {
    const AVCodec* codec = mKind == MovieKind::Gif ? avcodec_find_encoder(AV_CODEC_ID_GIF)
                                                   : avcodec_find_encoder_by_name("libx264");
    if (!codec && mKind == MovieKind::Mp4) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) {
        error = std::string("FFmpeg here has no ") + (mKind == MovieKind::Gif ? "GIF" : "H.264") +
                " encoder";
        return false;
    }
    mStream = avformat_new_stream(mFormat, nullptr);
    mCodec = avcodec_alloc_context3(codec);
    mFrame = av_frame_alloc();
    mFiltered = av_frame_alloc();
    mPacket = av_packet_alloc();
    if (!mStream || !mCodec || !mFrame || !mFiltered || !mPacket) {
        error = "out of memory for a " + std::string(kindName(mKind));
        return false;
    }
    const AVRational rate = av_d2q(framesPerSecond, 100000);
    mCodec->width = mWidth;
    mCodec->height = mHeight;
    mCodec->time_base = av_inv_q(rate);
    mCodec->framerate = rate;
    mCodec->sample_aspect_ratio = AVRational{1, 1};
    if (mKind == MovieKind::Mp4) {
        mCodec->pix_fmt = AV_PIX_FMT_YUV420P;
        // What swscale's conversion below produces: the BT.709 matrix, as
        // for the primaries (players read HD video so), video range, from
        // sRGB pixels. Tagged, so that players do not guess.
        mCodec->colorspace = AVCOL_SPC_BT709;
        mCodec->color_range = AVCOL_RANGE_MPEG;
        mCodec->color_primaries = AVCOL_PRI_BT709;
        mCodec->color_trc = AVCOL_TRC_IEC61966_2_1;
        // A key frame every two seconds keeps seeking cheap.
        mCodec->gop_size = std::max(1, int(std::lround(2.0 * framesPerSecond)));
        if (std::strcmp(codec->name, "libx264") == 0) {
            av_opt_set(mCodec->priv_data, "preset", "veryfast", 0);
            av_opt_set(mCodec->priv_data, "crf", "20", 0);
        }
    } else {
        mCodec->pix_fmt = AV_PIX_FMT_PAL8;
    }
    if (mFormat->oformat->flags & AVFMT_GLOBALHEADER) mCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int status = avcodec_open2(mCodec, codec, nullptr);
    if (status < 0) {
        error = std::string("cannot open the ") + codec->name + " encoder at " +
                std::to_string(mWidth) + "x" + std::to_string(mHeight) + ": " + describe(status);
        return false;
    }
    status = avcodec_parameters_from_context(mStream->codecpar, mCodec);
    if (status < 0) {
        error =
            "cannot describe the " + std::string(kindName(mKind)) + " stream: " + describe(status);
        return false;
    }
    mStream->time_base = mCodec->time_base;
    mStream->avg_frame_rate = rate;

    mFrame->width = mWidth;
    mFrame->height = mHeight;
    mFrame->format = mKind == MovieKind::Mp4 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGBA;
    status = av_frame_get_buffer(mFrame, 0);
    if (status < 0) {
        error = "out of memory for a " + std::string(kindName(mKind)) + " frame";
        return false;
    }
    if (mKind == MovieKind::Mp4) {
        mScaler =
            sws_getContext(mWidth, mHeight, AV_PIX_FMT_RGBA, mWidth, mHeight, AV_PIX_FMT_YUV420P,
                           SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!mScaler) {
            error = "swscale cannot convert RGBA to 4:2:0";
            return false;
        }
        // swscale's own default is the BT.601 matrix, whatever the tags say.
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        if (sws_setColorspaceDetails(mScaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0) {
            error = "swscale cannot convert RGBA to BT.709 4:2:0";
            return false;
        }
    }
    return true;
}

bool MovieWriter::openPaletteFilter(std::string& error) {
    // One palette from the colours of every frame: the paint changes the
    // picture's colours as it spreads, so the first frame's would band the
    // late ones. A palette of each frame's own would suit each best, but
    // the encoder writes a frame only where it changed just when its
    // palette is the one before. One entry stays transparent, for pixels
    // that keep the colour of the frame before. 128 entries, not 256: a
    // painting's frames share their hues, and the smaller indices pack a
    // third tighter.
    const GraphSource source{"in", mWidth, mHeight, int(AV_PIX_FMT_RGBA), &mSource};
    return makeGraph(mGraph,
                     "[in]palettegen=stats_mode=full:reserve_transparent=1:max_colors=128[out]",
                     &source, 1, mCodec->time_base, mSink, error);
}

bool MovieWriter::add(const Image& frame, std::string& error) {
    if (!mHeaderWritten) {
        error = "the " + std::string(kindName(mKind)) + " is not open";
        return false;
    }
    if (frame.width != mWidth || frame.height != mHeight) {
        error = "a " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                " frame for a " + std::to_string(mWidth) + "x" + std::to_string(mHeight) + " " +
                kindName(mKind);
        return false;
    }
    // The encoder or the filter may still hold the previous picture.
    int status = av_frame_make_writable(mFrame);
    if (status < 0) {
        error = "out of memory for a " + std::string(kindName(mKind)) + " frame";
        return false;
    }
    const uint8_t* rows[1] = {frame.rgba.data()};
    const int strides[1] = {frame.width * 4};
    if (mKind == MovieKind::Mp4) {
        sws_scale(mScaler, rows, strides, 0, mHeight, mFrame->data, mFrame->linesize);
    } else {
        av_image_copy_plane(mFrame->data[0], mFrame->linesize[0], rows[0], strides[0], strides[0],
                            mHeight);
    }
    mFrame->pts = mFrames;
    bool ok = true;
    if (mKind == MovieKind::Mp4) {
        ok = encode(mFrame, error);
    } else {
        status = av_buffersrc_add_frame_flags(mSource, mFrame, AV_BUFFERSRC_FLAG_KEEP_REF);
        if (status < 0) {
            error = "cannot pass a frame to the GIF palette: " + describe(status);
            return false;
        }
        // The difference from the frame before is mostly zeros where the
        // paint did not move, which deflate's fastest level packs tightly.
        std::vector<uint8_t> difference(frame.rgba);
        if (!mLastPixels.empty()) {
            for (size_t i = 0; i < difference.size(); ++i) difference[i] ^= mLastPixels[i];
        }
        uLongf packedSize = compressBound(uLong(difference.size()));
        std::vector<uint8_t> packed(packedSize);
        if (compress2(packed.data(), &packedSize, difference.data(), uLong(difference.size()), 1) !=
            Z_OK) {
            error = "out of memory for a GIF frame";
            return false;
        }
        packed.resize(packedSize);
        mKept.push_back(std::move(packed));
        mLastPixels = frame.rgba;
    }
    if (ok) ++mFrames;
    return ok;
}

bool MovieWriter::openPaletteUse(const AVFrame* palette, std::string& error) {
    const GraphSource sources[2] = {
        {"in", mWidth, mHeight, int(AV_PIX_FMT_RGBA), &mUseSource},
        {"pal", palette->width, palette->height, palette->format, &mUsePalette}};
    // Only the rectangle that changed is mapped again, so that the rest
    // keeps the very indices of the frame before; and an ordered dither,
    // which depends on the pixel alone, where error diffusion would carry a
    // change into pixels that did not change.
    return makeGraph(mUseGraph,
                     "[in][pal]paletteuse=dither=bayer:bayer_scale=5:diff_mode=rectangle[out]",
                     sources, 2, mCodec->time_base, mUseSink, error);
}

bool MovieWriter::writeGifFrames(std::string& error) {
    // The palette, once every frame has been counted.
    int status = av_buffersrc_add_frame_flags(mSource, nullptr, 0);
    AVFrame* palette = av_frame_alloc();
    if (status >= 0 && palette) status = av_buffersink_get_frame(mSink, palette);
    if (!palette || status < 0) {
        av_frame_free(&palette);
        error = "cannot make the GIF's palette: " + describe(status < 0 ? status : AVERROR(ENOMEM));
        return false;
    }
    bool ok = openPaletteUse(palette, error);
    if (ok) {
        status = av_buffersrc_add_frame_flags(mUsePalette, palette, 0);
        if (status >= 0) status = av_buffersrc_add_frame_flags(mUsePalette, nullptr, 0);
        if (status < 0) {
            error = "cannot pass the palette to the GIF: " + describe(status);
            ok = false;
        }
    }
    av_frame_free(&palette);
    std::vector<uint8_t> pixels(size_t(mWidth) * mHeight * 4, 0);
    std::vector<uint8_t> difference(pixels.size());
    for (size_t i = 0; ok && i < mKept.size(); ++i) {
        uLongf size = uLongf(difference.size());
        if (uncompress(difference.data(), &size, mKept[i].data(), uLong(mKept[i].size())) != Z_OK ||
            size != difference.size()) {
            error = "a kept GIF frame does not unpack";
            ok = false;
            break;
        }
        std::vector<uint8_t>().swap(mKept[i]);
        for (size_t k = 0; k < pixels.size(); ++k) pixels[k] ^= difference[k];
        status = av_frame_make_writable(mFrame);
        if (status < 0) {
            error = "out of memory for a GIF frame";
            ok = false;
            break;
        }
        av_image_copy_plane(mFrame->data[0], mFrame->linesize[0], pixels.data(), mWidth * 4,
                            mWidth * 4, mHeight);
        mFrame->pts = int64_t(i);
        ok = filterAndEncode(mUseSource, mUseSink, mFrame, error);
    }
    return ok && filterAndEncode(mUseSource, mUseSink, nullptr, error);
}

bool MovieWriter::filterAndEncode(AVFilterContext* source, AVFilterContext* sink, AVFrame* frame,
                                  std::string& error) {
    int status =
        av_buffersrc_add_frame_flags(source, frame, frame ? AV_BUFFERSRC_FLAG_KEEP_REF : 0);
    if (status < 0) {
        error = "cannot pass a frame to the GIF palette: " + describe(status);
        return false;
    }
    for (;;) {
        status = av_buffersink_get_frame(sink, mFiltered);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) {
            error = "cannot make a GIF frame's palette: " + describe(status);
            return false;
        }
        mFiltered->pict_type = AV_PICTURE_TYPE_NONE;
        const bool ok = encode(mFiltered, error);
        av_frame_unref(mFiltered);
        if (!ok) return false;
    }
}

bool MovieWriter::encode(AVFrame* frame, std::string& error) {
    int status = avcodec_send_frame(mCodec, frame);
    if (status < 0) {
        error = "cannot encode a " + std::string(kindName(mKind)) + " frame: " + describe(status);
        return false;
    }
    for (;;) {
        status = avcodec_receive_packet(mCodec, mPacket);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) {
            error =
                "cannot encode a " + std::string(kindName(mKind)) + " frame: " + describe(status);
            return false;
        }
        av_packet_rescale_ts(mPacket, mCodec->time_base, mStream->time_base);
        mPacket->stream_index = mStream->index;
        status = av_interleaved_write_frame(mFormat, mPacket);
        av_packet_unref(mPacket);
        if (status < 0) {
            error = "cannot write '" + mPath + "': " + describe(status);
            return false;
        }
    }
}

bool MovieWriter::finish(std::string& error) {
    if (!mHeaderWritten) {
        error = "the " + std::string(kindName(mKind)) + " is not open";
        return false;
    }
    bool ok = (mKind == MovieKind::Mp4 || writeGifFrames(error)) && encode(nullptr, error);
    if (ok) {
        const int status = av_write_trailer(mFormat);
        if (status < 0) {
            error = "cannot complete '" + mPath + "': " + describe(status);
            ok = false;
        }
    }
    mHeaderWritten = false;
    if (ok) {
        const int status = avio_closep(&mFormat->pb);
        if (status < 0) {
            error = "cannot write '" + mPath + "': " + describe(status);
            ok = false;
        }
    }
    close();
    return ok;
}

void MovieWriter::close() {
    if (mFormat && mFormat->pb) avio_closep(&mFormat->pb);
    avfilter_graph_free(&mGraph);
    mSource = nullptr;
    mSink = nullptr;
    avfilter_graph_free(&mUseGraph);
    mUseSource = nullptr;
    mUsePalette = nullptr;
    mUseSink = nullptr;
    std::vector<std::vector<uint8_t>>().swap(mKept);
    std::vector<uint8_t>().swap(mLastPixels);
    sws_freeContext(mScaler);
    mScaler = nullptr;
    av_packet_free(&mPacket);
    av_frame_free(&mFiltered);
    av_frame_free(&mFrame);
    avcodec_free_context(&mCodec);
    if (mFormat) avformat_free_context(mFormat);
    mFormat = nullptr;
    mStream = nullptr;
    mHeaderWritten = false;
}

}  // namespace host
