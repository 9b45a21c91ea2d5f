#include "engine/IAnimationManager.h"

namespace zo {

float IAnimationManager::mNow = 0.0f;

}  // namespace zo
