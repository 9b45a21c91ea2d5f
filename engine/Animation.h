#pragma once

namespace zo {

// An animated object that the host registers with an animation manager.
class Animation {
public:
    virtual ~Animation() {}               // slots 0, 1
    virtual void start() = 0;             // slot 2
    virtual bool advance(float now) = 0;  // slot 3
    virtual bool isActive() = 0;          // slot 4
    virtual void stop() = 0;              // slot 5
};

}  // namespace zo
