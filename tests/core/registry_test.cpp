/*
 * Checks Registry, which keeps keys and text values in a hive file written in the Windows Registry
 * Editor export format. An accessor opens one key, creating it with its parents when asked, and
 * then reads, writes and deletes named values. Several accessors on one key see each other's
 * writes. Failures raise errors whose exact messages registry_error_of returns. put_hive and
 * file_bytes let a test set or inspect the file directly, and kvtu::flag_on turns a read text into
 * on or off.
 */
#include "platform/core/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "hive_test_files.h"
#include "platform/core/errors.h"
#include "platform/core/settings_names.h"

namespace {

using kvtu::Registry;
namespace settings = kvtu::settings;
using kvtu::test::file_bytes;
using kvtu::test::hive_path;
using kvtu::test::put_hive;
using kvtu::test::registry_error_of;

// The section header under which the launcher's values sit in the hive file.
const std::string launcher_key_line = "[HKEY_CURRENT_USER\\Software\\Zelvane\\KVTU Vavaver]\n";

// Builds a whole hive holding only the launcher key with the given value lines, for tests that
// start from a prepared file rather than one an accessor wrote.
std::string hive_with_launcher_values(const std::string& value_lines) {
    return "Windows Registry Editor Version 5.00\n\n" + launcher_key_line + value_lines + "\n";
}

// Opens the launcher key, creating it if needed, and returns the message of the error that reading
// the named value raises.
std::string message_of_read(const std::string& name) {
    Registry registry;
    EXPECT_TRUE(registry.open_key(settings::launcher_key, true));
    return registry_error_of([&] { registry.read_string(name); });
}

// Returns the message raised by writing x to the value, on an accessor that the caller has already
// opened or failed to open.
std::string message_of_write(Registry& registry, const std::string& name) {
    return registry_error_of([&] { registry.write_string(name, "x"); });
}

TEST(SettingsStore, FirstOpenCreatesTheKeyAndEveryReadIsEmpty) {
    // No hive may exist when this test starts, so the first open is the one that creates it.
    ASSERT_FALSE(std::filesystem::exists(hive_path()));
    {
        Registry registry;
        // Without the create flag, opening fails while the file is missing.
        EXPECT_FALSE(registry.open_key(settings::launcher_key, false));
        ASSERT_TRUE(registry.open_key(settings::launcher_key, true));
        EXPECT_TRUE(registry.key_open());
        // A new key has none of these values, and each missing one reads as empty text and as off.
        for (auto name : {settings::installdir, settings::style, settings::nosplash,
                          settings::start_minimized, settings::mods}) {
            EXPECT_EQ(registry.read_string(name), "");
            EXPECT_FALSE(kvtu::flag_on(registry.read_string(name)));
        }
    }
    // The first accessor has ended with its block. Creating the launcher key also wrote each
    // parent key as its own section, from HKEY_CURRENT_USER down, each followed by a blank line.
    EXPECT_EQ(file_bytes(hive_path()),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER]\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Zelvane]\n\n" +
                  launcher_key_line + "\n");
    struct stat status {};
    ASSERT_EQ(stat(hive_path().c_str(), &status), 0);
    // The hive is readable and writable by its owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    Registry later;
    // Once created, the key opens without the create flag.
    EXPECT_TRUE(later.open_key(settings::launcher_key, false));
}

TEST(SettingsStore, WrittenValuesAreSeenByLaterAccessorsAndKeepEveryByte) {
    std::string every_byte;
    // Bytes 1 to 255, that is all but NUL, which ends a text, as the cut value below shows.
    for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
    {
        Registry registry;
        ASSERT_TRUE(registry.open_key(settings::ftp_key, true));
        registry.write_string(settings::ftp_pass, every_byte);
        registry.write_string(settings::ftp_host, "ftp.example.org");
        // The explicit length of 8 keeps the embedded NUL, and the text is read back only up to
        // it, as cut.
        registry.write_string(settings::ftp_user, std::string("cut\0here", 8));
        // The second write to ftp_host replaces the first; its quotes and backslashes must survive
        // the escaping in the file.
        registry.write_string(settings::ftp_host, "replaced \"quoted\" C:\\path\\");
    }
    Registry registry;
    // A fresh accessor, opened without create, must find every value the first one wrote.
    ASSERT_TRUE(registry.open_key(settings::ftp_key, false));
    EXPECT_EQ(registry.read_string(settings::ftp_pass), every_byte);
    EXPECT_EQ(registry.read_string(settings::ftp_host), "replaced \"quoted\" C:\\path\\");
    EXPECT_EQ(registry.read_string(settings::ftp_user), "cut");
    // Value names match regardless of case.
    EXPECT_EQ(registry.read_string("FTP_HOST"), "replaced \"quoted\" C:\\path\\");
    Registry other_case;
    // The key path spelled in other cases opens the same key.
    ASSERT_TRUE(other_case.open_key("software\\ZELVANE\\kvtu vavaver\\FTP_Server", false));
    EXPECT_EQ(other_case.read_string(settings::ftp_host), "replaced \"quoted\" C:\\path\\");
}

// The forms write a control's value back whenever it is set, at every start too: a write that
// changes nothing must not replace (and flush) the file, while any real change still does.
TEST(SettingsStore, AWriteThatChangesNothingLeavesTheFileAlone) {
    put_hive(hive_with_launcher_values("\"nosplash\"=\"no\"\n\"expanded\"=hex(2):6e,6f,00\n"));
    // The inode changes when the file is replaced by another, so an unchanged inode together with
    // unchanged bytes shows that nothing was written.
    const auto inode = [] {
        struct stat status {};
        EXPECT_EQ(stat(hive_path().c_str(), &status), 0);
        return status.st_ino;
    };
    const auto before = inode();
    const std::string bytes = file_bytes(hive_path());
    Registry registry;
    ASSERT_TRUE(registry.open_key(settings::launcher_key, false));
    // The stored text is already no, so these two writes change nothing.
    registry.write_string(settings::nosplash, "no");
    registry.write_string("NOSPLASH", "no");  // names match regardless of case
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(file_bytes(hive_path()), bytes);

    // The same text, but of another kind: stored as a plain text now.
    registry.write_string("expanded", "no");
    // Changing only the kind of a value counts as a change and replaces the file.
    EXPECT_NE(inode(), before);
    EXPECT_NE(file_bytes(hive_path()).find("\"expanded\"=\"no\""), std::string::npos);
    const auto replaced = inode();
    registry.write_string(settings::nosplash, "yes");
    // A changed text replaces the file again, and the new text reads back.
    EXPECT_NE(inode(), replaced);
    EXPECT_EQ(registry.read_string(settings::nosplash), "yes");
    // An empty text written to a new name still adds the value, stored as an empty quoted text.
    registry.write_string("new value", "");
    EXPECT_NE(file_bytes(hive_path()).find("\"new value\"=\"\""), std::string::npos);
}

TEST(SettingsStore, OnlyTheExactLowerCaseYesIsOn) {
    put_hive(hive_with_launcher_values(
        "\"a\"=\"Yes\"\n\"b\"=\"YES\"\n\"c\"=\" yes\"\n\"d\"=\"1\"\n\"e\"=\"yes \"\n"
        "\"on\"=\"yes\"\n\"expand\"=hex(2):79,65,73,00\n\"empty\"=hex(4):\n"));
    Registry registry;
    ASSERT_TRUE(registry.open_key(settings::launcher_key, false));
    // Capital letters, surrounding blanks and other texts that might mean yes are all off. A
    // missing value reads as empty, and the hex(4) value with no data reads as empty without
    // raising, so both are off too.
    for (const char* off : {"a", "b", "c", "d", "e", "missing", "empty"}) {
        EXPECT_FALSE(kvtu::flag_on(registry.read_string(off))) << off;
    }
    // Only the exact text yes is on, in a plain text and an expandable text value alike.
    EXPECT_TRUE(kvtu::flag_on(registry.read_string("on")));
    EXPECT_TRUE(kvtu::flag_on(registry.read_string("expand")));
}

TEST(SettingsStore, TextsReadUpToTheirFirstNulAsStoredWithoutExpansion) {
    // hex(1) values are plain texts and hex(2) expandable ones, both given as raw bytes; reading
    // stops at the first NUL and ignores what follows it.
    put_hive(
        hive_with_launcher_values("\"sz\"=hex(1):61,00,62,00\n"
                                  "\"path\"=hex(2):25,48,4f,4d,45,25,2f,78,00,74,00\n"
                                  "\"unterminated\"=hex(1):61,62\n"
                                  "\"no data\"=hex(1):\n"));
    Registry registry;
    ASSERT_TRUE(registry.open_key(settings::launcher_key, false));
    EXPECT_EQ(registry.read_string("sz"), "a");
    // The percent-delimited name is kept as written: expandable texts are not expanded on reading.
    EXPECT_EQ(registry.read_string("path"), "%HOME%/x");
    // Data with no terminating NUL reads whole, and a value with no data reads as empty.
    EXPECT_EQ(registry.read_string("unterminated"), "ab");
    EXPECT_EQ(registry.read_string("no data"), "");
}

TEST(SettingsStore, TheStoresFilesArePrivateWhateverTheUmask) {
    // With a umask of 0 nothing is masked off, so the checked modes must come from the store
    // itself and not from the process's usual umask.
    mode_t saved_umask = umask(0);
    Registry registry;
    ASSERT_TRUE(registry.open_key(settings::launcher_key, true));
    registry.write_string(settings::ftp_pass, "secret");
    // The hive and its .lock file must be 0600 and the folder holding them 0700.
    for (const auto& [path, mode] :
         {std::pair{hive_path(), 0600u}, std::pair{hive_path().parent_path(), 0700u},
          std::pair{std::filesystem::path(hive_path().string() + ".lock"), 0600u}}) {
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0) << path;
        EXPECT_EQ(status.st_mode & 0777, mode) << path;
    }
    umask(saved_umask);
}

TEST(SettingsStore, ValuesOfOtherKindsRaiseInvalidDataType) {
    put_hive(hive_with_launcher_values(
        "\"nosplash\"=dword:00000001\n\"windowed\"=hex:79,65,73\n\"twomon\"=hex(7):79,00,00\n"));
    EXPECT_EQ(message_of_read("nosplash"), "Invalid data type for 'nosplash'");
    EXPECT_EQ(message_of_read("windowed"), "Invalid data type for 'windowed'");
    EXPECT_EQ(message_of_read("twomon"), "Invalid data type for 'twomon'");
}

TEST(SettingsStore, AHiveThatCannotBeWrittenRefusesWritesWithTheExactMessage) {
    Registry open_before;
    ASSERT_TRUE(open_before.open_key(settings::launcher_key, true));
    // A regular file where the hive's folder should be: no mode bit to bypass, even as root.
    std::filesystem::rename(hive_path().parent_path(), kvtu::test::sandbox() / "moved");
    kvtu::test::put_file(hive_path().parent_path(), "not a folder");
    EXPECT_EQ(message_of_write(open_before, "korvexe"), "Failed to set data for 'korvexe'");
    // Deleting fails too, and reports it by returning false rather than raising.
    EXPECT_FALSE(open_before.delete_value("korvexe"));

    Registry not_open;
    // A new open fails even with create, because the hive's folder is now a regular file.
    EXPECT_FALSE(not_open.open_key(settings::launcher_key, true));
    // Writing on an accessor whose open failed raises the same message as above, but reading on it
    // only gives empty text.
    EXPECT_EQ(message_of_write(not_open, "style"), "Failed to set data for 'style'");
    EXPECT_EQ(not_open.read_string("style"), "");
}

TEST(SettingsStore, AHiveThatBecomesUnreadableAfterTheOpenFailsReads) {
    Registry registry;
    ASSERT_TRUE(registry.open_key(settings::launcher_key, true));
    registry.write_string(settings::style, "default");
    // After the key was opened and written, the hive is overwritten with text that is no hive; the
    // next read raises the get-data message instead of returning empty.
    put_hive("garbage\n");
    EXPECT_EQ(registry_error_of([&] { registry.read_string(settings::style); }),
              "Failed to get data for 'style'");
}

TEST(SettingsStore, DeletingRemovesTheValueAndAMissingValueIsNoError) {
    Registry registry;
    ASSERT_TRUE(registry.open_key(settings::launcher_key, true));
    registry.write_string(settings::mods, "@a;@b");
    // Deleting an existing value returns true, and the value then reads as empty. Deleting it
    // again, or deleting a name never written, returns false and raises nothing.
    EXPECT_TRUE(registry.delete_value(settings::mods));
    EXPECT_EQ(registry.read_string(settings::mods), "");
    EXPECT_FALSE(registry.delete_value(settings::mods));
    EXPECT_FALSE(registry.delete_value("never written"));
}

TEST(SettingsStore, NestedAccessorsOnOneKeySeeEachOthersWrites) {
    // Three accessors on the launcher key live nested inside one another. Each inner one sees the
    // outer ones' writes, and once the inner ones end, their writes are visible to the outer one,
    // which can still write and read.
    Registry outer;
    ASSERT_TRUE(outer.open_key(settings::launcher_key, true));
    outer.write_string(settings::windowed, "yes");
    {
        Registry handler;
        ASSERT_TRUE(handler.open_key(settings::launcher_key, true));
        EXPECT_EQ(handler.read_string(settings::windowed), "yes");
        handler.write_string(settings::nosplash, "no");
        {
            Registry inner;
            ASSERT_TRUE(inner.open_key(settings::launcher_key, true));
            inner.write_string(settings::twomon, "yes");
        }
    }
    EXPECT_EQ(outer.read_string(settings::nosplash), "no");
    EXPECT_EQ(outer.read_string(settings::twomon), "yes");
    outer.write_string(settings::benchmark, "yes");
    EXPECT_EQ(outer.read_string(settings::windowed), "yes");
    // After close_key the accessor reports no open key, and its reads give empty text rather than
    // an error.
    outer.close_key();
    EXPECT_FALSE(outer.key_open());
    EXPECT_EQ(outer.read_string(settings::windowed), "");
}

}  // namespace
