#include "hostkit/Plugin.h"

#include <dlfcn.h>

namespace hostkit {

bool Plugin::load(const std::string& path, std::string& error) {
    // RTLD_LOCAL keeps the plug-in's own symbols to itself; the engine
    // library it needs is the one this program already has loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = mError = "cannot load plug-in '" + path + "': " + (why ? why : "unknown error");
        return false;
    }
    dlerror();
    void* symbol = dlsym(handle, "createScene");
    if (!symbol) {
        error = mError = "plug-in '" + path + "' has no createScene";
        dlclose(handle);
        return false;
    }
    mCreateScene = reinterpret_cast<void* (*)()>(symbol);
    mPath = path;
    mError.clear();
    return true;
}

std::string Plugin::defaultPath() {
#ifdef WATERCOLOR_DEFAULT_PLUGIN
    return WATERCOLOR_DEFAULT_PLUGIN;
#else
    return "libtilmoWaterColor.so";
#endif
}

const Plugin& Plugin::instance() {
    static Plugin plugin;
    static const bool loaded = [] {
        std::string error;
        return plugin.load(defaultPath(), error);
    }();
    (void)loaded;
    return plugin;
}

}  // namespace hostkit
