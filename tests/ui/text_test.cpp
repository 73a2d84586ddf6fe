#include "platform/ui/text.h"

#include <gtest/gtest.h>

namespace kvtu::ui {
namespace {

TEST(TextTest, ValidUtf8ShowsAsUtf8AndAnythingElseAsWindows1252) {
    // Names from a desktop in UTF-8, three and four bytes long included.
    EXPECT_EQ(to_qstring("J\xc3\xb6rg \xe2\x82\xac \xf0\x9f\x98\x80"),
              QString::fromUtf8("J\xc3\xb6rg \xe2\x82\xac \xf0\x9f\x98\x80"));
    // A Windows game server's host name: the euro sign, curly quotes and an umlaut of 1252.
    EXPECT_EQ(to_qstring("\x80 \x93x\x94 J\xf6rg"),
              QString::fromUtf8("\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d J\xc3\xb6rg"));
    // One stray byte makes the whole text 1252: a valid sequence beside it is not mixed in.
    EXPECT_EQ(to_qstring("\xc3\xb6\xff"), QString::fromUtf8("\xc3\x83\xc2\xb6\xc3\xbf"));
    // NUL bytes are kept.
    EXPECT_EQ(to_qstring(std::string_view("a\0b", 3)).size(), 3);
}

TEST(TextTest, EveryByteFrom80To9FShowsAsItsWindows1252Character) {
    std::string bytes;
    for (int byte = 0x80; byte <= 0x9f; ++byte) bytes += static_cast<char>(byte);
    // The code page's characters, row by row; the five bytes it leaves unassigned (81, 8D, 8F,
    // 90, 9D) keep their value as C1 controls.
    const QString expected = QString::fromUtf8(u8"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F") +
                             QString::fromUtf8(u8"\u0090‘’“”•–—˜™š›œ\u009DžŸ");
    ASSERT_EQ(expected.size(), 32);
    const QString shown = to_qstring(bytes);
    ASSERT_EQ(shown.size(), 32);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(shown[i].unicode(), expected[i].unicode()) << std::hex << 0x80 + i;
    }
}

TEST(TextTest, MalformedUtf8IsNotTakenForUtf8) {
    for (const char* bytes : {"\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                              "\xf5\x80\x80\x80", "\xc3", "\xe2\x82", "\x80", "\xc3\x28"}) {
        EXPECT_FALSE(valid_utf8(bytes)) << bytes;
    }
    for (const char* bytes : {"", "plain", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xef\xbf\xbf",
                              "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"}) {
        EXPECT_TRUE(valid_utf8(bytes)) << bytes;
    }
}

TEST(TextTest, TypedTextIsStoredAsUtf8WithNothingReplaced) {
    const QString typed = QString::fromUtf8("p\xc3\xa4\xe2\x82\xac\xd1\x88");  // pä€ш
    EXPECT_EQ(to_bytes(typed), "p\xc3\xa4\xe2\x82\xac\xd1\x88");
    EXPECT_EQ(to_qstring(to_bytes(typed)), typed);
}

}  // namespace
}  // namespace kvtu::ui
