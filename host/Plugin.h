#pragma once

#include <string>

namespace host {

// The water-colour plug-in, loaded as the engine loads it.
class Plugin {
public:
    Plugin() = default;
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // dlopen and dlsym("createScene"); on failure one line in error.
    bool load(const std::string& path, std::string& error);
    // A new scene; the EGL context it is to draw in must be current.
    void* createScene() const { return mCreateScene(); }
    const std::string& path() const { return mPath; }

    // Where the build put the plug-in.
    static std::string defaultPath();

private:
    void* (*mCreateScene)() = nullptr;
    std::string mPath;
};

}  // namespace host
