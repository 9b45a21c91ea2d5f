#pragma once

#include <EGL/egl.h>

#include <string>

#include "hostkit/HeadlessEGL.h"

namespace bench {

using BenchGL = hostkit::HeadlessEGL;

// Reads one pixel of the bound framebuffer: the driver has to finish every
// command before it, so a frame's time covers its rendering.
void finishWithPixelRead();

// Threads of this process that llvmpipe named for its rasterizer
// ("llvmpipe-N"): how many it started, LP_NUM_THREADS or one per CPU.
// 0 on another renderer.
int rasterizerThreads();

// GL_RENDERER of the current context, or of a throwaway one when none is
// current.
std::string rendererString();

}  // namespace bench
