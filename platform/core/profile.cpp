#include "profile.h"

#include <algorithm>

#include "atomic_file.h"

namespace kvtu {

namespace {

constexpr std::string_view blanks = " \t\r\n\v\f";
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
// Every read takes the whole file into memory: a file larger than any profile could hold is
// taken as unreadable rather than held.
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

// The ends of a text's lines, found in one pass whatever mix of CR, LF and CR LF ends them: the
// next CR and the next LF are each looked for again only once a line has passed them.
class LineEnds {
  public:
    explicit LineEnds(std::string_view text)
        : text_(text), next_cr_(find('\r', 0)), next_lf_(find('\n', 0)) {}
    // The end of the line that begins at `from`: its CR or LF, or the end of the text.
    std::size_t after(std::size_t from) {
        if (next_cr_ < from) next_cr_ = find('\r', from);
        if (next_lf_ < from) next_lf_ = find('\n', from);
        return std::min(next_cr_, next_lf_);
    }

  private:
    std::size_t find(char end, std::size_t from) const {
        return std::min(text_.find(end, from), text_.size());
    }
    std::string_view text_;
    std::size_t next_cr_;
    std::size_t next_lf_;
};

}  // namespace

Profile::Profile(std::string content) : content_(std::move(content)) {
    std::string_view text = content_;
    // Editors on other systems may begin a file with a byte order mark; it is no part of the
    // first line.
    if (text.starts_with(utf8_byte_order_mark)) text.remove_prefix(utf8_byte_order_mark.size());

    LineEnds line_ends(text);
    // The entries of the section being read; none before the first section and in a section
    // whose name came before, since only the first section of a name is read, as the
    // platform's profile functions do.
    std::vector<Entry>* entries = nullptr;
    for (std::size_t start = 0; start < text.size();) {
        // The lines that a CR LF seems to hold between its two characters are empty, and empty
        // lines carry nothing.
        const std::size_t end = line_ends.after(start);
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            if (const auto close = line.rfind(']'); close != std::string_view::npos) {
                const auto [section, first] =
                    sections_.try_emplace(lowered(trimmed(line.substr(1, close - 1))));
                entries = first ? &section->second : nullptr;
                continue;
            }
        }
        if (entries == nullptr) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        entries->push_back({trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1))});
    }
}

std::string Profile::value(std::string_view section, std::string_view key) const {
    const auto found = sections_.find(lowered(section));
    if (found == sections_.end()) return {};
    for (const Entry& entry : found->second) {
        if (same_name(entry.key, key)) return unquoted(entry.value);
    }
    return {};
}

Profile read_profile(const std::string& file) {
    FileContent content = read_whole_file(file, largest_file_size);
    return Profile(content.error == 0 ? std::move(content.bytes) : std::string());
}

std::string read_profile_string(const std::string& file, std::string_view section,
                                std::string_view key) {
    return read_profile(file).value(section, key);
}

}  // namespace kvtu
