// The application icon is the picture shipped with the assets, built into the programs: a
// resource that failed to link in would leave both programs without an icon, silently.
#include "platform/ui/emblem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "test_environment.h"

namespace {

std::string hex(QRgb pixel) {
    return QString::number(pixel, 16).rightJustified(8, QLatin1Char('0')).toStdString();
}

// The same picture, compared as a pixmap keeps it (premultiplied): each channel may be one step
// off, as the conversion routine Qt picks for the processor rounds.
::testing::AssertionResult same_picture(const QImage& shown, const QImage& shipped) {
    if (shown.size() != shipped.size()) {
        return ::testing::AssertionFailure()
               << "sizes " << shown.width() << "x" << shown.height() << " and " << shipped.width()
               << "x" << shipped.height();
    }
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qAlpha(p) - qAlpha(q)) > 1 || std::abs(qRed(p) - qRed(q)) > 1 ||
                std::abs(qGreen(p) - qGreen(q)) > 1 || std::abs(qBlue(p) - qBlue(q)) > 1) {
                if (differing++ == 0) {
                    first = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + hex(p) +
                            " against " + hex(q);
                }
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ by more than one step, the first " << first;
}

TEST(Emblem, IsTheShippedPictureAtItsOwnSizeAndScaledForSmallerOnes) {
    const QIcon icon = kvtu::ui::emblem_icon();
    ASSERT_FALSE(icon.isNull());
    const QImage shipped(
        QString::fromStdString((kvtu::test::source_dir() / "assets/icons/kvtu.png").string()));
    ASSERT_FALSE(shipped.isNull());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{shipped.size()});
    EXPECT_TRUE(same_picture(icon.pixmap(shipped.size()).toImage(), shipped));

    for (const int size : {16, 32, 40}) {
        const QImage scaled = kvtu::ui::emblem(size).toImage();
        EXPECT_EQ(scaled.size(), QSize(size, size)) << size;
        // The disc fills the middle; the corners stay transparent.
        EXPECT_EQ(qAlpha(scaled.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(scaled.pixel(0, 0)), 0) << size;
    }
}

}  // namespace
