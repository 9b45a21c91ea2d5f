/*
 * Encodes RGBA pictures into an animated WebP held in memory, using libwebp's animation encoder.
 * begin creates the encoder, add hands it one picture at a time with a start time worked out from
 * the count of frames so far, and finish sets the end time, copies the file out and deletes the
 * encoder. add and finish use the encoder without testing for it, so a successful begin has to
 * come first.
 */
#include "host/AnimationWriter.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>

namespace host {

// Frees the encoder of a run dropped before finish, which leaves the pointer null.
AnimationWriter::~AnimationWriter() {
    if (mEncoder) WebPAnimEncoderDelete(mEncoder);
}

bool AnimationWriter::fits(int width, int height, std::string& error) {
    if (width <= WEBP_MAX_DIMENSION && height <= WEBP_MAX_DIMENSION) return true;
    error = "an animation cannot be " + std::to_string(width) + "x" + std::to_string(height) +
            ": WebP takes at most " + std::to_string(WEBP_MAX_DIMENSION) +
            " pixels a side (lower --scale, or --no-animation)";
    return false;
}

bool AnimationWriter::begin(int width, int height, double framesPerSecond, std::string& error) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        error = "libwebp does not match its headers";
        return false;
    }
    options.anim_params.loop_count = 0;
    // Key frames now and then keep seeking in a browser cheap.
    options.kmin = 9;
    // libwebp wants kmin below kmax and no less than kmax / 2 + 1; 17 / 2 + 1 is 9, so the two
    // have to change together.
    options.kmax = 17;
    mEncoder = WebPAnimEncoderNew(width, height, &options);
    if (!mEncoder) {
        error =
            "cannot start a " + std::to_string(width) + "x" + std::to_string(height) + " animation";
        return false;
    }
    mWidth = width;
    mHeight = height;
    mFramesPerSecond = framesPerSecond;
    mFrames = 0;
    mStoredFrames = 0;
    return true;
}

int AnimationWriter::timestamp(int frame) const {
    // Rounded from the frame's number, not summed from rounded steps, so errors do not pile up: at
    // 30 frames a second, frames 1, 2 and 3 start at 33, 67 and 100 ms.
    return int(std::lround(frame * 1000.0 / mFramesPerSecond));
}

bool AnimationWriter::add(const Image& frame, std::string& error) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) {
        error = "libwebp does not match its headers";
        return false;
    }
    config.quality = 82.0f;
    config.method = 2;  // fast: hundreds of frames per run
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) {
        error = "libwebp does not match its headers";
        return false;
    }
    // Set before the import, which otherwise would convert the pixels to YUV.
    picture.use_argb = 1;
    picture.width = frame.width;
    picture.height = frame.height;
    if (!WebPPictureImportRGBA(&picture, frame.rgba.data(), frame.width * 4)) {
        error = "out of memory for an animation frame";
        return false;
    }
    const bool ok = WebPAnimEncoderAdd(mEncoder, &picture, timestamp(mFrames), &config) != 0;
    WebPPictureFree(&picture);
    if (!ok) {
        error =
            std::string("cannot encode an animation frame: ") + WebPAnimEncoderGetError(mEncoder);
        return false;
    }
    ++mFrames;
    return true;
}

bool AnimationWriter::finish(int holdMilliseconds, std::vector<uint8_t>& bytes,
                             std::string& error) {
    // The last frame lasts one frame time plus the hold.
    const int end = durationMilliseconds(holdMilliseconds);
    WebPData data;
    WebPDataInit(&data);
    // A null picture adds no frame; it only tells the encoder when the last one ends.
    bool ok = WebPAnimEncoderAdd(mEncoder, nullptr, end, nullptr) &&
              WebPAnimEncoderAssemble(mEncoder, &data);
    if (!ok) {
        error = std::string("cannot assemble the animation: ") + WebPAnimEncoderGetError(mEncoder);
    } else {
        bytes.assign(data.bytes, data.bytes + data.size);
        // The encoder merges frames that repeat the one before; what the
        // file holds is what counts.
        WebPDemuxer* demux = WebPDemux(&data);
        mStoredFrames = demux ? int(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT)) : 0;
        // The demuxer reads data's bytes in place, so it goes before they are cleared.
        WebPDemuxDelete(demux);
    }
    WebPDataClear(&data);
    WebPAnimEncoderDelete(mEncoder);
    mEncoder = nullptr;
    return ok;
}

}  // namespace host
