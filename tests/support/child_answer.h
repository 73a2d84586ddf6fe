#pragma once
// Work done in a child process, as another process or another user does it, with a bounded
// wait for its answer: a child that hangs (on a lock, say) is killed and the test fails instead
// of waiting without end.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kvtu::test {

// The text that `work` gave in a child process; nothing when the child did not give it within
// `limit`.
inline std::optional<std::string> answer_in_child(
    const std::function<std::string()>& work,
    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::string answer = work();
        std::size_t written = 0;
        while (written < answer.size()) {
            const ssize_t length =
                write(channel[1], answer.data() + written, answer.size() - written);
            if (length <= 0) _exit(1);
            written += static_cast<std::size_t>(length);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string answer;
    bool whole = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (child > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd waiting{channel[0], POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[1024];
        const ssize_t length = read(channel[0], buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) {
            whole = length == 0;  // the child closed its end: it has ended
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(length));
    }
    close(channel[0]);
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (!whole) return std::nullopt;
    return answer;
}

}  // namespace kvtu::test
