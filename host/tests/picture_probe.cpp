// picture_probe diff A B X Y HALF: prints the mean colour difference of two
// pictures over the square of half-width HALF around (X, Y), in pixels of A
// from its top-left corner.
// picture_probe size A: prints WIDTHxHEIGHT.
// picture_probe largest A B: prints the largest colour difference of any
// pixel of two pictures of one size.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/Image.h"

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    host::Image a, b;
    std::string error;
    if (command == "size" && argc == 3) {
        if (!host::loadPicture(argv[2], a, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::printf("%dx%d\n", a.width, a.height);
        return 0;
    }
    const bool largest = command == "largest" && argc == 4;
    if (!largest && (command != "diff" || argc != 7)) {
        std::fprintf(stderr, "usage: picture_probe diff A B X Y HALF | largest A B | size A\n");
        return 2;
    }
    if (!host::loadPicture(argv[2], a, error) || !host::loadPicture(argv[3], b, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width,
                     b.height);
        return 1;
    }
    if (largest) {
        int most = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            if (i % 4 != 3) most = std::max(most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        }
        std::printf("%d\n", most);
        return 0;
    }
    const int cx = std::atoi(argv[4]), cy = std::atoi(argv[5]), half = std::atoi(argv[6]);
    double sum = 0.0;
    long count = 0;
    for (int y = cy - half; y < cy + half; ++y) {
        for (int x = cx - half; x < cx + half; ++x) {
            if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
            for (int c = 0; c < 3; ++c) sum += std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
            count += 3;
        }
    }
    std::printf("%.2f\n", count ? sum / double(count) : 0.0);
    return 0;
}
