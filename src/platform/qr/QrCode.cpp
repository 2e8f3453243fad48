/*
 * Turns text into a grid of modules with libqrencode, then paints such a grid into a texture with
 * one value per pixel. The QrSymbol passed between them is all the two steps share.
 */
#include "platform/qr/QrCode.h"

#include <fmt/format.h>
#include <qrencode.h>

#include <cerrno>
#include <cstring>

namespace platform::qr {

engine::Result<QrSymbol> QrCode::Encode(std::string_view text) {
    if (text.empty())
        return engine::Error{"there is no text to encode"};
    // Byte data: the link goes in as its own bytes, a NUL among them, whatever the library would guess.
    errno = 0;
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()),
                                     reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_Q);
    // A null result carries no reason itself; errno does, and it was cleared first so that an old
    // ERANGE is not taken for this call's.
    if (!code) {
        const int error = errno;
        if (error == ERANGE)
            return engine::Error{fmt::format("{} bytes do not fit a QR code at level Q", text.size())};
        return engine::Error{fmt::format("the QR encoder failed ({})", std::strerror(error))};
    }
    QrSymbol symbol;
    symbol.modules = code->width;
    symbol.dark.resize(static_cast<std::size_t>(code->width) * code->width);
    // Only bit 0 of a libqrencode module byte is its colour; the higher bits tell the module's
    // role.
    for (std::size_t i = 0; i < symbol.dark.size(); ++i)
        symbol.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return symbol;
}

std::shared_ptr<engine::Texture> QrCode::Render(const QrSymbol& symbol, int pixelsPerModule) {
    auto texture = std::make_shared<engine::Texture>();
    // Zero or a negative size becomes 1, which also keeps the divisions below defined.
    const int scale = pixelsPerModule > 0 ? pixelsPerModule : 1;
    texture->width = symbol.modules * scale;
    texture->height = symbol.modules * scale;
    texture->pixels.assign(static_cast<std::size_t>(texture->width) * texture->height, 255);
    // Integer division finds the module: at scale 10, pixels 20 to 29 fall in module 2.
    for (int y = 0; y < texture->height; ++y)
        for (int x = 0; x < texture->width; ++x)
            if (symbol.Dark(x / scale, y / scale))
                texture->pixels[static_cast<std::size_t>(y) * texture->width + x] = 0;
    texture->description = fmt::format("QR code of {0}×{0} modules", symbol.modules);
    return texture;
}

} // namespace platform::qr
