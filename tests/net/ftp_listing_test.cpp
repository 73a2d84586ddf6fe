/*
 * Tests the FTP directory-listing parsers. The per-line Unix and MS-DOS parsers each return a
 * name, a size and a folder flag, or nothing for a line they reject. parse_ftp_listing turns a
 * whole reply text into items in listing order. The cases cover column quirks, line endings, how
 * folders report their size, and how lines outside the format are kept.
 */
#include "platform/net/ftp_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtu::net::FtpListItem;
using kvtu::net::parse_ftp_listing;
using kvtu::net::parse_msdos_listing_line;
using kvtu::net::parse_unix_listing_line;

// Collects the names in listing order, so a whole parse result can be checked with one vector
// comparison.
std::vector<std::string> names_of(const std::vector<FtpListItem>& items) {
    std::vector<std::string> names;
    for (const FtpListItem& item : items) names.push_back(item.file_name);
    return names;
}

TEST(FtpListing, UnixLinesGiveNameSizeAndKind) {
    auto item = parse_unix_listing_line(
        "-rw-r--r--   1 kvtu     kvtu        12345 Mar 07 14:30 server.cfg");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "server.cfg");
    EXPECT_EQ(item->size, 12345u);
    EXPECT_FALSE(item->is_folder);

    // The 4096 bytes shown for a folder are not kept: folders come out with size 0.
    item = parse_unix_listing_line("drwxr-xr-x   2 0        0            4096 Dec 31  2023 maps");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "maps");
    EXPECT_TRUE(item->is_folder);
    EXPECT_EQ(item->size, 0u);

    // No group column, blanks inside the name, and a size beyond 32 bits.
    item = parse_unix_listing_line("-rw-------  1 owner 5000000000 jan  1 09:05 my mission.pbo");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "my mission.pbo");
    EXPECT_EQ(item->size, 5000000000u);

    // An owner that is named like a month does not move the columns.
    item = parse_unix_listing_line("-rw-r--r-- 1 may staff 10 May 17 10:00 notes");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "notes");
    EXPECT_EQ(item->size, 10u);

    // Only the link's own name is kept; the target after " -> " is dropped.
    item = parse_unix_listing_line("lrwxrwxrwx 1 kvtu kvtu 9 Feb 02 08:00 current -> server.cfg");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "current");

    // A '+' after the mode bits and a trailing carriage return are both accepted, and the carriage
    // return is not part of the name.
    item = parse_unix_listing_line("-rw-r--r--+ 1 kvtu kvtu 3 Feb 02 08:00 acl.txt\r");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "acl.txt");

    // A "total" summary line, a line with no name, and a size that does not start with a digit are
    // all rejected, as is an MS-DOS line.
    EXPECT_FALSE(parse_unix_listing_line("total 24"));
    EXPECT_FALSE(parse_unix_listing_line("-rw-r--r-- 1 kvtu kvtu 3 Feb 02 08:00"));
    EXPECT_FALSE(parse_unix_listing_line("-rw-r--r-- 1 kvtu kvtu x3 Feb 02 08:00 name"));
    EXPECT_FALSE(parse_unix_listing_line("03-07-24  02:30PM    12 server.cfg"));
}

TEST(FtpListing, MsdosLinesGiveNameSizeAndKind) {
    auto item = parse_msdos_listing_line("03-07-24  02:30PM                12345 server.cfg");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "server.cfg");
    EXPECT_EQ(item->size, 12345u);
    EXPECT_FALSE(item->is_folder);

    // Only the carriage return is stripped: the blank before it stays in the name.
    item = parse_msdos_listing_line("12-31-2023  23:59       <DIR>          old missions \r");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file_name, "old missions ");
    EXPECT_TRUE(item->is_folder);

    // An unknown tag in place of a size or <DIR>, slashes in the date, a missing name and a Unix
    // line are all rejected.
    EXPECT_FALSE(parse_msdos_listing_line("03-07-24  02:30PM  <FILE>  x"));
    EXPECT_FALSE(parse_msdos_listing_line("03/07/24  02:30PM  12  x"));
    EXPECT_FALSE(parse_msdos_listing_line("03-07-24  02:30PM  12"));
    EXPECT_FALSE(parse_msdos_listing_line("-rw-r--r-- 1 kvtu kvtu 3 Feb 02 08:00 a"));
}

TEST(FtpListing, UnixListingSkipsTheTotalAndBlankLines) {
    const std::string text =
        "total 12\r\n"
        "drwxr-xr-x 2 kvtu kvtu 4096 Mar 07 14:30 maps\r\n"
        " \t \r\n"
        "\r\n"
        "-rw-r--r-- 1 kvtu kvtu 17 Mar 07 14:30 server.cfg\r\n"
        "-rw-r--r-- 1 kvtu kvtu 0 Mar 07 14:30 total\r\n";
    const std::vector<FtpListItem> items = parse_ftp_listing(text);
    // The file named "total" survives because its line parses as an entry. The summary line and
    // the blank or whitespace-only lines are dropped.
    EXPECT_EQ(names_of(items), (std::vector<std::string>{"maps", "server.cfg", "total"}));
    EXPECT_TRUE(items[0].is_folder);
    EXPECT_EQ(items[1].size, 17u);
}

TEST(FtpListing, MsdosListingIsRecognisedFromItsFirstLine) {
    const std::string text =
        "03-07-24  02:30PM       <DIR>          maps\n"
        "03-07-24  02:31PM                   17 server.cfg\n"
        "03-07-24  02:31PM                    5 basic.cfg";
    // A final line with no line break is still parsed.
    const std::vector<FtpListItem> items = parse_ftp_listing(text);
    EXPECT_EQ(names_of(items), (std::vector<std::string>{"maps", "server.cfg", "basic.cfg"}));
    EXPECT_EQ(items[2].size, 5u);
}

TEST(FtpListing, LinesOutsideTheFormatAreKeptWholeAsNames) {
    // Blanks before the line end belong to the name.
    EXPECT_EQ(names_of(parse_ftp_listing("server.cfg\r\nbasic.cfg  \r\n")),
              (std::vector<std::string>{"server.cfg", "basic.cfg  "}));
    // Even inside a Unix listing, a line that does not parse is kept whole as a name instead of
    // being dropped.
    EXPECT_EQ(names_of(parse_ftp_listing("-rw-r--r-- 1 a b 3 Mar 07 14:30 one\nodd line\n")),
              (std::vector<std::string>{"one", "odd line"}));
    EXPECT_TRUE(parse_ftp_listing("").empty());
    // A listing that holds only its summary line yields no items.
    EXPECT_TRUE(parse_ftp_listing("total 0\r\n").empty());
}

}  // namespace
