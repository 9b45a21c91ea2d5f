#pragma once

// The engine library keeps default visibility for what it offers; a plug-in
// built with -fvisibility=hidden must still reach these symbols through the
// dynamic linker rather than assume they are local.
#define KIV_API __attribute__((visibility("default")))
