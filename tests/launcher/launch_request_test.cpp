#include "launcher/launch_request.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "hive_test_files.h"
#include "platform/core/errors.h"
#include "platform/core/registry.h"
#include "platform/core/settings_names.h"
#include "platform/core/shell.h"
#include "standin_record.h"
#include "test_environment.h"

namespace fs = std::filesystem;
namespace settings = kvtu::settings;
using kvtu::Registry;

namespace {

using Arguments = std::vector<std::string>;
using Values = std::initializer_list<std::pair<std::string_view, std::string>>;

// Expected text when all eight switches read "yes" and mods is "mod1;mod2": each switch with a
// leading space in the game's order. dxdll and brisolt appear only inside the mod list, each
// followed by ";", ahead of the stored mods.
const std::string all_switches_example =
    " -nosplash -window -twomon -benchmark -nodmusic -nosound -mod=dxdll;brisolt;mod1;mod2";

// ASSERT_TRUE returns only from this helper on failure, so the calling test still runs its later
// checks against whatever was stored.
void store(Values values) {
    Registry writer;
    ASSERT_TRUE(writer.open_key(settings::launcher_key, true));
    for (const auto& [name, text] : values) writer.write_string(name, text);
}

// Only the eight switches get the text; beta196, korvexe and mods keep whatever was stored before.
void store_all_switches(const std::string& flag_text) {
    for (const auto name :
         {settings::nosplash, settings::windowed, settings::twomon, settings::benchmark,
          settings::nodmusic, settings::nosound, settings::dxdll, settings::brisolt}) {
        store({{name, flag_text}});
    }
}

// As launch and join do: an accessor of their own, the key opened with creation.
LaunchRequest build() {
    // EXPECT rather than ASSERT because the function returns a value; a failed open still goes on
    // to build from this key.
    Registry key;
    EXPECT_TRUE(key.open_key(settings::launcher_key, true));
    return BuildLaunchParameters(key);
}

TEST(BuildLaunchParameters, EmptyStoreGivesOnlyTheModSwitch) {
    const LaunchRequest request = build();
    // With nothing stored, the mod switch is still emitted with an empty list, and file and folder
    // stay empty.
    EXPECT_EQ(request.parameters, " -mod=");
    EXPECT_EQ(request.file, "");
    EXPECT_EQ(request.working_folder, "");
}

TEST(BuildLaunchParameters, AllSwitchesInTheGamesOrderThenTheModList) {
    store_all_switches("yes");
    store({{settings::korvexe, "/games/Korv Uprising/korvanth"}, {settings::mods, "mod1;mod2"}});

    const LaunchRequest request = build();
    EXPECT_EQ(request.parameters, all_switches_example);
    // The folder is the file path up to and including its last "/", so "/games/Korv
    // Uprising/korvanth" gives "/games/Korv Uprising/", space kept.
    EXPECT_EQ(request.working_folder, "/games/Korv Uprising/");
    EXPECT_EQ(request.file, "/games/Korv Uprising/korvanth");
}

TEST(BuildLaunchParameters, EachSwitchAloneAddsOnlyItsOwnText) {
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {settings::nosplash, " -nosplash -mod="},
        {settings::windowed, " -window -mod="},
        {settings::twomon, " -twomon -mod="},
        {settings::benchmark, " -benchmark -mod="},
        {settings::nodmusic, " -nodmusic -mod="},
        {settings::nosound, " -nosound -mod="},
        {settings::dxdll, " -mod=dxdll;"},
        {settings::brisolt, " -mod=brisolt;"},
        {settings::beta196, " -mod="},
    };
    // Each case resets all switches and beta196 to "no" first, so only the named value is on;
    // beta196 changes the file, not the text, so its case expects the bare mod switch.
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(std::string(name));
        store_all_switches("no");
        store({{settings::beta196, "no"}, {name, "yes"}});
        EXPECT_EQ(build().parameters, expected);
    }
}

TEST(BuildLaunchParameters, OnlyLowerCaseYesCountsAsOn) {
    // Capitalised, padded, numeric and empty texts all count as off; beta196 with them leaves the
    // stored file name unchanged.
    for (const std::string text : {"Yes", "YES", "yes ", " yes", "1", ""}) {
        SCOPED_TRACE(text);
        store_all_switches(text);
        store({{settings::beta196, text}, {settings::korvexe, "/games/korvanth"}});
        const LaunchRequest request = build();
        EXPECT_EQ(request.parameters, " -mod=");
        EXPECT_EQ(request.file, "/games/korvanth");
    }
}

TEST(BuildLaunchParameters, BetaStartsTheBetaExecutableBesideTheChosenFile) {
    store({{settings::korvexe, "/games/korv/korvanth"}, {settings::beta196, "yes"}});
    const LaunchRequest request = build();
    // With beta196 on, the stored file name is replaced by KORVANTHBETA.EXE in the same folder.
    EXPECT_EQ(request.file, "/games/korv/KORVANTHBETA.EXE");
    EXPECT_EQ(request.working_folder, "/games/korv/");
    EXPECT_EQ(request.parameters, " -mod=");
}

TEST(BuildLaunchParameters, GameFileWithoutAFolder) {
    struct Case {
        std::string korvexe, beta196, file;
    };
    // ":" is an ordinary character of file names here, not a drive separator.
    for (const auto& [korvexe, beta196, file] : {
             // Without any "/" the folder is empty and the beta name stands alone, even when
             // korvexe itself is empty.
             Case{"", "no", ""},
             Case{"", "yes", "KORVANTHBETA.EXE"},
             Case{"korvanth", "no", "korvanth"},
             Case{"korvanth", "yes", "KORVANTHBETA.EXE"},
             Case{"C:korvanth", "no", "C:korvanth"},
         }) {
        SCOPED_TRACE(korvexe + " / " + beta196);
        store({{settings::korvexe, korvexe}, {settings::beta196, beta196}});
        const LaunchRequest request = build();
        EXPECT_EQ(request.working_folder, "");
        EXPECT_EQ(request.file, file);
    }
}

TEST(BuildLaunchParameters, ModListIsPassedExactlyAsStored) {
    // Spaces, quotes and backslashes in the mod list are copied unescaped after the built-in mods;
    // the second store turns dxdll off so only brisolt precedes.
    store({{settings::dxdll, "yes"}, {settings::mods, " my mod ; other"}});
    EXPECT_EQ(build().parameters, " -mod=dxdll; my mod ; other");
    store({{settings::dxdll, "no"}, {settings::brisolt, "yes"}, {settings::mods, "\"q\"\\x"}});
    EXPECT_EQ(build().parameters, " -mod=brisolt;\"q\"\\x");
}

TEST(BuildLaunchParameters, JoinAppendsTheAddressAsTyped) {
    store_all_switches("yes");
    store({{settings::mods, "mod1;mod2"}});
    const LaunchRequest request = build();
    // The address follows " -connect=" untouched: empty gives a bare switch and surrounding spaces
    // stay.
    EXPECT_EQ(join_parameters(request, ""), all_switches_example + " -connect=");
    EXPECT_EQ(join_parameters(request, "host:2302"), all_switches_example + " -connect=host:2302");
    EXPECT_EQ(join_parameters(request, " 127.0.0.1 "),
              all_switches_example + " -connect= 127.0.0.1 ");
}

TEST(BuildLaunchParameters, ValueOfAnotherKindEndsTheBuild) {
    // nosound is stored as a DWORD; reading it as a string throws RegistryError naming the value
    // instead of treating it as off.
    kvtu::test::put_hive(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Zelvane\\KVTU Vavaver]\n"
        "\"korvexe\"=\"/games/korvanth\"\n"
        "\"nosound\"=dword:00000001\n\n");
    try {
        build();
        FAIL() << "no error";
    } catch (const kvtu::RegistryError& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'nosound'");
    }
}

// A value that cannot be read ends the build at its reading, so the first unreadable value
// named shows which is read first.
TEST(BuildLaunchParameters, ValuesAreReadInTheDesignedOrder) {
    const std::vector<std::string> read_order = {"korvexe", "beta196",   "nosplash", "windowed",
                                                 "twomon",  "benchmark", "nodmusic", "nosound",
                                                 "dxdll",   "brisolt",   "mods"};
    for (std::size_t first = 0; first < read_order.size(); ++first) {
        std::string hive =
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Zelvane\\KVTU Vavaver]\n";
        // Counts down to first, so every name from first onward is a DWORD and earlier names are
        // absent; e.g. first = 2 leaves korvexe and beta196 unset, so the error must name
        // nosplash.
        for (std::size_t i = read_order.size(); i-- > first;) {
            hive += "\"" + read_order[i] + "\"=dword:00000001\n";
        }
        kvtu::test::put_hive(hive + "\n");
        try {
            build();
            ADD_FAILURE() << "no error with " << read_order[first] << " unreadable";
        } catch (const kvtu::RegistryError& error) {
            // error.what() is a C string; comparing it with the built std::string compares the
            // text.
            EXPECT_EQ(error.what(), "Invalid data type for '" + read_order[first] + "'");
        }
    }
}

// The whole road of a launch and a join: the stored switches become the arguments and folder
// that a real started program sees.
class GameStart : public ::testing::Test {
  protected:
    void SetUp() override {
        game_folder_ = kvtu::test::sandbox() / "Korv Games";
        fs::create_directories(game_folder_);
        game_folder_ = fs::canonical(game_folder_);
        kvtu::test::record_standin_to(record_);
    }
    void TearDown() override { unsetenv("KVTU_STANDIN_RECORD"); }

    fs::path place_game(const std::string& name) {
        return kvtu::test::place_standin(game_folder_ / name);
    }

    kvtu::test::StandinRecord start(const std::string& ip_text, bool join) {
        const LaunchRequest request = build();
        // The address is used only for a join; a launch passes the built text as it is.
        kvtu::shell_open(request.file,
                         join ? join_parameters(request, ip_text) : request.parameters,
                         request.working_folder);
        auto seen = kvtu::test::await_standin_record(record_);
        EXPECT_TRUE(seen);
        // Without a record the test has already failed, and an empty record lets the caller's
        // comparisons fail instead of dereferencing nothing.
        return seen.value_or(kvtu::test::StandinRecord{});
    }

    fs::path game_folder_;
    // Initialised at construction, before SetUp runs.
    fs::path record_ = kvtu::test::sandbox() / "record";
};

TEST_F(GameStart, LaunchPassesTheSplitSwitchesInTheGameFolder) {
    const fs::path game = place_game("korvanth");
    store_all_switches("yes");
    store({{settings::korvexe, game.string()}, {settings::mods, "my mod;x"}});

    const auto seen = start("", false);
    // The game sees the text split at spaces, so "my mod;x" becomes "-mod=dxdll;brisolt;my" and
    // "mod;x"; the first argument is the program path.
    EXPECT_EQ(seen.arguments,
              (Arguments{game.string(), "-nosplash", "-window", "-twomon", "-benchmark",
                         "-nodmusic", "-nosound", "-mod=dxdll;brisolt;my", "mod;x"}));
    EXPECT_EQ(seen.working_folder, game_folder_.string());
}

TEST_F(GameStart, FirstLaunchFromAnEmptyStorePassesOnlyTheModSwitch) {
    const fs::path game = place_game("korvanth");
    store({{settings::korvexe, game.string()}});

    const auto seen = start("", false);
    EXPECT_EQ(seen.arguments, (Arguments{game.string(), "-mod="}));
    EXPECT_EQ(seen.working_folder, game_folder_.string());
}

TEST_F(GameStart, JoinStartsTheBetaExecutableWithTheAddress) {
    const fs::path game = place_game("korvanth");
    const fs::path beta = place_game("KORVANTHBETA.EXE");
    store({{settings::korvexe, game.string()}, {settings::beta196, "yes"}});

    const auto seen = start("127.0.0.1:2302", true);
    // The beta executable is started as the first argument, beside the chosen game.
    EXPECT_EQ(seen.arguments, (Arguments{beta.string(), "-mod=", "-connect=127.0.0.1:2302"}));
    EXPECT_EQ(seen.working_folder, game_folder_.string());
}

}  // namespace
