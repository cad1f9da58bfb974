#include "viewer/panel/widgets/web_button_pictures.h"

#include <cmath>

namespace kestrel {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFFu;

uint32_t word(uint32_t red, uint32_t green, uint32_t blue) {
    return red | green << 8 | blue << 16;
}

// Row y of the gradient: the first picture runs from deep to light blue,
// the second from dark red to orange.
uint32_t gradient(int n, int32_t y) {
    const auto step = static_cast<uint32_t>(y) * 3u;
    return n == 2 ? word(120 + step, 40 + step, 20) : word(20, 40 + step, 120 + step);
}

}  // namespace

WebButtonPicture webButtonPicture(int n) {
    WebButtonPicture picture;
    picture.width = n == 2 ? 84 : 52;
    picture.height = n == 2 ? 63 : 36;
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    const double cx = picture.width / 2.0;
    const double cy = n == 2 ? 18.0 : picture.height / 2.0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            bool white = false;
            if (n == 2) {
                // A triangle pointing right, 20 pixels high, centred in the top 36 rows.
                white = dx >= -8 && dx <= 10 && std::abs(dy) <= 10 - (dx + 8) * 10 / 18;
            } else {
                const double r = std::sqrt(dx * dx + dy * dy);
                white = r >= 10 && r <= 13;
            }
            picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(x)] = white ? kWhite : gradient(n, y);
        }
    }
    return picture;
}

}  // namespace kestrel
