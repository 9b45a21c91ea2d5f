#pragma once
// The probe is the test kit's (testkit/ComponentProbe.h); this name is kept
// only for the renderer tests that still include it from here.
#include "testkit/ComponentProbe.h"
