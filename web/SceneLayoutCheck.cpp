// Nothing to run: the checks are made by the compiler, for the data model
// the page's module is built for.
#include "testkit/SceneLayoutCheck.h"
