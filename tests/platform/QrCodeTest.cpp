// The QR codes of the pairing link: the smallest version at level Q, byte data as it stands, the drawing
// at ten pixels a module, and text that no version holds.
#include "platform/qr/QrCode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::qr::QrCode;

TEST(QrCodeTest, TheSmallestVersionAtLevelQHoldsTheText) {
    struct Case {
        std::string text;
        int modules;
    };
    // Byte capacities at level Q: version 1 holds 11, version 2 holds 20, version 40 holds 1663.
    const std::vector<Case> cases{
        {std::string(11, 'a'), 21},    {std::string(12, 'a'), 25},
        {std::string(20, 'a'), 25},    {std::string("wc:\0x", 5), 21}, // a NUL is a byte like any other
        {std::string(1663, 'z'), 177},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const auto symbol = QrCode::Encode(c.text);
        ASSERT_TRUE(symbol) << symbol.error();
        EXPECT_EQ(symbol->modules, c.modules);
        EXPECT_EQ(symbol->dark.size(), static_cast<std::size_t>(c.modules * c.modules));
    }
}

TEST(QrCodeTest, TextNoVersionHoldsIsAnError) {
    for (const std::string& text : {std::string(), std::string(1664, 'z')}) {
        const auto symbol = QrCode::Encode(text);
        EXPECT_FALSE(symbol);
        EXPECT_FALSE(symbol.error().empty());
    }
}

TEST(QrCodeTest, TheDrawingHasTenPixelsAModuleAndTheFinderPatterns) {
    const auto symbol = QrCode::Encode("wc:pairing@2?relay-protocol=irn");
    ASSERT_TRUE(symbol);
    const auto texture = QrCode::Render(*symbol);
    const int size = symbol->modules * 10;
    ASSERT_EQ(texture->width, size);
    ASSERT_EQ(texture->height, size);
    EXPECT_EQ(texture->description, "QR code of " + std::to_string(symbol->modules) + "×" +
                                        std::to_string(symbol->modules) + " modules");
    // Each finder pattern: a dark ring of 7 modules, a light ring inside, a dark 3×3 core; then a light
    // separator. Checked in the top-left, top-right and bottom-left corners.
    for (const auto& corner : {std::pair{0, 0}, {symbol->modules - 7, 0}, {0, symbol->modules - 7}}) {
        const int ox = corner.first;
        const int oy = corner.second;
        const auto pixel = [&](int mx, int my, int dx = 5, int dy = 5) {
            return texture->At((ox + mx) * 10 + dx, (oy + my) * 10 + dy);
        };
        EXPECT_EQ(pixel(0, 0, 0, 0), 0);
        EXPECT_EQ(pixel(6, 6, 9, 9), 0);
        EXPECT_EQ(pixel(1, 1), 255);
        EXPECT_EQ(pixel(3, 3), 0);
        EXPECT_TRUE(symbol->Dark(ox + 3, oy + 3));
    }
    EXPECT_EQ(texture->At(7 * 10 + 5, 5), 255);
}

} // namespace
