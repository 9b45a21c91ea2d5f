#pragma once

#include "KivExport.h"

namespace zo {

class KIV_API IAnimationManager {
public:
    virtual bool anyActive() = 0;
    virtual void stopAll() = 0;
    virtual void update() = 0;

    // Frame time in seconds, published by update().
    static float mNow;

protected:
    ~IAnimationManager() = default;
};

}  // namespace zo
