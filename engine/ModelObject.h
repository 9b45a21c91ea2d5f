#pragma once

#include <vector>

#include "KivExport.h"

namespace zo {

// An engine model; scenes hold one by value.
class KIV_API ModelObject {
public:
    ModelObject();

    std::vector<float> mVertices;
    std::vector<unsigned short> mIndices;
};

}  // namespace zo
