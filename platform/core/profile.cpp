#include "profile.h"

#include <algorithm>

#include "atomic_file.h"

namespace kvtu {

namespace {

constexpr std::string_view blanks = " \t\r\n\v\f";
constexpr std::string_view line_ends = "\r\n";
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
// A file larger than any profile could hold is taken as unreadable rather than read.
constexpr std::size_t largest_file_size = 16 * 1024 * 1024;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view name) {
    std::string result(name);
    std::transform(result.begin(), result.end(), result.begin(), lower);
    return result;
}

bool same_name(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char l, char r) { return lower(l) == lower(r); });
}

std::string unquoted(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, profile_value_limit));
}

// Where the line of text[at] begins, when only blanks stand before it in its line; the text
// begins a line.
std::size_t line_start_before(std::string_view text, std::size_t at) {
    while (at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\t' || text[at - 1] == '\v' ||
                      text[at - 1] == '\f')) {
        --at;
    }
    return at;
}

bool begins_line(std::string_view text, std::size_t at) {
    const std::size_t start = line_start_before(text, at);
    return start == 0 || line_ends.find(text[start - 1]) != std::string_view::npos;
}

}  // namespace

Profile::Profile(const ProfileSections& sections) {
    for (const std::string_view name : sections) sections_.try_emplace(lowered(name));
}

Profile::Profile(const std::string& file, const ProfileSections& sections) : Profile(sections) {
    FileContent content = read_file_in_pieces(
        file, largest_file_size, [this](std::string& pending) { take_lines(pending, false); });
    if (content.error != 0) {
        sections_.clear();
        return;
    }
    take_lines(content.bytes, true);
}

Profile Profile::of_content(std::string_view content, const ProfileSections& sections) {
    Profile profile(sections);
    std::string pending(content);
    profile.take_lines(pending, true);
    return profile;
}

void Profile::take_lines(std::string& pending, bool last) {
    if (at_start_) {
        // Editors on other systems may begin a file with a byte order mark; it is no part of
        // the first line.
        if (!last && pending.size() < utf8_byte_order_mark.size()) return;
        if (pending.starts_with(utf8_byte_order_mark)) {
            pending.erase(0, utf8_byte_order_mark.size());
        }
        at_start_ = false;
    }
    pending.erase(0, take(pending, last));
}

std::size_t Profile::take(std::string_view text, bool last) {
    std::size_t start = 0;
    while (start < text.size()) {
        if (reading_ == nullptr) {
            // Nothing is read until a section line: go straight to the next "[" that begins a
            // line, past the lines between.
            std::size_t bracket = text.find('[', start);
            while (bracket != std::string_view::npos && !begins_line(text, bracket)) {
                bracket = text.find('[', bracket + 1);
            }
            if (bracket == std::string_view::npos) {
                if (last) return text.size();
                // The last line may go on in the next piece.
                const std::size_t end = text.find_last_of(line_ends);
                return end == std::string_view::npos || end < start ? start : end + 1;
            }
            start = line_start_before(text, bracket);
        }
        // CR, LF and CR LF each end a line, mixed as they come: the lines that a CR LF seems to
        // hold between its two characters are empty, and empty lines carry nothing.
        const std::size_t end = text.find_first_of(line_ends, start);
        if (end == std::string_view::npos && !last) return start;
        take_line(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    return text.size();
}

void Profile::take_line(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
        if (const auto close = line.rfind(']'); close != std::string_view::npos) {
            // Only the first section of a name is read, as the platform's profile functions do.
            const auto found = sections_.find(lowered(trimmed(line.substr(1, close - 1))));
            const bool first = found != sections_.end() && !found->second.seen;
            reading_ = first ? &found->second : nullptr;
            if (first) found->second.seen = true;
            return;
        }
    }
    if (reading_ == nullptr) return;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return;
    reading_->entries.emplace_back(trimmed(line.substr(0, equals)),
                                   trimmed(line.substr(equals + 1)));
}

std::string Profile::value(std::string_view section, std::string_view key) const {
    const auto found = sections_.find(lowered(section));
    if (found == sections_.end()) return {};
    for (const auto& [name, text] : found->second.entries) {
        if (same_name(name, key)) return unquoted(text);
    }
    return {};
}

std::string read_profile_string(const std::string& file, std::string_view section,
                                std::string_view key) {
    return Profile(file, {section}).value(section, key);
}

}  // namespace kvtu
