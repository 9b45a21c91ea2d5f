#pragma once

#include <string>
#include <vector>

#include "component/WaterColorComponent.h"
#include "kivcommon/TextureRegistry.h"

namespace testsupport {

// The component as the scene owns it, noting into a list which of its
// engine entries the scene reached, in order, before doing what the
// component does; and its own destruction, with whether the texture
// registry still existed then.
class RecordingComponent : public WaterColorComponent {
public:
    explicit RecordingComponent(std::vector<std::string>& events)
        : WaterColorComponent(true, 3), mEvents(events) {}
    ~RecordingComponent() override {
        mEvents.push_back(Lumora::currentTextureRegistry() ? "component deleted, registry alive"
                                                           : "component deleted");
    }

    void updateScene() override {
        mEvents.push_back("updateScene");
        WaterColorComponent::updateScene();
    }
    void drawScene() override {
        mEvents.push_back("drawScene");
        WaterColorComponent::drawScene();
    }
    bool isSceneEmpty() override {
        mEvents.push_back("isSceneEmpty");
        return WaterColorComponent::isSceneEmpty();
    }

private:
    std::vector<std::string>& mEvents;
};

}  // namespace testsupport
