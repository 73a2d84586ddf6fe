#include "fake_game_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

/* Each wait for a request is bounded by request_wait_ms, so a test whose client never sends ends
   the thread after 10 s instead of hanging. */
enum { request_wait_ms = 10000, game_port = 2303 };

/* Requests must equal these 8 bytes exactly, with no terminating NUL, to count as status requests. */
static const char status_request[] = "\\status\\";

/* Attempts the lock every 50 ms until the wait runs out. With wait_ms 40000 it tries at waited 0,
   50, … 40000, which is 801 attempts, before it returns false. Only that timeout gives false;
   every open or flock error other than contention gives true. */
bool fake_server_lock_port(int wait_ms) {
    static const char lock_path[] = "/tmp/kvtu-test-udp-2303.lock";
    /* Opened without O_CREAT first: with fs.protected_regular, creating-or-opening a file that
       another user made in /tmp is refused even when it exists. */
    int lock = open(lock_path, O_RDONLY | O_CLOEXEC);
    if (lock < 0 && errno == ENOENT) {
        lock = open(lock_path, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        /* Any user's run may take it next. */
        if (lock >= 0) fchmod(lock, 0666);
    }
    if (lock < 0) {
        /* Without the lock only this run's own ordering is left; that is no reason to fail. */
        perror("fake server: open /tmp/kvtu-test-udp-2303.lock, going on without it");
        return true;
    }
    enum { step_ms = 50 };
    for (int waited = 0; flock(lock, LOCK_EX | LOCK_NB) != 0; waited += step_ms) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            perror("fake server: lock of port 2303, going on without it");
            close(lock);
            return true;
        }
        if (waited >= wait_ms) {
            fprintf(stderr, "fake server: another test run held port 2303 for %d ms\n", wait_ms);
            close(lock);
            return false;
        }
        /* Used purely as a 50 ms sleep; it watches no descriptors. */
        poll(NULL, 0, step_ms);
    }
    /* Held, on purpose, until the process ends. */
    return true;
}

/* Binds to loopback only. On failure it returns -1 with errno still holding bind's error, for
   fake_server_port_free and for fake_server_start's perror. */
static int bound_game_port(void) {
    int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        return -1;
    }
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = htons(game_port)};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(handle, (struct sockaddr*)&address, sizeof address) != 0) {
        /* close may overwrite errno, so bind's error is saved and restored around it. */
        int error = errno;
        close(handle);
        errno = error;
        return -1;
    }
    return handle;
}

/* Only EADDRINUSE counts as taken. Any other failure, such as socket creation failing, reports
   free and leaves fake_server_start to report it. */
bool fake_server_port_free(void) {
    int handle = bound_game_port();
    if (handle < 0) {
        return errno != EADDRINUSE;
    }
    close(handle);
    return true;
}

void fake_server_add_reply(fake_game_server* server, const char* bytes, size_t length) {
    /* An oversized script or reply is dropped with a message rather than truncated. */
    if (server->reply_count >= fake_server_max_replies || length > fake_server_max_reply) {
        fprintf(stderr, "fake server: script too long\n");
        return;
    }
    memcpy(server->replies[server->reply_count], bytes, length);
    server->reply_lengths[server->reply_count] = length;
    ++server->reply_count;
}

/* Ends after reply_count requests, after a silent request_wait_ms, or on a receive error. Its
   writes to requests_seen, requests_were_status and client_ports are read by the test only after
   the join in fake_server_stop. */
static void* serve(void* argument) {
    fake_game_server* server = argument;
    for (int i = 0; i < server->reply_count; ++i) {
        struct pollfd ready = {.fd = server->socket, .events = POLLIN};
        if (poll(&ready, 1, request_wait_ms) != 1) {
            break;
        }
        /* A datagram over 64 bytes is cut to 64, which cannot match the 8-byte status request. */
        char request[64];
        struct sockaddr_in client;
        socklen_t client_length = sizeof client;
        ssize_t received = recvfrom(server->socket, request, sizeof request, 0,
                                    (struct sockaddr*)&client, &client_length);
        if (received < 0) {
            break;
        }
        if ((size_t)received != strlen(status_request) ||
            memcmp(request, status_request, (size_t)received) != 0) {
            server->requests_were_status = false;
        }
        /* requests_seen never exceeds i, which stays below reply_count and so within
           fake_server_max_replies. */
        server->client_ports[server->requests_seen] = ntohs(client.sin_port);
        ++server->requests_seen;
        /* Replies go back to the client's source address, which is how each test learns the
           client's ephemeral port. */
        sendto(server->socket, server->replies[i], server->reply_lengths[i], 0,
               (struct sockaddr*)&client, client_length);
    }
    return NULL;
}

bool fake_server_start(fake_game_server* server) {
    /* Resets the counters but keeps the script, so replies must be added before the call. */
    server->requests_seen = 0;
    server->requests_were_status = true;
    server->socket = bound_game_port();
    if (server->socket < 0) {
        perror("fake server: bind 127.0.0.1:2303");
        return false;
    }
    if (pthread_create(&server->thread, NULL, serve, server) != 0) {
        close(server->socket);
        return false;
    }
    return true;
}

void fake_server_stop(fake_game_server* server) {
    /* Joining first guarantees the thread no longer uses the socket or the fields. Call this only
       after fake_server_start succeeded. */
    pthread_join(server->thread, NULL);
    close(server->socket);
}
