#pragma once
// The session is the test kit's (testkit/ComponentSession.h); this name is
// kept, for the tests only, for the renderer tests that still include it as
// hostkit/ComponentSession.h, so that the installed kit's folder holds
// nothing of the test kit.
#include "testkit/ComponentSession.h"
