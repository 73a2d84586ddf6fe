/*
 * Builds the eight-byte ICMP echo request and decides whether a received ICMP message answers it.
 * Fields are big-endian 16-bit words at fixed offsets: the checksum at 2, the identifier at 4 and
 * the sequence at 6, after the type byte at 0. classify checks an echo reply's identifier,
 * sequence and data against the request. For error messages it finds the quoted request behind the
 * IPv4 header they carry, through icmp_of_datagram.
 */
#include "platform/net/icmp_echo_packet.h"

namespace kvtu::net::icmp {

namespace {

constexpr std::uint8_t icmp_protocol = 1;
constexpr std::size_t minimum_ip_header = 20;

// Reads the bytes at offset and offset + 1 as a big-endian word, and callers must make sure both
// exist.
std::uint16_t word_at(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(bytes[offset]) << 8) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]));
}

void put_word(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value >> 8);
    bytes[offset + 1] = static_cast<char>(value & 0xff);
}

std::uint8_t type_of(std::string_view message) {
    return static_cast<std::uint8_t>(message[0]);
}

bool same_echo(std::string_view message, std::string_view request) {
    return identifier_of(message) == identifier_of(request) &&
           sequence_of(message) == sequence_of(request);
}

}  // namespace

// An odd last byte is padded with a zero low byte, and carries are folded back into 16 bits before
// the complement. For type 8, identifier 1 and sequence 1 the sum is 0x0800 + 0x0001 + 0x0001 =
// 0x0802, which gives 0xF7FD.
std::uint16_t checksum(std::string_view bytes) {
    std::uint32_t sum = 0;
    std::size_t offset = 0;
    for (; offset + 1 < bytes.size(); offset += 2) sum += word_at(bytes, offset);
    if (offset < bytes.size())
        sum += static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset]) << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::string echo_request(std::uint16_t identifier, std::uint16_t sequence) {
    std::string message(header_size, '\0');
    message[0] = static_cast<char>(echo_request_type);
    put_word(message, 4, identifier);
    put_word(message, 6, sequence);
    // The checksum is computed last, while its own field is still zero.
    put_word(message, 2, checksum(message));
    return message;
}

std::uint16_t identifier_of(std::string_view message) {
    return word_at(message, 4);
}
std::uint16_t sequence_of(std::string_view message) {
    return word_at(message, 6);
}

void set_identifier(std::string& message, std::uint16_t identifier) {
    put_word(message, 4, identifier);
}

Answer classify(std::string_view message, std::string_view request) {
    // A message shorter than the header cannot be read.
    if (message.size() < header_size) return Answer::not_ours;
    const std::uint8_t type = type_of(message);
    // A reply must carry the request's identifier, sequence and data. The request has no data, so
    // a matching reply with any data is unusable.
    if (type == echo_reply_type) {
        if (!same_echo(message, request)) return Answer::not_ours;
        // Our identifier and sequence with other data is a damaged answer, not a reply.
        return message.substr(header_size) == request.substr(header_size) ? Answer::echo_reply
                                                                          : Answer::unusable;
    }
    if (type == echo_request_type) return Answer::not_ours;  // our own request, seen on loopback

    // Every other message that concerns a datagram quotes its IP header and at least the first
    // eight bytes of it: that is where a message about our request shows itself.
    const std::string_view quoted = icmp_of_datagram(message.substr(header_size));
    if (quoted.size() < header_size || type_of(quoted) != echo_request_type ||
        !same_echo(quoted, request)) {
        return Answer::not_ours;
    }
    if (type == unreachable_type) return Answer::unreachable;
    if (type == time_exceeded_type) return Answer::time_exceeded;
    return Answer::unusable;
}

std::string_view icmp_of_datagram(std::string_view datagram) {
    if (datagram.size() < minimum_ip_header) return {};
    const auto first = static_cast<std::uint8_t>(datagram[0]);
    // The low nibble of the first byte counts 32-bit words: 0x45 is version 4 with a 20-byte
    // header.
    const std::size_t header_length = static_cast<std::size_t>(first & 0x0f) * 4;
    if ((first >> 4) != 4 || header_length < minimum_ip_header || header_length > datagram.size())
        return {};
    // Byte 9 of the IPv4 header is the protocol, and 1 is ICMP.
    if (static_cast<std::uint8_t>(datagram[9]) != icmp_protocol) return {};
    return datagram.substr(header_length);
}

}  // namespace kvtu::net::icmp
