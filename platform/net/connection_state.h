#pragma once
// Whether this machine looks connected to a network beyond itself: an interface other than
// loopback is up and running with an IPv4 address, and the IPv4 routing table has a default
// route. No traffic is sent, so the answer comes at once; it says nothing about whether a
// given server can be reached.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvtu {

// One address of an interface, as the system lists them.
struct InterfaceAddress {
    std::string name;
    int family = 0;      // of the address: AF_INET, AF_INET6, ...
    unsigned flags = 0;  // of the interface: IFF_UP, IFF_RUNNING, IFF_LOOPBACK, ...
};

// What the check looks at: the text of /proc/net/route and the interfaces' addresses.
struct NetworkState {
    std::string route_table;
    std::vector<InterfaceAddress> addresses;
};

NetworkState current_network_state();

bool internet_connected(const NetworkState& state);

// The check of this machine, or of the state that tests assumed.
bool internet_connected();

// Tests give the check a machine of their own (nullopt: this machine again); nothing else
// calls this.
void assume_network_state(std::optional<NetworkState> state);

// True when the text of /proc/net/route names a default route (destination and mask 0) that
// is up, on an interface other than "lo".
bool has_default_route(std::string_view proc_net_route);

}  // namespace kvtu
