#include "engine/ModelObject.h"

namespace zo {

ModelObject::ModelObject() {}

}  // namespace zo
