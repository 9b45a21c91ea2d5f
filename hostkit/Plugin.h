#pragma once

#include <string>
#include <utility>

#include "hostkit/HostScene.h"

namespace hostkit {

// The water-colour plug-in, loaded as the engine loads it. It stays loaded
// until the process ends, as in the engine: its code then stays nameable
// for leak reports made at exit.
class Plugin {
public:
    Plugin() = default;
    // A plug-in linked into the program itself, as in the web page's
    // module; name stands for its path in messages.
    Plugin(void* (*createScene)(), std::string name)
        : mCreateScene(createScene), mPath(std::move(name)) {}
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // dlopen and dlsym("createScene"); on failure one line in error.
    bool load(const std::string& path, std::string& error);
    bool ok() const { return mCreateScene != nullptr; }
    // Why the last load failed.
    const std::string& error() const { return mError; }
    // A new scene; the EGL context it is to draw in must be current.
    HostScene createScene() const { return HostScene(mCreateScene()); }
    const std::string& path() const { return mPath; }

    // The plug-in beside the engine library this program runs on.
    static std::string defaultPath();
    // The plug-in at defaultPath(), loaded on first use; see ok().
    static const Plugin& instance();

private:
    void* (*mCreateScene)() = nullptr;
    std::string mPath;
    std::string mError;
};

}  // namespace hostkit
