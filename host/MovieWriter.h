#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Image.h"

struct AVCodecContext;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace host {

enum class MovieKind {
    // H.264 in MP4, 4:2:0, which phones and browsers play.
    Mp4,
    // An animated GIF, looping, with one palette made from all its frames,
    // each frame after the first written only where it changed.
    Gif,
};

// A movie written to a file while it is painted. A video's frames go
// through the encoder when they are added, so a long run holds none of
// them. A GIF needs its palette before its first frame, and one palette
// for all frames so that a frame can leave what did not change to the
// frames before it: its frames are counted into the palette as they come
// and kept compressed (each as its difference from the one before) until
// finish writes them.
class MovieWriter {
public:
    MovieWriter() = default;
    ~MovieWriter() { close(); }
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // The size a movie of this kind has for frames of about width x height:
    // 4:2:0 needs even sides.
    static void frameSize(MovieKind kind, int width, int height, int& movieWidth, int& movieHeight);

    // Whether a movie of this kind can be width x height (a frameSize);
    // if not, error says why in one line. Asked before the first frame is
    // drawn.
    static bool fits(MovieKind kind, int width, int height, std::string& error);

    // Opens path (its contents are replaced); errors name it as shownAs,
    // when given, for a temporary file that stands in for it. width and
    // height must be a frameSize. The last frame of a GIF lasts holdMilliseconds longer
    // before the loop restarts; a video simply ends on it.
    bool begin(const std::string& path, MovieKind kind, int width, int height,
               double framesPerSecond, int holdMilliseconds, std::string& error,
               const std::string& shownAs = "");
    // frame must have the size given to begin.
    bool add(const Image& frame, std::string& error);
    // Drains the encoder and completes the file; the writer is spent.
    bool finish(std::string& error);

    int frames() const { return mFrames; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }

private:
    bool openEncoder(double framesPerSecond, std::string& error);
    // The palette's statistics over every frame added.
    bool openPaletteFilter(std::string& error);
    // The frames kept, through the one palette into the encoder.
    bool writeGifFrames(std::string& error);
    bool openPaletteUse(const AVFrame* palette, std::string& error);
    // Encodes frame (null: drain) and writes what the encoder gives back.
    bool encode(AVFrame* frame, std::string& error);
    // Through the filters from source to sink into the encoder; null
    // drains them.
    bool filterAndEncode(AVFilterContext* source, AVFilterContext* sink, AVFrame* frame,
                         std::string& error);
    void close();

    MovieKind mKind = MovieKind::Mp4;
    std::string mPath;
    AVFormatContext* mFormat = nullptr;
    AVStream* mStream = nullptr;
    AVCodecContext* mCodec = nullptr;
    AVFrame* mFrame = nullptr;
    AVFrame* mFiltered = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mScaler = nullptr;
    AVFilterGraph* mGraph = nullptr;
    AVFilterContext* mSource = nullptr;
    AVFilterContext* mSink = nullptr;
    AVFilterGraph* mUseGraph = nullptr;
    AVFilterContext* mUseSource = nullptr;
    AVFilterContext* mUsePalette = nullptr;
    AVFilterContext* mUseSink = nullptr;
    // A GIF's frames, each the deflated bytes of its difference (XOR) from
    // the frame before, and the last frame as it was.
    std::vector<std::vector<uint8_t>> mKept;
    std::vector<uint8_t> mLastPixels;
    bool mHeaderWritten = false;
    int mWidth = 0;
    int mHeight = 0;
    int mFrames = 0;
};

}  // namespace host
