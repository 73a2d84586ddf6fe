#pragma once
// Work done in a child process, as another process or another user does it, with a bounded
// wait for its answer: a child that hangs (on a lock, say) is killed and the test fails instead
// of waiting without end.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace kvtu::test {

// The text that `work` gave in a child process (shorter than PIPE_BUF, so that it goes in one
// piece); nothing when the child gave no text within 30 s.
inline std::optional<std::string> answer_in_child(const std::function<std::string()>& work) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        const std::string answer = work();
        _exit(write(channel[1], answer.data(), answer.size()) > 0 ? 0 : 1);
    }
    close(channel[1]);
    std::optional<std::string> answer;
    pollfd waiting{channel[0], POLLIN, 0};
    if (child > 0 && poll(&waiting, 1, 30000) == 1) {
        char buffer[PIPE_BUF];
        const ssize_t length = read(channel[0], buffer, sizeof buffer);
        if (length > 0) answer.emplace(buffer, static_cast<std::size_t>(length));
    }
    close(channel[0]);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return answer;
}

}  // namespace kvtu::test
