#pragma once

namespace testsupport {

// The pictures a scene looks up by name, written out here rather than taken
// from the scene's own list, so that a test of the scene does not check the
// scene against itself.
inline constexpr const char* kScenePictures[] = {"bg",
                                                 "watercolor_noise",
                                                 "waterbrush_tube",
                                                 "watercolor_mask1",
                                                 "watercolor_mask2",
                                                 "watercolor_mask3"};

}  // namespace testsupport
