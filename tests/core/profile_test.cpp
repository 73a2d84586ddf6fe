/*
 * Checks read_profile_string and Profile against INI-style files written into the sandbox. The
 * tests cover how section and key names match, how values are trimmed, unquoted and cut, and which
 * files, sections and entries read as empty. Each test writes its bytes with profile_with and then
 * asks for single values. The last test builds one Profile for a chosen list of sections and
 * queries it many times.
 */
#include "platform/core/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hive_test_files.h"
#include "test_environment.h"

namespace kvtu {
namespace {

using kvtu::test::put_file;
using kvtu::test::sandbox;

// Every call writes to the same sandbox path, so a later call replaces the bytes that any earlier
// returned path now refers to.
std::string profile_with(const std::string& bytes) {
    const auto path = sandbox() / "skin" / "styleconfig.ini";
    put_file(path, bytes);
    return path.string();
}

TEST(ProfileTest, NamesMatchRegardlessOfCaseAndBlanksAroundThemAreDropped) {
    // Keys and values lose the spaces and tabs around them, so the padded line gives key version
    // and value 1.2 beta while the blank inside the value stays; CRLF line ends and the empty line
    // are passed over.
    const auto file = profile_with(
        "[madeby]\r\n"
        "stylename=Night Sky\r\n"
        "  Version =  1.2 beta \t\r\n"
        "\r\n"
        "[Font_Settings]\r\n"
        "Family=Tahoma\r\n");
    EXPECT_EQ(read_profile_string(file, "madeby", "stylename"), "Night Sky");
    EXPECT_EQ(read_profile_string(file, "MADEBY", "version"), "1.2 beta");
    EXPECT_EQ(read_profile_string(file, "font_settings", "family"), "Tahoma");
    EXPECT_EQ(read_profile_string(file, "font_settings", "FAMILY"), "Tahoma");
}

TEST(ProfileTest, OnePairOfEnclosingQuotationMarksIsRemoved) {
    // Trimming comes before unquoting, so the spaces inside the quotes of stylename survive. A
    // pair is removed only when the first and last characters are the same quote mark and are two
    // separate characters: lone keeps its single mark, mixed and unbalanced keep theirs, and the
    // doubled pair loses just its outer quotes.
    const auto file = profile_with(
        "[madeby]\n"
        "stylename=\"  Night Sky  \"\n"
        "version='1.2'\n"
        "madewith=\"\"twice\"\"\n"
        "from=\"unbalanced\n"
        "contact=\"mixed'\n"
        "date=say \"hi\" there\n"
        "empty=\"\"\n"
        "lone=\"\n");
    EXPECT_EQ(read_profile_string(file, "madeby", "stylename"), "  Night Sky  ");
    EXPECT_EQ(read_profile_string(file, "madeby", "version"), "1.2");
    EXPECT_EQ(read_profile_string(file, "madeby", "madewith"), "\"twice\"");
    EXPECT_EQ(read_profile_string(file, "madeby", "from"), "\"unbalanced");
    EXPECT_EQ(read_profile_string(file, "madeby", "contact"), "\"mixed'");
    EXPECT_EQ(read_profile_string(file, "madeby", "date"), "say \"hi\" there");
    EXPECT_EQ(read_profile_string(file, "madeby", "empty"), "");
    EXPECT_EQ(read_profile_string(file, "madeby", "lone"), "\"");
}

TEST(ProfileTest, MissingOrUnreadableFileSectionOrKeyReadsEmpty) {
    const auto file = profile_with("[madeby]\nstylename=Night\n");
    // A missing path and a folder both read as empty.
    EXPECT_EQ(read_profile_string((sandbox() / "none.ini").string(), "madeby", "stylename"), "");
    EXPECT_EQ(read_profile_string(sandbox().string(), "madeby", "stylename"), "");
    const auto pipe = sandbox() / "pipe.ini";
    // A FIFO is no regular file; the read is expected to give empty for it and return without
    // waiting for a writer.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(read_profile_string(pipe.string(), "madeby", "stylename"), "");
    // Section and key names must match whole: made is a prefix of madeby and style a prefix of
    // stylename, and neither finds anything.
    EXPECT_EQ(read_profile_string(file, "made", "stylename"), "");
    EXPECT_EQ(read_profile_string(file, "madeby", "style"), "");
    // This replaces the shared file with an empty one, which reads as empty too.
    EXPECT_EQ(read_profile_string(profile_with(""), "madeby", "stylename"), "");
    // A file larger than any profile is taken as unreadable.
    const auto huge = sandbox() / "huge.ini";
    put_file(huge, "[madeby]\nstylename=Night\n");
    EXPECT_EQ(read_profile_string(huge.string(), "madeby", "stylename"), "Night");
    // The same content grown to one byte past 16 MiB (16 << 20 = 16777216, plus 1) is refused
    // although its first lines are unchanged; the check just above shows that the content itself
    // reads fine.
    std::filesystem::resize_file(huge, (16 << 20) + 1);
    EXPECT_EQ(read_profile_string(huge.string(), "madeby", "stylename"), "");
}

TEST(ProfileTest, FirstSectionAndFirstEntryOfANameWin) {
    // Only the first [madeby] counts: its first stylename wins over the later STYLENAME, and the
    // repeated [MadeBy] is ignored whole, so version, which appears only there, reads as empty.
    const auto file = profile_with(
        "[madeby]\n"
        "stylename=first\n"
        "STYLENAME=second\n"
        "[other]\n"
        "version=other's\n"
        "[MadeBy]\n"
        "stylename=third\n"
        "version=only in the repeated section\n");
    EXPECT_EQ(read_profile_string(file, "madeby", "stylename"), "first");
    EXPECT_EQ(read_profile_string(file, "madeby", "version"), "");
    EXPECT_EQ(read_profile_string(file, "other", "version"), "other's");
}

TEST(ProfileTest, EntriesBelongOnlyToTheirOwnSection) {
    // Entries before the first section and lines starting with a semicolon belong to no section. A
    // line without an equals sign is no entry, a value is split at the first equals sign only, and
    // from= gives an empty value. The line [unclosed lacks its bracket and so opens nothing.
    const auto file = profile_with(
        "stylename=before any section\n"
        "; stylename=in a comment\n"
        "[madeby]\n"
        ";stylename=commented out\n"
        "stylename\n"
        "version=1=2\n"
        "from=\n"
        "[madeby2]\n"
        "contact=mail\n"
        "[date]\n"
        "[unclosed\n"
        "date=today");
    EXPECT_EQ(read_profile_string(file, "madeby", "stylename"), "");
    EXPECT_EQ(read_profile_string(file, "madeby", "version"), "1=2");
    EXPECT_EQ(read_profile_string(file, "madeby", "from"), "");
    // Section names match whole, so contact under [madeby2] is not found under madeby.
    EXPECT_EQ(read_profile_string(file, "madeby", "contact"), "");
    EXPECT_EQ(read_profile_string(file, "madeby2", "contact"), "mail");
    // A line that opens no section is an entry line of the section before it.
    EXPECT_EQ(read_profile_string(file, "date", "date"), "today");
}

TEST(ProfileTest, ValuesAreCutTo2047Characters) {
    // The 3000 x's are cut to their first 2047. The quoted value is 2049 characters with its
    // quotes and reads as all 2047 y's. So the quotes come off before the cut; cutting first would
    // leave an opening quote with no partner.
    const std::string long_value(3000, 'x');
    const auto file = profile_with("[madeby]\nstylename=" + long_value + "\nversion=\"" +
                                   std::string(2047, 'y') + "\"\n");
    EXPECT_EQ(read_profile_string(file, "madeby", "stylename"), std::string(2047, 'x'));
    EXPECT_EQ(read_profile_string(file, "madeby", "version"), std::string(2047, 'y'));
}

TEST(ProfileTest, EveryLineEndBlanksInBracketsAndAByteOrderMarkAreRead) {
    // Each | stands for one line end. The loop swaps it for the line end under test, or for CRLF,
    // CR and LF in turn when mixed. Blanks inside and after the brackets must be dropped from
    // section names, and || makes an empty line.
    const std::string body =
        "[ madeby ]|stylename=Night|\t[\tFont_Settings  ]  |family=Tahoma||size=9|[x]|";
    for (const std::string line_end : {"\n", "\r\n", "\r", "mixed"}) {
        // Every variant starts with a UTF-8 byte order mark, which must not become part of the
        // first section name.
        std::string bytes = "\xEF\xBB\xBF";
        int count = 0;
        for (const char c : body) {
            const char* mixed[] = {"\r\n", "\r", "\n"};
            bytes += c != '|'              ? std::string(1, c)
                     : line_end == "mixed" ? mixed[count++ % 3]
                                           : line_end;
        }
        const auto file = profile_with(bytes);
        EXPECT_EQ(read_profile_string(file, "madeby", "stylename"), "Night") << line_end;
        EXPECT_EQ(read_profile_string(file, "font_settings", "family"), "Tahoma") << line_end;
        EXPECT_EQ(read_profile_string(file, "font_settings", "size"), "9") << line_end;
    }
    // Texts keep their bytes, UTF-8 or not.
    const auto file = profile_with("\xEF\xBB\xBF[madeby]\rfrom=J\xF6rg\rdate=J\xC3\xB6rg\r");
    EXPECT_EQ(read_profile_string(file, "madeby", "from"), "J\xF6rg");
    EXPECT_EQ(read_profile_string(file, "madeby", "date"), "J\xC3\xB6rg");
}

TEST(ProfileTest, ALargeFileIsReadWholeAcrossThePiecesItIsReadIn) {
    // Sections and entries of every length up to some kilobytes, so that lines of each kind
    // straddle the places where the reading of a file of several hundred kilobytes pauses.
    const auto section = [](std::size_t i) { return "section_" + std::to_string(i); };
    // Value lengths are i*7 % 2039, at most 2038 characters plus the index digits, so no value
    // reaches the 2047 cut. Each section is followed by a semicolon comment of up to 1030 '['
    // characters, which must be skipped rather than read as a section. Odd sections end with CRLF
    // and even ones with CR.
    std::string bytes = "\xEF\xBB\xBF";
    std::vector<std::string> values;
    for (int i = 0; bytes.size() < 600000; ++i) {
        values.push_back(std::string(i * 7 % 2039, 'v') + std::to_string(i));
        bytes += "  [" + section(i) + "]" + (i % 2 ? "\r\n" : "\r") + "; " +
                 std::string(i * 13 % 1031, '[') + "\nkey =" + values.back() + "\n";
    }
    // Every other section is asked for; the lines of the others are passed over.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < values.size(); i += 2) names.push_back(section(i));
    // Profile is built once with the wanted sections; sections left out of the list read as empty
    // although the file has them, which the odd indices check.
    const Profile profile(profile_with(bytes), ProfileSections(names.begin(), names.end()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(profile.value(section(i), "key"), i % 2 ? "" : values[i]) << i;
    }
}

}  // namespace
}  // namespace kvtu
