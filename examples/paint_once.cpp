// A host that embeds the water-colour plug-in, built against the installed
// package alone: a headless GL context, the six pictures, one tap, frames
// until the painting rests, the picture as a PNG. With --disrupt the surface
// also changes size and the GL context is lost, as a device brings them.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include "hostkit/GeneratedPictures.h"
#include "hostkit/HeadlessEGL.h"
#include "hostkit/HostScene.h"
#include "hostkit/Plugin.h"
#include "kivcommon/MemoryTexture.h"

using namespace hostkit;

// Each frame the engine's animations advance, then the scene draws; drawing
// goes on while either wants more.
static bool drawUntilRest(HostScene& scene, int maxFrames) {
    HostAnimationManager animations(scene.fields().animationManager);
    for (int frame = 0; frame < maxFrames; ++frame) {
        animations.update();
        const bool more = scene.drawFrame();
        if (!more && !animations.anyActive()) return true;
    }
    return false;
}

// The first frame after onInit or onReinit shows the background and the
// second sets the GL side up, clearing what came before: input after them.
static void tap(HostScene& scene) {
    drawUntilRest(scene, 2);
    scene.callTouch(kOnTouchDown, 0.5f, 0.5f);  // fractions of the surface, from the top left
    scene.callTouch(kOnTouchUp, 0.5f, 0.5f);
}

int main(int argc, char** argv) {
    if (argc < 2) return std::fprintf(stderr, "usage: %s OUT.png [--disrupt]\n", argv[0]), 2;
    int width = 320, height = 240;
    HeadlessContext gl(width, height);
    Plugin plugin;  // beside the engine library this program runs on, wherever the tree lies now
    std::string error = gl.error();
    if (!gl.ok() || !plugin.load(Plugin::defaultPath(), error))
        return std::fprintf(stderr, "%s\n", error.c_str()), 1;
    // RGBA8 rows bottom first, in the table of the context current now.
    GeneratedPictures pictures;
    std::vector<MemoryTexture*> records;
    TextureTable& table = gTextureMap[eglGetCurrentContext()];
    for (const char* name : PictureSource::kNames) {
        Picture picture;
        pictures.picture(name, width, height, picture);
        const int w = picture.width, h = picture.height;
        records.push_back(new MemoryTexture(w, h, bottomRowFirst(std::move(picture))));
        table[name] = records.back();
    }
    HostScene scene = plugin.createScene();
    std::srand(1);  // it seeded rand() with the time: a fixed seed makes runs repeat
    for (const std::string& name : scene.fields().textureNames)
        if (!table.count(name)) return std::fprintf(stderr, "no picture '%s'\n", name.c_str()), 1;
    scene.setSize(width, height);
    scene.call(kSetOrthoProjection);
    scene.call(kOnInit);
    tap(scene);
    if (argc > 2 && std::strcmp(argv[2], "--disrupt") == 0) {
        // A new size: the background at it, the projection, onReinit; the painting starts over.
        drawUntilRest(scene, 40);
        width = 240, height = 320;
        Picture background;
        pictures.picture("bg", width, height, background);
        records[0]->setPixels(width, height, bottomRowFirst(std::move(background)));
        gl.resize(width, height);
        scene.setSize(width, height);
        scene.call(kSetOrthoProjection);
        scene.call(kOnReinit);
        tap(scene);
        drawUntilRest(scene, 150);
        // A lost context, a fresh one current: GL names of the old one are
        // forgotten, the scene hears of it and takes up its background and
        // projection again; its kept painting comes back as it draws on.
        if (!gl.replaceContext()) return std::fprintf(stderr, "%s\n", gl.error().c_str()), 1;
        for (MemoryTexture* record : records) record->forgetTexture();
        scene.call(kOnContextChanged);
        scene.call(kRefreshBackground);
        scene.call(kSetOrthoProjection);
    }
    if (!drawUntilRest(scene, 5000)) return std::fprintf(stderr, "the painting never rested\n"), 1;
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION, image.format = PNG_FORMAT_RGBA;
    image.width = width, image.height = height;
    // GL reads bottom row first; a negative stride writes it top row first.
    const bool written =
        png_image_write_to_file(&image, argv[1], 0, rgba.data(), -width * 4, nullptr);
    scene.destroy();  // the deleting destructor's slot: the plug-in's delete frees it
    for (const char* name : PictureSource::kNames) table.erase(name);
    for (MemoryTexture* record : records) delete record;
    return written ? 0 : 1;
}
