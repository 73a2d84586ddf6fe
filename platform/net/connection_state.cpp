/*
 * Decides whether the machine looks online from a snapshot: the route table's text and the
 * interfaces' addresses. current_network_state takes that snapshot from /proc/net/route and
 * getifaddrs. internet_connected(state) needs both a non-loopback IPv4 interface that is up and
 * running and a default route. The check without arguments uses the state that
 * assume_network_state stored, if any, and otherwise a fresh snapshot.
 */
#include "connection_state.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace kvtu {

namespace {

constexpr unsigned long route_up_flag = 0x1;  // RTF_UP

// Set only through assume_network_state; nullopt means the live machine is read.
std::optional<NetworkState> assumed_state;

}  // namespace

bool has_default_route(std::string_view proc_net_route) {
    std::istringstream lines{std::string(proc_net_route)};
    std::string line;
    std::getline(lines, line);  // column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string interface_name, destination, gateway, flags_text, refcnt, use, metric, mask;
        // A line with fewer than eight fields is skipped, so one bad line does not fail the whole
        // check.
        if (!(fields >> interface_name >> destination >> gateway >> flags_text >> refcnt >> use >>
              metric >> mask)) {
            continue;
        }
        unsigned long flags = 0;
        try {
            // The file writes flags in hex; for example "0003" gives 3, which has the up bit.
            flags = std::stoul(flags_text, nullptr, 16);
        } catch (const std::exception&) {
            continue;
        }
        if (interface_name != "lo" && destination == "00000000" && mask == "00000000" &&
            (flags & route_up_flag)) {
            return true;
        }
    }
    return false;
}

NetworkState current_network_state() {
    NetworkState state;
    // A file that cannot be opened leaves route_table empty, so has_default_route finds no route.
    std::ifstream route_file("/proc/net/route");
    std::stringstream content;
    content << route_file.rdbuf();
    state.route_table = content.str();
    ifaddrs* interfaces = nullptr;
    // On failure the state has no addresses, so internet_connected reports false.
    if (getifaddrs(&interfaces) != 0) return state;
    for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr) continue;
        state.addresses.push_back({entry->ifa_name, entry->ifa_addr->sa_family, entry->ifa_flags});
    }
    freeifaddrs(interfaces);
    return state;
}

bool internet_connected(const NetworkState& state) {
    const bool interface_up =
        std::any_of(state.addresses.begin(), state.addresses.end(), [](const auto& address) {
            return address.family == AF_INET && (address.flags & IFF_UP) &&
                   (address.flags & IFF_RUNNING) && !(address.flags & IFF_LOOPBACK);
        });
    return interface_up && has_default_route(state.route_table);
}

bool internet_connected() {
    return internet_connected(assumed_state ? *assumed_state : current_network_state());
}

void assume_network_state(std::optional<NetworkState> state) {
    assumed_state = std::move(state);
}

}  // namespace kvtu
