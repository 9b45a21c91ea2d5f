// Linked into every executable of a sanitizer build, so that the runtime is
// configured the same however a program is started (ctest, a script, by hand).
//
// GCC 12's (and Clang 14's) runtime intercepts __tls_get_addr and, when a
// dynamic TLS block starts 16 bytes into a page, takes the two words before it
// for the header that glibc stopped writing in 2.25. Mesa's LLVM keeps its
// thread storage in such a block; when the allocator happens to place it there,
// the "header" is the allocator's own chunk header, and the leak checker's
// tracer scans from a small bogus address and dies ("Tracer caught signal 11")
// after the program has passed. Where the block lands follows the allocation
// order, so a build, a path length or a rasterizer thread count can fix it
// there for good. Without the interceptor the leak checker still scans every
// stack, static TLS and heap; only the drivers' dynamic TLS goes unscanned,
// and the drivers' allocations are suppressed anyway (scripts/lsan.supp).
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
