#include "hostkit/Plugin.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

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

namespace {

const char kEngineFile[] = "libtilmoKivCommon.so";
const char kPluginFile[] = "libtilmoWaterColor.so";

// The folder of the loaded object whose file is kEngineFile, with its slash.
int findEngineFolder(dl_phdr_info* info, size_t, void* folder) {
    const size_t length = info->dlpi_name ? std::strlen(info->dlpi_name) : 0;
    const size_t file = sizeof kEngineFile - 1;
    if (length <= file || info->dlpi_name[length - file - 1] != '/' ||
        std::strcmp(info->dlpi_name + length - file, kEngineFile) != 0) {
        return 0;
    }
    static_cast<std::string*>(folder)->assign(info->dlpi_name, length - file);
    return 1;
}

}  // namespace

std::string Plugin::defaultPath() {
    // The plug-in lies beside the engine library, in the build tree as in
    // an installed one wherever it was moved. This program has the engine
    // library loaded, so the loader knows where it came from. (The address
    // of the engine's data would not tell: a program may hold a copy.)
    std::string folder;
    dl_iterate_phdr(findEngineFolder, &folder);
    // Without it, left to the loader's search.
    return folder + kPluginFile;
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
