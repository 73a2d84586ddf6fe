/*
 * Checks split_command_line and shell_open. split_command_line cuts a command line into arguments
 * by blanks, with rules for quotes and backslashes. shell_open starts an executable directly with
 * those arguments in a working folder, and passes anything else to an xdg-open found on PATH. The
 * started program writes its arguments, working folder, standard input and inherited descriptors
 * to the path set by record_standin_to, and await_standin_record waits for that record. ShellOpen
 * puts PATH and the variables set for started programs back after each test.
 */
#include "platform/core/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "standin_record.h"
#include "test_environment.h"

namespace fs = std::filesystem;
using kvtu::test::await_standin_record;
using kvtu::test::place_standin;
using kvtu::test::record_standin_to;
using kvtu::test::sandbox;

namespace {

using Arguments = std::vector<std::string>;

// The program that the ShellOpen tests start when they run an executable and whose record they
// await.
const fs::path standin = kvtu::test::standin_program();

fs::path make_folder(const fs::path& path) {
    // Creates the folder with its parents and returns its canonical path. That path compares equal
    // to the working folder a started program reports, even when the sandbox lies behind a
    // symbolic link.
    fs::create_directories(path);
    return fs::canonical(path);
}

void put_first_on_path(const fs::path& folder) {
    // Prepends the folder to PATH, so an xdg-open placed there is found before any other.
    const char* path = getenv("PATH");
    setenv("PATH", (folder.string() + ":" + (path ? path : "")).c_str(), 1);
}

// Restores the test process's folder, so the sandbox can be removed afterwards.
class InFolder {
  public:
    // Changes the test process's working folder for the object's lifetime, after saving the
    // previous one.
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(previous_); }

  private:
    // The folder to return to on destruction.
    fs::path previous_;
};

// The environment that a test changes for its started programs is put back afterwards.
class ShellOpen : public ::testing::Test {
  protected:
    // Saves PATH, with an unset one taken as empty, so that TearDown can restore it after tests
    // that replace or extend it.
    void SetUp() override {
        const char* path = getenv("PATH");
        saved_path_ = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        // Removes the variables that tests set for started programs, so none of them carries into
        // the next test.
        unsetenv("KVTU_STANDIN_WAIT_FOR");
        unsetenv("KVTU_STANDIN_RECORD");
    }

  private:
    std::string saved_path_;
};

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup) {
    using kvtu::split_command_line;
    // Empty or all-blank input gives no arguments, while -mod= with nothing after the equals sign
    // is still one argument.
    EXPECT_EQ(split_command_line(""), Arguments{});
    EXPECT_EQ(split_command_line(" \t "), Arguments{});
    EXPECT_EQ(split_command_line(" -mod="), Arguments{"-mod="});
    EXPECT_EQ(split_command_line("a  b\tc "), (Arguments{"a", "b", "c"}));
    EXPECT_EQ(split_command_line(R"("my mod;x" -window)"), (Arguments{"my mod;x", "-window"}));
    // Quoted and unquoted parts with no blank between them join into one argument, and an empty
    // pair of quotes still makes an empty argument.
    EXPECT_EQ(split_command_line(R"(a"b c"d)"), Arguments{"ab cd"});
    EXPECT_EQ(split_command_line(R"(x "" y)"), (Arguments{"x", "", "y"}));
    // An unclosed quote runs to the end of the line.
    EXPECT_EQ(split_command_line(R"("open ended)"), Arguments{"open ended"});
    // The doubled quote ends the quoted part, so the last quote opens a new one.
    EXPECT_EQ(split_command_line(R"("a""b d)"), (Arguments{"a\"b", "d"}));
    // Here the quote after b opens a new quoted part that takes in the blank and c, so only one
    // argument results.
    EXPECT_EQ(split_command_line(R"("a""b" c)"), Arguments{"a\"b c"});
    // The first quote opens a part; the doubled pair then gives a literal quote and ends that
    // part.
    EXPECT_EQ(split_command_line(R"(""")"), Arguments{"\""});
}

TEST(SplitCommandLine, BackslashesCountOnlyBeforeAQuote) {
    using kvtu::split_command_line;
    // Backslashes that no quote follows are kept as they are, single or doubled.
    EXPECT_EQ(split_command_line(R"(C:\games\korv\ a\\b)"),
              (Arguments{R"(C:\games\korv\)", R"(a\\b)"}));
    EXPECT_EQ(split_command_line(R"(a\"b)"), Arguments{R"(a"b)"});
    // Two backslashes before a quote become one, and the quote then opens a quoted part; with
    // three, the pair becomes one backslash and the third makes the quote literal.
    EXPECT_EQ(split_command_line(R"(a\\"b c")"), Arguments{R"(a\b c)"});
    EXPECT_EQ(split_command_line(R"(a\\\"b)"), Arguments{R"(a\"b)"});
    // The same holds inside quotes: the doubled backslash before the closing quote gives one, and
    // the quote still closes the part.
    EXPECT_EQ(split_command_line(R"("dir\\" next)"), (Arguments{R"(dir\)", "next"}));
}

TEST_F(ShellOpen, StartsAnExecutableDetachedWithSplitArgumentsInTheWorkingFolder) {
    // The folder's name holds a blank, so the working folder must reach the program as one path.
    const fs::path work = make_folder(sandbox() / "game folder");
    const fs::path record = sandbox() / "record";
    const fs::path marker = sandbox() / "marker";
    record_standin_to(record);
    // The started program is made to wait for the marker file before writing its record, so the
    // test can see that shell_open returned without waiting for it.
    setenv("KVTU_STANDIN_WAIT_FOR", marker.c_str(), 1);
    // A descriptor we keep open without close-on-exec, like the single-instance lock file.
    const int lock = open((sandbox() / "lock").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lock, 0);

    // The text has a leading blank, a quoted argument with a blank and a semicolon, an escaped
    // quote, and backslashes that stay because no quote follows them.
    kvtu::shell_open(standin, R"( -nosplash "-mod=my mod;x" a\"b c\\d)", work);

    // Returned while the program still waits for the marker, and it is not our child.
    EXPECT_FALSE(fs::exists(record));
    // No record yet means the program is still waiting. waitpid failing with ECHILD means this
    // process has no child at all, so the program was not left as one.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // Writing the marker lets the program go on and write its record.
    std::ofstream(marker).put('x');

    const auto seen = await_standin_record(record);
    ASSERT_TRUE(seen);
    // The first argument is the program's own path, followed by the split arguments.
    EXPECT_EQ(seen->arguments,
              (Arguments{standin.string(), "-nosplash", "-mod=my mod;x", "a\"b", R"(c\\d)"}));
    EXPECT_EQ(seen->working_folder, work.string());
    // Standard input comes from /dev/null, and the lock descriptor, opened without close-on-exec,
    // must not reach the program.
    EXPECT_EQ(seen->stdin_target, "/dev/null");
    EXPECT_EQ(seen->inherited_descriptors, "");
    close(lock);
}

TEST_F(ShellOpen, EmptyWorkingFolderMeansTheCallersFolder) {
    const fs::path here = make_folder(sandbox() / "here");
    const fs::path record = sandbox() / "record";
    record_standin_to(record);
    InFolder in_here(here);

    // An empty working folder starts the program in the caller's current folder, which InFolder
    // has set.
    kvtu::shell_open(standin, "", "");

    const auto seen = await_standin_record(record);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->working_folder, here.string());
    EXPECT_EQ(seen->arguments, Arguments{standin.string()});
}

TEST_F(ShellOpen, RelativeFileIsFoundFromTheCallersFolder) {
    const fs::path bin = make_folder(sandbox() / "bin");
    // The relative name is resolved from the caller's folder, not from the working folder, and the
    // program's first argument is the absolute path.
    place_standin(bin / "game");
    const fs::path work = make_folder(sandbox() / "work");
    const fs::path record = sandbox() / "record";
    record_standin_to(record);
    InFolder in_bin(bin);

    kvtu::shell_open("game", "-x", work);

    const auto seen = await_standin_record(record);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->arguments, (Arguments{(bin / "game").string(), "-x"}));
    EXPECT_EQ(seen->working_folder, work.string());
}

TEST_F(ShellOpen, MissingWorkingFolderStartsNothing) {
    const fs::path refused = sandbox() / "refused";
    record_standin_to(refused);
    // A working folder that does not exist makes shell_open start nothing and return.
    kvtu::shell_open(standin, "", sandbox() / "no such folder");

    // A later start that is awaited; the refused one was never forked.
    const fs::path started = sandbox() / "started";
    record_standin_to(started);
    kvtu::shell_open(standin, "", sandbox());
    ASSERT_TRUE(await_standin_record(started));
    // This is checked only after the later start has written its record, so a missing refused
    // record is not just a matter of timing.
    EXPECT_FALSE(fs::exists(refused));
}

TEST_F(ShellOpen, EverythingElseGoesToXdgOpenAsItsOnlyArgument) {
    const fs::path bin = make_folder(sandbox() / "bin");
    // The program placed first on PATH as xdg-open, so its record shows what the opener receives.
    const fs::path opener = place_standin(bin / "xdg-open");
    put_first_on_path(bin);
    const fs::path document = sandbox() / "read me.txt";
    std::ofstream(document) << "text";
    const fs::path folder = make_folder(sandbox() / "a folder");

    // Addresses, a document and a folder all go to the opener unchanged as its single argument,
    // whether they hold blanks, a query or a mailto scheme.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://example.invalid/page?a=b c", "https://example.invalid/page?a=b c"},
        {"mailto:someone@example.invalid", "mailto:someone@example.invalid"},
        {document.string(), document.string()},
        {folder.string(), folder.string()},
    };
    int number = 0;
    for (const auto& [file, expected] : cases) {
        SCOPED_TRACE(file);
        const fs::path record = sandbox() / ("record" + std::to_string(++number));
        record_standin_to(record);
        // An argument text is given, but it must not reach the opener.
        kvtu::shell_open(file, "-ignored", "");
        const auto seen = await_standin_record(record);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->arguments, (Arguments{opener.string(), expected}));
    }
}

TEST_F(ShellOpen, RelativeDocumentIsPassedAbsolute) {
    const fs::path bin = make_folder(sandbox() / "bin");
    const fs::path opener = place_standin(bin / "xdg-open");
    put_first_on_path(bin);
    const fs::path here = make_folder(sandbox() / "here");
    std::ofstream(here / "notes.txt") << "text";
    const fs::path record = sandbox() / "record";
    record_standin_to(record);
    InFolder in_here(here);

    // The relative document name is made absolute against the caller's folder, here, not against
    // the working folder.
    kvtu::shell_open("notes.txt", "", make_folder(sandbox() / "elsewhere"));

    const auto seen = await_standin_record(record);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->arguments, (Arguments{opener.string(), (here / "notes.txt").string()}));
}

TEST_F(ShellOpen, NoOpenerAndNoFileStartNothing) {
    const fs::path bin = make_folder(sandbox() / "bin");
    const fs::path opener = place_standin(bin / "xdg-open");
    const fs::path refused = sandbox() / "refused";
    record_standin_to(refused);
    // PATH now holds only an empty folder, so no opener can be found; shell_open must neither
    // throw nor start anything.
    setenv("PATH", make_folder(sandbox() / "empty").c_str(), 1);
    EXPECT_NO_THROW(kvtu::shell_open("https://example.invalid/", "", ""));
    // An empty file name goes not even to an opener that is there.
    put_first_on_path(bin);
    // An empty file name starts nothing even though an opener is now on PATH, and its argument
    // text is dropped as well.
    EXPECT_NO_THROW(kvtu::shell_open("", " -mod=", ""));
    // Neither refused call left a record.
    EXPECT_FALSE(kvtu::test::standin_record_appears(refused));

    // The opener is looked for at every open: now that it is on the path, the address gets there.
    const fs::path started = sandbox() / "started";
    record_standin_to(started);
    kvtu::shell_open("https://example.invalid/", "", "");
    const auto seen = await_standin_record(started);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->arguments, (Arguments{opener.string(), "https://example.invalid/"}));
}

}  // namespace
