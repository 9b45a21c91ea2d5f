#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

// Reads values off the fuzzer's bytes; past the end every value is 0, so
// that any input, however short, is a whole case.
class Input {
public:
    Input(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

    bool empty() const { return mPos >= mSize; }
    size_t remaining() const { return empty() ? 0 : mSize - mPos; }

    uint8_t byte() { return empty() ? 0 : mData[mPos++]; }

    template <typename T>
    T raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // Any bit pattern: NaN, infinities and subnormals included.
    float anyFloat() { return raw<float>(); }
    int32_t anyInt() { return raw<int32_t>(); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// A property of the code under test does not hold: report it and stop, as
// a sanitizer would, so that the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property violated: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

}  // namespace fuzz
