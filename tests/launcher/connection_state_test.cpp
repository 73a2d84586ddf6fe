/*
 * Checks the default-route and connection tests against route tables given as text laid out like
 * Linux's /proc/net/route, and against lists of interfaces.
 */
#include "platform/net/connection_state.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/socket.h>

namespace kvtu {
namespace {

// The column header line: the second test case shows that a header with no rows finds no route.
const std::string header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(ConnectionStateTest, DefaultRouteIsFoundOnlyWhenUpAndNotOnLoopback) {
    EXPECT_TRUE(has_default_route(header +
                                  "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                  "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"));
    // Only a network route, no default.
    EXPECT_FALSE(
        has_default_route(header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"));
    // A default route that is not up, or one through loopback.
    EXPECT_FALSE(
        has_default_route(header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"));
    EXPECT_FALSE(
        has_default_route(header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"));
    // A header alone, empty text and a line that does not parse all give no default route.
    EXPECT_FALSE(has_default_route(header));
    EXPECT_FALSE(has_default_route(""));
    EXPECT_FALSE(has_default_route(header + "garbage line\n"));
}

// The first case is connected, and each later case takes one condition away: no default route,
// only loopback, not running, or only an IPv6 address.
TEST(ConnectionStateTest, ConnectedNeedsAnInterfaceBeyondLoopbackUpAndRunningWithIPv4) {
    const std::string default_route =
        header + "eth0\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    const InterfaceAddress loopback{"lo", AF_INET, IFF_UP | IFF_RUNNING | IFF_LOOPBACK};
    const unsigned running = IFF_UP | IFF_RUNNING;
    // A loopback entry next to eth0 does not stop the result from being true.
    EXPECT_TRUE(internet_connected({default_route, {loopback, {"eth0", AF_INET, running}}}));
    EXPECT_FALSE(internet_connected({header, {loopback, {"eth0", AF_INET, running}}}));
    EXPECT_FALSE(internet_connected({default_route, {loopback}}));
    EXPECT_FALSE(internet_connected({default_route, {{"eth0", AF_INET, IFF_UP}}}));
    EXPECT_FALSE(internet_connected({default_route, {{"eth0", AF_INET6, running}}}));
}

}  // namespace
}  // namespace kvtu
