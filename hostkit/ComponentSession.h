#pragma once
// The session is the test kit's (testkit/ComponentSession.h); this name is
// kept only for the renderer tests that still include it from here.
#include "testkit/ComponentSession.h"
