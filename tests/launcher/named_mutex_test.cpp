/*
 * Checks the NamedMutex single-instance guard across real processes. While one holder keeps a
 * name, a child taking the same name gets already_exists, a different name still gets created, and
 * once the holder is gone the name can be created again. The lock file lies in XDG_RUNTIME_DIR or,
 * without it, in /tmp under a name carrying the user id. A folder that cannot be used, or a locked
 * file owned by another user, gives failed rather than a wait.
 */
#include "platform/core/named_mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "child_answer.h"
#include "test_environment.h"

namespace kvtu {
namespace {

// The outcome of taking the mutex in a child process, so that the lock really is another
// process's; a child that waits for the lock gives none.
std::optional<NamedMutex::Outcome> outcome_in_child(const std::string& name) {
    // The child can only hand back a string, so the outcome goes across as the enum's integer in
    // text, and std::stoi turns it back.
    const auto answer = test::answer_in_child([&] {
        NamedMutex mutex(name);
        return std::to_string(static_cast<int>(mutex.outcome()));
    });
    // No answer means the child never finished, which is how a child stuck waiting on the lock
    // shows up.
    if (!answer) return std::nullopt;
    return static_cast<NamedMutex::Outcome>(std::stoi(*answer));
}

TEST(NamedMutexTest, SecondHolderSeesAlreadyExistsUntilTheFirstGoes) {
    {
        NamedMutex first("Programmname");
        ASSERT_EQ(first.outcome(), NamedMutex::Outcome::created);
        EXPECT_EQ(outcome_in_child("Programmname"), NamedMutex::Outcome::already_exists);
        EXPECT_EQ(outcome_in_child("Anderer"), NamedMutex::Outcome::created);
    }
    // first was destroyed at the end of the block above, so its lock is released and a new process
    // creates the mutex again.
    EXPECT_EQ(outcome_in_child("Programmname"), NamedMutex::Outcome::created);
}

TEST(NamedMutexTest, LockFileLiesInTheRuntimeFolderOrTmp) {
    EXPECT_EQ(NamedMutex::lock_file_path("Programmname"),
              (test::runtime_dir() / "Programmname.lock").string());
    NamedMutex mutex("Programmname");
    EXPECT_TRUE(std::filesystem::exists(test::runtime_dir() / "Programmname.lock"));

    // With the runtime folder unset, the path falls back to /tmp and carries the real user id from
    // getuid().
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(NamedMutex::lock_file_path("Programmname"),
              "/tmp/Programmname-" + std::to_string(getuid()) + ".lock");
}

TEST(NamedMutexTest, AnUnusableLockFileMeansNoGuard) {
    // Points the runtime folder at a path that does not exist, so the lock file cannot be opened
    // at all.
    setenv("XDG_RUNTIME_DIR", (test::sandbox() / "missing" / "folder").c_str(), 1);
    NamedMutex mutex("Programmname");
    EXPECT_EQ(mutex.outcome(), NamedMutex::Outcome::failed);
}

TEST(NamedMutexTest, ALockFileOfAnotherUserIsNoMutexEvenWhenLocked) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const std::string path = NamedMutex::lock_file_path("Programmname");
    const int planted = open(path.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(planted, 0);
    // Gives the file to another user and group id, then locks it exclusively without blocking. The
    // child therefore meets a lock it neither owns nor can take.
    ASSERT_EQ(fchown(planted, 65534, 65534), 0);
    ASSERT_EQ(flock(planted, LOCK_EX | LOCK_NB), 0);
    // The program then runs without a guard rather than never starting.
    EXPECT_EQ(outcome_in_child("Programmname"), NamedMutex::Outcome::failed);
    // Closing the descriptor releases the flock lock.
    close(planted);
}

}  // namespace
}  // namespace kvtu
