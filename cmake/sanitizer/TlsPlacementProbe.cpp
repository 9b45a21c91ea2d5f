// Places a dlopen'ed module's dynamic TLS block 16 bytes into a page, the
// placing that GCC 12's runtime mistakes for an old glibc TLS header, and
// exits: the leak checker at exit must finish cleanly. Exit 2 when the block
// could not be placed there, so that the check cannot pass by not happening.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto blockAddress = reinterpret_cast<void* (*)()>(dlsym(module, "tlsBlockAddress"));
    if (!blockAddress) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    // glibc allocates the block with malloc(size) at the thread's first
    // access; the allocator hands out same-sized chunks at a fixed stride, so
    // allocate until the next chunk would start 16 bytes into a page. The
    // chunks stay reachable from a plain global, which has no destructor to
    // run before the leak check.
    static void* kept[1 << 16];
    uintptr_t previous = 0;
    intptr_t lastStride = 0;
    for (void*& slot : kept) {
        slot = std::malloc(24);
        const auto here = reinterpret_cast<uintptr_t>(slot);
        const auto stride = static_cast<intptr_t>(here - previous);
        const bool steady = previous != 0 && stride == lastStride;
        if (steady && (here + stride) % 4096 == 16) break;
        previous = here;
        lastStride = stride;
    }
    const auto block = reinterpret_cast<uintptr_t>(blockAddress());
    if (block % 4096 != 16) {
        std::fprintf(stderr, "the TLS block landed at 0x%lx, not 16 bytes into a page\n",
                     static_cast<unsigned long>(block));
        return 2;
    }
    std::printf("TLS block at 0x%lx\n", static_cast<unsigned long>(block));
    return 0;
}
