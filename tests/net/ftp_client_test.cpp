/*
 * Tests the FTP client against two local servers: FtpServer, which serves a sandbox folder and
 * logs every command, and ScriptedFtpServer, which misbehaves according to a named scenario. Each
 * test builds a client, aims it at the server's port with fixed credentials and connects. It then
 * checks results through the error text that error_of captures and through the server's command
 * log. SetUp lays out the served and local folders. Transfer tests run once in active and once in
 * passive mode. Limit tests keep every limit long except the one under test.
 */
#include "platform/net/ftp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ftp_scripted_server.h"
#include "ftp_server.h"
#include "platform/core/errors.h"
#include "test_environment.h"

namespace {

namespace fs = std::filesystem;
using kvtu::net::FtpClient;
using kvtu::net::FtpLimits;
using kvtu::net::FtpListItem;
using kvtu::net::FtpProxyType;
using kvtu::test::FtpServer;
using kvtu::test::ScriptedFtpServer;
using namespace std::chrono_literals;

const std::string user = "kvtu";
const std::string password = "secret";

// Opens in binary mode so that bytes like "\r\n" reach the disk unchanged; an existing file is
// truncated.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// Reads to the end in binary mode, so NUL and CR bytes are kept and contents compare byte for
// byte.
std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Builds the exact message the client raises for a failed socket call: the prefix, the errno
// number, a line break, then the system's text for that number.
std::string socket_error_text(int error_number) {
    return "Socket Error # " + std::to_string(error_number) + "\n" + std::strerror(error_number);
}

// Turns a thrown kvtu::Error into its text and a normal return into "no error", so an unexpected
// success fails a string comparison instead of ending the test. Any other exception type still
// propagates.
template <typename Operation>
std::string error_of(Operation operation) {
    try {
        operation();
    } catch (const kvtu::Error& error) {
        return error.what();
    }
    return "no error";
}

// A TCP port on 127.0.0.1 that is bound but does not listen: a connection there is refused.
class RefusingPort {
  public:
    // The zeroed address has port 0, so bind lets the system choose a free port, and getsockname
    // reads it back. The socket stays bound for the object's lifetime, so nothing else takes the
    // port; with no listen, connections to it are refused.
    RefusingPort() : handle_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(handle_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(handle_); }
    int port() const { return port_; }

  protected:
    // Protected so that SilentPort can call listen on the same bound socket.
    int handle_;
    int port_ = 0;
};

// A port that takes connections (the system completes them) and never says a word.
class SilentPort : public RefusingPort {
  public:
    // With a backlog of 4, the system completes incoming handshakes without any accept, so a
    // client gets a connection but never a greeting.
    SilentPort() { listen(handle_, 4); }
};

class FtpClientTest : public testing::Test {
  protected:
    // server.cfg holds 17 bytes (16 characters plus the newline) and readme.txt holds 1234. The
    // listing test checks both sizes; maps/island.pbo gives CWD something to find.
    void SetUp() override {
        served_ = kvtu::test::sandbox() / "served";
        local_ = kvtu::test::sandbox() / "local";
        fs::create_directories(served_ / "maps");
        fs::create_directories(local_);
        write_file(served_ / "server.cfg", "hostname=\"Test\";\n");
        write_file(served_ / "readme.txt", std::string(1234, 'r'));
        write_file(served_ / "maps" / "island.pbo", "map");
    }

    // more_accounts adds log-ins beside user/password; the proxy tests use them so that the same
    // server can play the proxy.
    void start_server(const std::vector<FtpServer::Account>& more_accounts = {}) {
        server_.start(user, password, served_, more_accounts);
    }

    // Aims at the local FtpServer with the one account every FtpServer test logs in with; passive
    // mode and proxy settings are left as they are.
    void aim(FtpClient& client) {
        client.set_host("127.0.0.1");
        client.set_port(server_.port());
        client.set_user_name(user);
        client.set_password(password);
    }

    // The commands of the server's log, without the closing marks.
    std::vector<std::string> commands() const {
        // The log holds a "<closed>" entry where a connection ended. Dropping these lets a run
        // with two connections, as in the proxy test, compare as one flat list of commands.
        std::vector<std::string> lines = server_.received_commands();
        lines.erase(std::remove(lines.begin(), lines.end(), "<closed>"), lines.end());
        return lines;
    }

    fs::path served_;
    fs::path local_;
    FtpServer server_;
};

// Checks the defaults and that every operation before connect raises "Not connected."; a refused
// download must not create its local file.
TEST_F(FtpClientTest, StartsWithPortTwentyOneActiveModeAndNoProxy) {
    FtpClient client;
    EXPECT_EQ(client.port(), 21);
    EXPECT_FALSE(client.passive());
    EXPECT_EQ(client.proxy_type(), FtpProxyType::none);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(error_of([&] { client.change_folder("maps"); }), "Not connected.");
    EXPECT_EQ(error_of([&] { client.list(""); }), "Not connected.");
    EXPECT_EQ(error_of([&] { client.download("server.cfg", (local_ / "x").string()); }),
              "Not connected.");
    EXPECT_FALSE(fs::exists(local_ / "x"));
}

TEST_F(FtpClientTest, LogsInThroughAGreetingOfSeveralLinesWithBinaryTransfers) {
    start_server();
    FtpClient client;
    aim(client);
    client.connect();
    EXPECT_TRUE(client.connected());
    // After USER and PASS the client sends exactly TYPE I, which switches to binary transfers, and
    // then SYST; nothing else goes out during log-in.
    EXPECT_EQ(commands(), (std::vector<std::string>{"USER kvtu", "PASS secret", "TYPE I", "SYST"}));
}

TEST_F(FtpClientTest, FailedLogInRaisesTheServersTextAndClosesTheConnection) {
    start_server();
    FtpClient client;
    aim(client);
    client.set_password("wrong");
    // A wrong password and an unknown user give the same message. After each failure the client is
    // left unconnected but can still log in with good credentials.
    EXPECT_EQ(error_of([&] { client.connect(); }), "Authentication failed.");
    EXPECT_FALSE(client.connected());
    client.set_user_name("nobody");
    EXPECT_EQ(error_of([&] { client.connect(); }), "Authentication failed.");
    EXPECT_FALSE(client.connected());
    client.set_user_name(user);
    client.set_password(password);
    client.connect();
    EXPECT_TRUE(client.connected());
}

TEST_F(FtpClientTest, ConnectWhileConnectedClosesAndRaisesThenTheNextConnects) {
    start_server();
    FtpClient client;
    aim(client);
    client.connect();
    // A second connect on an open connection raises and also drops that connection. The wait below
    // ensures the server saw it close before the next connect.
    EXPECT_EQ(error_of([&] { client.connect(); }), "Already connected.");
    EXPECT_FALSE(client.connected());
    ASSERT_TRUE(server_.wait_for_closed_connections(1));
    client.connect();
    EXPECT_TRUE(client.connected());
}

TEST_F(FtpClientTest, UnreachableServersRaiseSocketErrors) {
    FtpClient client;
    RefusingPort refusing;
    client.set_host("127.0.0.1");
    client.set_port(refusing.port());
    // The bound but not listening port gives ECONNREFUSED; below, port 70000, beyond the 16-bit
    // range, is reported as EINVAL.
    EXPECT_EQ(error_of([&] { client.connect(); }), socket_error_text(ECONNREFUSED));
    EXPECT_FALSE(client.connected());

    client.set_port(70000);
    EXPECT_EQ(error_of([&] { client.connect(); }), socket_error_text(EINVAL));

    // RES_OPTIONS shortens the system resolver's timeout and retries, so the lookup of a name
    // under the reserved .invalid domain fails fast. It stays set for the rest of the process.
    setenv("RES_OPTIONS", "timeout:1 attempts:1", 1);
    client.set_host("kvtu-ftp-server.invalid");
    client.set_port(21);
    const std::string message = error_of([&] { client.connect(); });
    // Only the prefix is compared, because the resolver's own text follows the line break and
    // differs between systems.
    EXPECT_EQ(message.rfind("Host \"kvtu-ftp-server.invalid\" not found.\n", 0), 0u) << message;
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTest, ChangesFolderAndReportsAMissingOneWithTheServersText) {
    start_server();
    FtpClient client;
    aim(client);
    client.connect();
    // The message must carry the server's text but not its 550 reply code, and the connection must
    // survive the failure.
    const std::string message = error_of([&] { client.change_folder("missing"); });
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    EXPECT_EQ(message.find("550"), std::string::npos) << message;
    EXPECT_TRUE(client.connected());

    client.set_passive(true);
    client.change_folder("maps");
    // After CWD maps, the listing holds only island.pbo, which proves that the folder change took
    // effect.
    const std::vector<FtpListItem> items = client.list("");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].file_name, "island.pbo");
    const std::vector<std::string> sent = commands();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "CWD missing"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "CWD maps"), sent.end());
}

// The bool parameter is true for passive mode and false for active mode.
class FtpTransferTest : public FtpClientTest, public testing::WithParamInterface<bool> {};

TEST_P(FtpTransferTest, ListsFilesAndFoldersWithSizes) {
    start_server();
    FtpClient client;
    aim(client);
    client.set_passive(GetParam());
    client.connect();
    // Expected in the order maps, readme.txt, server.cfg; the folder is flagged, and the file
    // sizes come from SetUp.
    const std::vector<FtpListItem> items = client.list("");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].file_name, "maps");
    EXPECT_TRUE(items[0].is_folder);
    EXPECT_EQ(items[1].file_name, "readme.txt");
    EXPECT_FALSE(items[1].is_folder);
    EXPECT_EQ(items[1].size, 1234u);
    EXPECT_EQ(items[2].file_name, "server.cfg");
    EXPECT_EQ(items[2].size, 17u);

    // The pattern the browser asks for.
    const std::vector<FtpListItem> matching = client.list("*.*");
    ASSERT_EQ(matching.size(), 2u);
    EXPECT_EQ(matching[0].file_name, "readme.txt");
    EXPECT_EQ(matching[1].file_name, "server.cfg");

    // Each listing opens one data connection, so each of the two listings sends one PASV, or one
    // PORT with its address argument after the space.
    const std::string data_command = GetParam() ? "PASV" : "PORT ";
    const std::vector<std::string> sent = commands();
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(),
                      [&](const std::string& line) { return line.rfind(data_command, 0) == 0; }),
        2);
}

TEST_P(FtpTransferTest, DownloadsEveryByteAsItIs) {
    std::string binary;
    // All 256 byte values plus mixed line ends would be altered by a text-mode transfer. The fixed
    // seed 7 makes the 300000 random bytes the same on every run, and the empty file checks that a
    // zero-length download still creates its file.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    binary += "\r\n\n\r";
    std::mt19937 random(7);
    std::string large(300000, '\0');
    for (char& c : large) c = static_cast<char>(random());
    write_file(served_ / "binary.dat", binary);
    write_file(served_ / "large.dat", large);
    write_file(served_ / "empty.cfg", "");
    // The files are written before the server starts, so they exist by the time it serves them.
    start_server();

    FtpClient client;
    aim(client);
    client.set_passive(GetParam());
    client.connect();
    for (const char* name : {"binary.dat", "large.dat", "empty.cfg"}) {
        client.download(name, (local_ / name).string());
        EXPECT_EQ(read_file(local_ / name), read_file(served_ / name)) << name;
        EXPECT_EQ(fs::file_size(local_ / name), fs::file_size(served_ / name)) << name;
    }
    // The download after CWD resolves island.pbo in the maps folder.
    client.change_folder("maps");
    client.download("island.pbo", (local_ / "island.pbo").string());
    EXPECT_EQ(read_file(local_ / "island.pbo"), "map");
}

TEST_P(FtpTransferTest, MissingRemoteFileLeavesNoLocalFileAndTheConnectionUsable) {
    start_server();
    FtpClient client;
    aim(client);
    client.set_passive(GetParam());
    client.connect();
    const fs::path target = local_ / "missing.cfg";
    // The server's text must reach the message, no local file may remain, and a following download
    // on the same connection must work.
    const std::string message = error_of([&] { client.download("missing.cfg", target.string()); });
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(client.connected());

    client.download("server.cfg", (local_ / "server.cfg").string());
    EXPECT_EQ(read_file(local_ / "server.cfg"), read_file(served_ / "server.cfg"));
}

INSTANTIATE_TEST_SUITE_P(ActiveAndPassive, FtpTransferTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Names the two instantiations Passive and Active instead of by
                             // parameter index.
                             return info.param ? "Passive" : "Active";
                         });

TEST_F(FtpClientTest, DownloadNeverOverwritesAndCreatesNothingItCannot) {
    start_server();
    FtpClient client;
    aim(client);
    client.connect();
    const fs::path existing = local_ / "server.cfg";
    write_file(existing, "my own copy");
    // An existing destination is refused and left with its own contents.
    EXPECT_EQ(error_of([&] { client.download("server.cfg", existing.string()); }),
              "Destination file already exists.");
    EXPECT_EQ(read_file(existing), "my own copy");

    // A dangling link is something at that path too; it is not followed.
    const fs::path link = local_ / "link.cfg";
    // The link points at a file that does not exist. Following it would create elsewhere.cfg, so
    // that file's absence shows the link was taken as existing.
    fs::create_symlink(local_ / "elsewhere.cfg", link);
    EXPECT_EQ(error_of([&] { client.download("server.cfg", link.string()); }),
              "Destination file already exists.");
    EXPECT_FALSE(fs::exists(local_ / "elsewhere.cfg"));

    const fs::path no_folder = local_ / "tmp" / "server.cfg";
    // A missing parent folder yields the path in quotes and the system text for ENOENT.
    EXPECT_EQ(error_of([&] { client.download("server.cfg", no_folder.string()); }),
              "Cannot create file \"" + no_folder.string() + "\". " + std::strerror(ENOENT));

    // A line break in a name would smuggle in a command of its own.
    EXPECT_EQ(
        error_of([&] { client.download("a.cfg\r\nDELE server.cfg", (local_ / "a").string()); }),
        socket_error_text(EINVAL));
    EXPECT_FALSE(fs::exists(local_ / "a"));
    EXPECT_TRUE(fs::exists(served_ / "server.cfg"));

    const std::vector<std::string> sent = commands();
    // None of the refused downloads sent a RETR, and the connection stays open through all of
    // them.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& line) { return line.rfind("RETR", 0) == 0; }),
              0);
    EXPECT_TRUE(client.connected());
}

TEST_F(FtpClientTest, DisconnectClosesWithoutQuitAndNothingIsEverUploaded) {
    start_server();
    FtpClient client;
    aim(client);
    client.connect();
    client.change_folder("maps");
    client.list("");
    client.download("island.pbo", (local_ / "island.pbo").string());
    // Disconnect only closes the socket: the log must hold no QUIT. Across the whole session it
    // must also hold no STOR.
    client.disconnect();
    EXPECT_FALSE(client.connected());
    ASSERT_TRUE(server_.wait_for_closed_connections(1));
    for (const std::string& line : server_.received_commands()) {
        EXPECT_NE(line.rfind("QUIT", 0), 0u) << line;
        EXPECT_NE(line.rfind("STOR", 0), 0u) << line;
    }
    EXPECT_EQ(error_of([&] { client.list(""); }), "Not connected.");
    // A second disconnect on a closed client does nothing and raises nothing.
    client.disconnect();
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTest, ConnectionDroppedByTheServerIsNoticedAtTheNextOperation) {
    start_server();
    FtpClient client;
    aim(client);
    client.connect();
    // The client cannot see the server go until it uses the socket, so connected() stays true
    // until the next command fails with a socket error and clears it.
    server_.stop();
    EXPECT_TRUE(client.connected());
    const std::string message = error_of([&] { client.change_folder("maps"); });
    EXPECT_EQ(message.rfind("Socket Error # ", 0), 0u) << message;
    EXPECT_FALSE(client.connected());
}

TEST_F(FtpClientTest, ProxyLogInNamesTheTargetHostAfterTheUser) {
    // The server plays the proxy and knows the user only as user@host, plus a separate gate
    // account.
    start_server({{user + "@ftp.example.test", password}, {"gate", "gate-pass"}});
    // The target's port refuses connections, so a log-in can only succeed through the proxy.
    RefusingPort target;  // nothing may go to the target itself: the proxy connects to it
    FtpClient client;
    aim(client);
    client.set_host("ftp.example.test");
    client.set_port(target.port());
    // With user_at_host the client connects to the proxy host and port and sends USER as user
    // name, @, target host name.
    client.set_proxy_type(FtpProxyType::user_at_host);
    client.set_proxy_host("127.0.0.1");
    client.set_proxy_port(server_.port());
    client.connect();
    EXPECT_TRUE(client.connected());
    client.disconnect();

    // A proxy with a log-in of its own is logged in to first.
    client.set_proxy_user_name("gate");
    client.set_proxy_password("gate-pass");
    client.connect();
    client.disconnect();

    EXPECT_EQ(commands(), (std::vector<std::string>{"USER kvtu@ftp.example.test", "PASS secret",
                                                    "TYPE I", "SYST", "USER gate", "PASS gate-pass",
                                                    "USER kvtu@ftp.example.test", "PASS secret",
                                                    "TYPE I", "SYST"}));
}

TEST_F(FtpClientTest, ProxyWithoutHostConnectsToTheServerButStillNamesTheHost) {
    start_server({{user + "@127.0.0.1", password}});
    FtpClient client;
    aim(client);
    client.set_proxy_type(FtpProxyType::user_at_host);
    // The proxy port is that of a socket that refuses connections, and no proxy host is set. The
    // connection still succeeds, so it went to the host and port set by aim.
    client.set_proxy_port(RefusingPort().port());
    client.connect();
    EXPECT_TRUE(client.connected());
    // Even without a proxy host, the user name still carries @ and the target host.
    EXPECT_EQ(commands().front(), "USER kvtu@127.0.0.1");
}

// Against the scripted server that misbehaves on purpose. Every limit is long here, and each
// test shortens only the one it is about, so that the message shows which limit was reached
// and no other can be reached by a slow machine. Where the operation under test is not the
// log-in, the client connects under the long limits and gets the short one just before it.
class FtpLimitTest : public FtpClientTest {
  protected:
    void start_scripted(const std::string& scenario,
                        const std::vector<std::string>& passive_replies = {}) {
        // Stops any earlier scenario so that each start is fresh. The closed-connection count that
        // expect_closed waits on therefore starts again, which is why the count restarts at 1
        // after each start.
        scripted_.stop();
        scripted_.start(scenario, passive_replies);
    }

    static FtpLimits long_limits() {
        // Ten seconds per time limit is far longer than any trickle or stall in the scenarios. The
        // size limits keep their defaults.
        FtpLimits limits;
        limits.greeting_time = 10s;
        limits.reply_time = 10s;
        limits.transfer_idle_time = 10s;
        limits.transfer_time = 10s;
        return limits;
    }

    // Hides the base aim for the scripted server. Limits are set before connect, so the greeting
    // and log-in already run under them.
    void aim(FtpClient& client, const FtpLimits& limits, bool passive = true) {
        client.set_host("127.0.0.1");
        client.set_port(scripted_.port());
        client.set_user_name(user);
        client.set_password(password);
        client.set_passive(passive);
        client.set_limits(limits);
    }

    // Each limit reached closes the connection; the server sees it go.
    void expect_closed(const FtpClient& client, std::size_t connections) {
        EXPECT_FALSE(client.connected());
        EXPECT_TRUE(scripted_.wait_for_closed_connections(connections));
    }

    // Counts lines of the scripted server's log that equal line exactly.
    std::size_t logged(const std::string& line) const {
        const std::vector<std::string> lines = scripted_.log();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    ScriptedFtpServer scripted_;
};

TEST_F(FtpLimitTest, TrickledAndMissingRepliesEndAtTheLimitOfTheWholeReply) {
    // The trickles take seconds; no other limit than the shortened ones can end them sooner.
    FtpLimits limits = long_limits();
    limits.greeting_time = 300ms;
    limits.reply_time = 300ms;
    FtpClient client;

    // One byte per step: every single read is quick, the greeting as a whole is not.
    start_scripted("trickled-greeting");
    aim(client, limits);
    // The greeting time covers the whole greeting, so a greeting that arrives one quick byte at a
    // time still fails at 300 ms.
    EXPECT_EQ(error_of([&] { client.connect(); }),
              "No greeting from the FTP server within 300 ms.");
    expect_closed(client, 1);

    // A server that takes the connection and never says a word.
    SilentPort silent;
    client.set_port(silent.port());
    // No scripted server is involved here, so only the client's state is checked, not a closed
    // count.
    EXPECT_EQ(error_of([&] { client.connect(); }),
              "No greeting from the FTP server within 300 ms.");
    EXPECT_FALSE(client.connected());

    // Here the greeting is whole but a reply during log-in trickles, so the reply time, not the
    // greeting time, ends it.
    start_scripted("trickled-reply");
    aim(client, limits);
    EXPECT_EQ(error_of([&] { client.connect(); }),
              "The FTP server's reply did not end within 300 ms.");
    expect_closed(client, 1);
}

TEST_F(FtpLimitTest, EndlessReadyInAMomentRepliesCountIntoTheGreeting) {
    FtpClient client;
    FtpLimits time = long_limits();
    time.greeting_time = 300ms;
    // A stream of interim replies must not restart the greeting clock: all of them count into the
    // 300 ms.
    start_scripted("slow-120");
    aim(client, time);
    EXPECT_EQ(error_of([&] { client.connect(); }),
              "No greeting from the FTP server within 300 ms.");
    expect_closed(client, 1);

    FtpLimits size = long_limits();
    // 4096 bytes is reported as 4 KiB; the flood of interim replies reaches it before any real
    // greeting comes.
    size.reply_size = 4096;
    start_scripted("flood-120");
    aim(client, size);
    EXPECT_EQ(error_of([&] { client.connect(); }), "The FTP server's reply is longer than 4 KiB.");
    expect_closed(client, 1);
}

TEST_F(FtpLimitTest, EndlessMultiLineRepliesEndAtTheReplyTimeOrSize) {
    FtpClient client;
    FtpLimits time = long_limits();
    time.reply_time = 300ms;
    FtpLimits size = long_limits();
    size.reply_size = 4096;

    start_scripted("flood-multiline-greeting");
    aim(client, size);
    EXPECT_EQ(error_of([&] { client.connect(); }), "The FTP server's reply is longer than 4 KiB.");
    expect_closed(client, 1);

    start_scripted("slow-multiline-reply");
    aim(client, long_limits());
    // The slow reply is met only after log-in: connect under long limits, then shorten the reply
    // time just before CWD.
    client.connect();
    client.set_limits(time);
    EXPECT_EQ(error_of([&] { client.change_folder("cfg"); }),
              "The FTP server's reply did not end within 300 ms.");
    expect_closed(client, 1);

    start_scripted("flood-multiline-reply");
    // The size limit is set before connect here, so the greeting and log-in replies must stay
    // within 4096 bytes as well.
    aim(client, size);
    client.connect();
    EXPECT_EQ(error_of([&] { client.change_folder("cfg"); }),
              "The FTP server's reply is longer than 4 KiB.");
    expect_closed(client, 1);
}

TEST_F(FtpLimitTest, EndlessDownloadsAndListingsEndAtTheirSizeAndLeaveNoFile) {
    FtpLimits limits = long_limits();
    // The limits allow exactly 100000 bytes: a file of that size is kept, and one byte more is
    // refused.
    limits.download_size = 100000;
    limits.listing_size = 100000;
    const std::string too_large =
        "The file is larger than 100000 bytes, more than a configuration file can be.";
    start_scripted("normal");
    std::size_t closed = 0;
    // Both modes share one scripted server, so the closed counter keeps rising across the loop.
    // Each refused transfer closes the connection, so the client reconnects before its next one.
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        FtpClient client;
        aim(client, limits, passive);
        client.connect();
        const fs::path exact = local_ / (passive ? "exact-passive" : "exact-active");
        client.download("bytes-100000", exact.string());
        EXPECT_EQ(fs::file_size(exact), 100000u);

        const fs::path over = local_ / "over.cfg";
        EXPECT_EQ(error_of([&] { client.download("bytes-100001", over.string()); }), too_large);
        // A download stopped by the size limit leaves no partial file behind.
        EXPECT_FALSE(fs::exists(over));
        expect_closed(client, ++closed);

        client.connect();
        const fs::path endless = local_ / "endless.cfg";
        EXPECT_EQ(error_of([&] { client.download("endless", endless.string()); }), too_large);
        EXPECT_FALSE(fs::exists(endless));
        expect_closed(client, ++closed);
    }
    FtpClient client;
    aim(client, limits);
    client.connect();
    // The listing has its own size limit and its own message.
    EXPECT_EQ(error_of([&] { client.list("endless"); }),
              "The folder listing is larger than 100000 bytes.");
    expect_closed(client, ++closed);
}

TEST_F(FtpLimitTest, StalledTrickledOrUnendedDataEndsAtTheTransferLimits) {
    start_scripted("normal");
    std::size_t closed = 0;
    // The command text chooses the operation by its first five characters, "RETR " or "LIST ", and
    // the rest is the name the scenario reacts to. For example, "RETR stalled" becomes
    // download("stalled"). Limits are shortened only after log-in.
    const auto expect_limit = [&](const FtpLimits& limits, bool passive, const char* command,
                                  const std::string& message) {
        SCOPED_TRACE(std::string(command) + (passive ? " passive" : " active"));
        FtpClient client;
        aim(client, long_limits(), passive);
        client.connect();
        client.set_limits(limits);
        const fs::path target = local_ / "fetched.cfg";
        EXPECT_EQ(error_of([&] {
                      if (std::string(command).rfind("RETR ", 0) == 0) {
                          client.download(std::string(command).substr(5), target.string());
                      } else {
                          client.list(std::string(command).substr(5));
                      }
                  }),
                  message);
        // The target is never created by either branch: a listing writes nothing, and a stopped
        // download removes what it fetched.
        EXPECT_FALSE(fs::exists(target));
        expect_closed(client, ++closed);
    };

    FtpLimits idle = long_limits();
    idle.transfer_idle_time = 300ms;
    const std::string idle_message = "The FTP transfer received nothing for 300 ms.";
    for (const bool passive : {true, false}) {
        // Some bytes, then nothing.
        expect_limit(idle, passive, "LIST stalled", idle_message);
        expect_limit(idle, passive, "RETR stalled", idle_message);
        // No byte at all; in active mode the server never even connects.
        expect_limit(idle, passive, "LIST silent", idle_message);
    }

    // A byte now and then is never idle long enough, but the whole transfer has its end.
    FtpLimits whole = long_limits();
    // 500 ms for the whole transfer, while the idle limit stays at ten seconds, so only the total
    // can end the trickle.
    whole.transfer_time = 500ms;
    expect_limit(whole, true, "RETR trickled", "The FTP transfer did not end within 500 ms.");

    // All data there, and the reply that ends the transfer never comes.
    FtpLimits reply = long_limits();
    reply.reply_time = 300ms;
    // The data arrives in full, but the reply that ends the transfer never comes; the control
    // reply time ends the wait.
    expect_limit(reply, true, "LIST no-final-reply",
                 "The FTP server's reply did not end within 300 ms.");
}

TEST_F(FtpLimitTest, PassiveDataGoesToTheServerOfTheControlConnectionNotToTheNamedAddress) {
    // The reply names 127.0.0.2, where the server listens at the same port to catch a
    // connection that must not come.
    start_scripted("normal", {"Entering Passive Mode (127,0,0,2,{p1},{p2})"});
    FtpClient client;
    aim(client, long_limits());
    client.connect();
    const std::vector<FtpListItem> items = client.list("");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].file_name, "server.cfg");
    client.download("server.cfg", (local_ / "server.cfg").string());
    EXPECT_EQ(read_file(local_ / "server.cfg"), "hostname=\"Scripted\";\n");
    EXPECT_EQ(logged("data at 127.0.0.1"), 2u);
    EXPECT_EQ(logged("data at 127.0.0.2"), 0u);
    // No log line may start with "no listener".
    for (const std::string& line : scripted_.log()) {
        EXPECT_EQ(line.rfind("no listener", 0), std::string::npos) << line;
    }
}

TEST_F(FtpLimitTest, ActiveDataFromAnotherAddressIsRefusedAtOnceByItsAddress) {
    // The server connects from 127.0.0.2 instead of its own address; the limits are long, so
    // that only the refusal can end the transfer within them.
    start_scripted("normal");
    FtpClient client;
    aim(client, long_limits(), false);
    client.connect();
    // The data connection from the other address is refused as soon as it arrives, and its address
    // is named in the message. With ten-second limits, no limit could end the transfer this
    // quickly.
    EXPECT_EQ(error_of([&] { client.list("other-address"); }),
              "The FTP data connection came from 127.0.0.2, not from the server at 127.0.0.1, "
              "and was refused.");
    // The reply that ended the refused transfer was taken: the connection goes on.
    EXPECT_TRUE(client.connected());
    // The next listing works on the same connection.
    EXPECT_EQ(client.list("").size(), 1u);
}

TEST_F(FtpLimitTest, ListedNamesKeepTheBlanksTheyEndIn) {
    start_scripted("normal");
    FtpClient client;
    aim(client, long_limits());
    client.connect();
    std::vector<std::string> names;
    for (const FtpListItem& item : client.list("blank-ends")) names.push_back(item.file_name);
    // Trailing blanks are part of the names and are kept, including the two after "server.cfg".
    EXPECT_EQ(names, (std::vector<std::string>{"server.cfg  ", "basic.cfg", "old cfg "}));
    // Fetched by its listed name, the file is the one the server has.
    client.download(names[0], (local_ / "server.cfg").string());
    // The RETR carries the listed name byte for byte, trailing blanks included.
    EXPECT_EQ(logged("RETR server.cfg  "), 1u);
}

TEST_F(FtpLimitTest, MalformedPassiveRepliesAreProtocolErrorsAndConnectNowhere) {
    // Every address here is 127.0.0.1, and the only number before it, 1127, ends in 127: a
    // parse that starts inside a number, as a faulty one did, still reads 127.0.0.1 and reaches
    // the server's own listener, where the log shows it.
    const std::vector<std::string> malformed = {
        "Entering Passive Mode (1127,0,0,1,{p1},{p2})",   // a number beyond 255
        "Entering Passive Mode (127,0,0,1,{p1},256)",     // a port number beyond 255
        "Entering Passive Mode (127,0,0,1,{p1},{p2},7)",  // seven numbers
        "Entering Passive Mode (127,0,0,1,{p1})",         // five numbers
        "Entering Passive Mode (127,0,0,1,,{p2})",        // an empty number
        "Entering Passive Mode (127,0,0,1,-{p1},{p2})",   // a sign
        "Entering Passive Mode 127,0,0,1,{p1},{p2}x",     // a number run into a letter
        "Entering Passive Mode",                          // no numbers
    };
    std::vector<std::string> replies = malformed;
    // The sound reply is appended after the malformed ones, so it is used only once the loop has
    // used them all.
    replies.push_back("Entering Passive Mode (127,0,0,1,{p1},{p2})");
    start_scripted("normal", replies);
    std::size_t closed = 0;
    for (const std::string& text : malformed) {
        SCOPED_TRACE(text);
        FtpClient client;
        aim(client, long_limits());
        client.connect();
        // Each malformed reply is a protocol error that closes the connection without any data
        // connection being opened.
        EXPECT_EQ(error_of([&] { client.list(""); }),
                  "The FTP server's passive mode reply names no valid port.");
        expect_closed(client, ++closed);
    }
    // No malformed reply opened a data connection to either address.
    EXPECT_EQ(logged("data at 127.0.0.1") + logged("data at 127.0.0.2"), 0u);

    // The same server with a sound reply: the listener was there all along.
    FtpClient client;
    aim(client, long_limits());
    client.connect();
    EXPECT_EQ(client.list("").size(), 1u);
    // The final listing succeeds, and its one data connection shows that the listener was there
    // the whole time.
    EXPECT_EQ(logged("data at 127.0.0.1"), 1u);
}

}  // namespace
