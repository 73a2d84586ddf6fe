/*
 * Runs scripts/install.sh through the shell against a build folder and checks what it leaves
 * behind: executables and folders in the install folder, values under the launcher key in the
 * settings store read through kvtu::Registry, and desktop menu entries and an icon under a data
 * folder. run_install builds the command, pointing XDG_DATA_HOME into the sandbox before any
 * shell_prefix so a prefix can unset or replace it. The tests cover a reinstall elsewhere, a
 * reinstall that must keep the user's server list, a relative folder with CDPATH set, a missing
 * build, an unparsable store and, as root, a plain user installing from a build it cannot write.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "hive_test_files.h"
#include "platform/core/registry.h"
#include "platform/core/settings_names.h"

namespace {

namespace fs = std::filesystem;
namespace settings = kvtu::settings;

fs::path data_home() {
    return kvtu::test::sandbox() / "data";
}

// The install script run against a build (this one unless named), into `folder`, with the
// sandbox's store and data folder; `shell_prefix` goes in front of the command (a cd,
// variables).
int run_install(const std::string& folder, const std::string& build = kvtu::test::binary_dir(),
                const std::string& shell_prefix = "") {
    // The export comes before shell_prefix, so a prefix that unsets or changes XDG_DATA_HOME wins;
    // output is discarded, so only the exit status is checked.
    std::string command = "export XDG_DATA_HOME='" + data_home().string() + "'; " + shell_prefix +
                          "'" + (kvtu::test::source_dir() / "scripts" / "install.sh").string() +
                          "' '" + folder + "' '" + build + "' >/dev/null 2>&1";
    // std::system returns the shell's wait status, which is 0 only for a clean exit with code 0,
    // so tests compare it with 0 only.
    return std::system(command.c_str());
}

// A key that cannot be opened fails the current test through the EXPECT, and the read still runs.
std::string stored(std::string_view name) {
    kvtu::Registry registry;
    EXPECT_TRUE(registry.open_key(settings::launcher_key, false));
    return registry.read_string(name);
}

// The value of a key in a desktop entry file; "missing" when it has none.
std::string entry_value(const fs::path& entry, const std::string& key) {
    // The first line beginning with the key and "=" wins; requiring the "=" stops "Name" from
    // matching a longer key, and "Type=Application" gives "Application".
    std::istringstream lines(kvtu::test::file_bytes(entry));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    return "missing";
}

// Both menu entries in the data folder start their program in the install folder, with the
// suite's icon beside them.
void expect_menu_entries(const fs::path& data, const fs::path& install_folder) {
    // Canonical resolves a relative path or a trailing slash, so the Exec lines are compared with
    // an absolute path; it throws when the folder does not exist.
    const fs::path folder = fs::canonical(install_folder);
    const std::pair<const char*, std::string> entries[] = {
        {"kvtu-vavaver.desktop", "kvt_vavaver"},
        {"kvtu-dadererizarud.desktop", "kvtu_dadererizarud"},
    };
    for (const auto& [file, program] : entries) {
        const fs::path entry = data / "applications" / file;
        SCOPED_TRACE(entry.string());
        EXPECT_EQ(entry_value(entry, "Type"), "Application");
        EXPECT_EQ(entry_value(entry, "Exec"), "\"" + (folder / program).string() + "\"");
        EXPECT_EQ(entry_value(entry, "Icon"), "kvtu");
        EXPECT_EQ(entry_value(entry, "Categories"), "Game;");
    }
    EXPECT_EQ(entry_value(data / "applications" / "kvtu-vavaver.desktop", "Name"), "KVT:U Vavaver");
    EXPECT_EQ(entry_value(data / "applications" / "kvtu-dadererizarud.desktop", "Name"),
              "KVT:U Server Browser");
    // The installed icon must be a byte-for-byte copy of the source asset.
    EXPECT_EQ(kvtu::test::file_bytes(data / "icons" / "hicolor" / "128x128" / "apps" / "kvtu.png"),
              kvtu::test::file_bytes(kvtu::test::source_dir() / "assets" / "icons" / "kvtu.png"));
}

// True only for a regular file with the owner's execute bit (0100); a missing path or a folder
// gives false.
bool executable(const fs::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 0100);
}

TEST(InstallStep, InstallsTheLayoutAndRecordsTheFolder) {
    const fs::path folder = kvtu::test::install_dir();
    // The trailing slash checks that the stored folder comes out in its canonical form.
    ASSERT_EQ(run_install(folder.string() + "/"), 0);

    EXPECT_TRUE(executable(folder / "kvt_vavaver"));
    EXPECT_TRUE(executable(folder / "kvtu_dadererizarud"));
    EXPECT_TRUE(fs::is_directory(folder / "styles"));
    EXPECT_FALSE(fs::exists(folder / "styles" / ".keep"));
    EXPECT_TRUE(fs::is_regular_file(folder / "dta" / "serverlist.dat"));
    EXPECT_TRUE(fs::is_directory(folder / "tmp"));
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));

    EXPECT_EQ(stored(settings::installdir), fs::canonical(folder).string());
    EXPECT_EQ(stored(settings::style), "default");
    expect_menu_entries(data_home(), folder);

    // A later install elsewhere moves installdir and the menu entries but keeps the skin the
    // user chose.
    {
        // The block ends this Registry's life before the next install runs.
        kvtu::Registry registry;
        ASSERT_TRUE(registry.open_key(settings::launcher_key, false));
        registry.write_string(settings::style, "chosen");
    }
    // A folder name with a space checks that the script's quoting holds.
    const fs::path second = kvtu::test::sandbox() / "second place";
    ASSERT_EQ(run_install(second.string()), 0);
    EXPECT_TRUE(executable(second / "kvt_vavaver"));
    EXPECT_EQ(stored(settings::installdir), fs::canonical(second).string());
    EXPECT_EQ(stored(settings::style), "chosen");
    expect_menu_entries(data_home(), second);

    // Without XDG_DATA_HOME the entries go to the home folder's data folder.
    const fs::path home = kvtu::test::sandbox() / "home";
    // With XDG_DATA_HOME unset, the entries must land under HOME's .local/share.
    ASSERT_EQ(run_install(folder.string(), kvtu::test::binary_dir(),
                          "unset XDG_DATA_HOME; export HOME='" + home.string() + "'; "),
              0);
    expect_menu_entries(home / ".local" / "share", folder);
}

TEST(InstallStep, InstallingAgainKeepsTheUsersServerList) {
    const fs::path folder = kvtu::test::install_dir();
    ASSERT_EQ(run_install(folder.string()), 0);
    // The reinstall must leave the user's list as it is, not replace it with a new one.
    kvtu::test::put_file(folder / "dta" / "serverlist.dat", "127.0.0.7:2302\n");
    ASSERT_EQ(run_install(folder.string()), 0);
    EXPECT_EQ(kvtu::test::file_bytes(folder / "dta" / "serverlist.dat"), "127.0.0.7:2302\n");
}

TEST(InstallStep, ARelativeFolderIsRecordedAsItselfWhateverCdpathSays) {
    const fs::path sandbox = kvtu::test::sandbox();
    fs::create_directories(sandbox / "decoy" / "relative");
    // If the folder were resolved with a cd that honours CDPATH, "relative" would find
    // decoy/relative; the stored path must be the one under the sandbox.
    ASSERT_EQ(run_install("relative", kvtu::test::binary_dir(),
                          "cd '" + sandbox.string() + "' && CDPATH='" +
                              (sandbox / "decoy").string() + "' "),
              0);
    EXPECT_TRUE(executable(sandbox / "relative" / "kvt_vavaver"));
    EXPECT_EQ(stored(settings::installdir), fs::canonical(sandbox / "relative").string());
}

TEST(InstallStep, WithoutABuildNothingIsInstalledOrRecorded) {
    const fs::path folder = kvtu::test::install_dir();
    // A build folder that does not exist must fail the script before it copies anything or creates
    // the settings store.
    EXPECT_NE(run_install(folder.string(), (kvtu::test::sandbox() / "no build").string()), 0);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(kvtu::test::hive_path()));
}

TEST(InstallStep, APlainUserInstallsFromABuildThatOnlyRootMayWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    const passwd* plain = getpwnam("nobody");
    if (plain == nullptr) GTEST_SKIP() << "no user 'nobody' here to act as";
    // setpriv runs the command as nobody with its group and no supplementary groups.
    const std::string as_plain = "setpriv --reuid=" + std::to_string(plain->pw_uid) +
                                 " --regid=" + std::to_string(plain->pw_gid) + " --clear-groups ";
    const std::string script = (kvtu::test::source_dir() / "scripts" / "install.sh").string();
    const std::string build = kvtu::test::binary_dir();
    // This runs as nobody: the test is skipped unless that user can run the script and read the
    // build but not write it.
    if (std::system((as_plain + "test -x '" + script + "' -a -r '" + build +
                     "/cmake_install.cmake' -a ! -w '" + build + "'")
                        .c_str()) != 0) {
        GTEST_SKIP() << "user 'nobody' cannot read this build, or may write into it";
    }

    // The plain user's home, inside the sandbox, which the user may pass through.
    const fs::path home = kvtu::test::sandbox() / "plain user";
    fs::create_directories(home);
    ASSERT_EQ(chown(home.c_str(), plain->pw_uid, plain->pw_gid), 0);
    // Execute permission for others lets nobody pass through the sandbox to its home.
    fs::permissions(kvtu::test::sandbox(), fs::perms::others_exec, fs::perm_options::add);
    const fs::path folder = home / "install";
    // XDG_CONFIG_HOME puts the store under the home, and the log is kept so a failure can show it.
    const int status = std::system(
        (as_plain + "env HOME='" + home.string() + "' XDG_CONFIG_HOME='" + home.string() +
         "/config' XDG_DATA_HOME='" + home.string() + "/data' '" + script + "' '" +
         folder.string() + "' '" + build + "' >'" + (home / "install.log").string() + "' 2>&1")
            .c_str());
    ASSERT_EQ(status, 0) << kvtu::test::file_bytes(home / "install.log");

    // Every file, and then the install folder and the menu entries recorded for that user.
    EXPECT_TRUE(executable(folder / "kvt_vavaver"));
    EXPECT_TRUE(executable(folder / "kvtu_dadererizarud"));
    EXPECT_TRUE(fs::is_regular_file(folder / "dta" / "serverlist.dat"));
    // The store is read as text here, since the Registry in this process would open root's store,
    // not nobody's.
    EXPECT_NE(kvtu::test::file_bytes(home / "config" / "kvtu" / "HKEY_CURRENT_USER.reg")
                  .find("\"installdir\"=\"" + folder.string() + "\""),
              std::string::npos);
    expect_menu_entries(home / "data", folder);
}

TEST(InstallStep, AStoreThatCannotBeParsedFailsTheInstallAndIsKept) {
    // The unparsable store must make the install fail and stay byte for byte as it was.
    kvtu::test::put_hive("not a hive\n");
    EXPECT_NE(run_install(kvtu::test::install_dir().string()), 0);
    EXPECT_EQ(kvtu::test::file_bytes(kvtu::test::hive_path()), "not a hive\n");
}

}  // namespace
