#pragma once

#include "engine/Result.h"
#include "engine/Texture.h"

#include <memory>
#include <string_view>
#include <vector>

namespace platform::qr {

// A QR symbol: modules × modules squares, row by row from the top, true for a dark one.
struct QrSymbol {
    int modules = 0;
    std::vector<bool> dark;

    bool Dark(int x, int y) const { return dark[static_cast<std::size_t>(y) * modules + x]; }
};

// The QR codes of the client, over libqrencode. Any thread; nothing is kept between calls.
class QrCode {
public:
    static constexpr int kPixelsPerModule = 10;

    // The symbol of text as 8-bit data at error-correction level Q, in the smallest version that holds
    // it, with the library's default character-set handling. An error when no version holds it (or the
    // library fails).
    static engine::Result<QrSymbol> Encode(std::string_view text);
    // The symbol drawn at pixelsPerModule pixels a module (dark modules black, the rest white), with no
    // quiet zone; described as "QR code of N×N modules".
    static std::shared_ptr<engine::Texture> Render(const QrSymbol& symbol,
                                                   int pixelsPerModule = kPixelsPerModule);
};

} // namespace platform::qr
