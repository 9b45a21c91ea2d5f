#pragma once

#include <EGL/egl.h>

#include <string>

#include "hostkit/HeadlessEGL.h"

namespace bench {

using BenchGL = hostkit::HeadlessEGL;

// Reads one pixel of the bound framebuffer: the driver has to finish every
// command before it, so a frame's time covers its rendering.
void finishWithPixelRead();

// GL_RENDERER of the current context, or of a throwaway one when none is
// current.
std::string rendererString();

}  // namespace bench
