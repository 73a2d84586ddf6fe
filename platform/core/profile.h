#pragma once
// Reading of profile (ini) files, such as a skin's styleconfig.ini: "[section]" lines open a
// section, "key=value" lines are its entries. Names of sections and keys match regardless of
// ASCII case and of the blanks around them ("[ font_settings ]" is the section font_settings);
// the first section and the first entry of a name win. Lines beginning with ";" and lines
// without "=" carry no entry. CR, LF and CR LF all end a line, also mixed in one file; a UTF-8
// byte order mark at the start is skipped. Texts keep their bytes as they are in the file.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvtu {

// The longest value a read returns; longer values are cut to it.
inline constexpr std::size_t profile_value_limit = 2047;

// The sections that a reader asks a profile for, by name.
using ProfileSections = std::vector<std::string_view>;

// The entries of the asked sections of a profile, taken from it in one pass: any number of
// look-ups then cost no further reading. The lines of other sections are passed over without
// being taken apart, so a large file of sections that nobody asks for costs little more than
// its reading.
class Profile {
  public:
    // Reads the file. A missing or unreadable file (one over 16 MiB included) reads as empty.
    Profile(const std::string& file, const ProfileSections& sections);
    // A profile's content already in memory.
    static Profile of_content(std::string_view content, const ProfileSections& sections);

    // The value of `key` in `section`, without the blanks around it and without one pair of
    // enclosing quotation marks (double or single), cut to profile_value_limit bytes. A missing
    // section or key, and any section that was not asked for, reads as the empty text.
    std::string value(std::string_view section, std::string_view key) const;

  private:
    struct Section {
        bool seen = false;  // only the first section of a name is read
        std::vector<std::pair<std::string, std::string>> entries;
    };

    explicit Profile(const ProfileSections& sections);
    // Takes the complete lines from the front of `pending` (all of it when `last`), leaving the
    // rest, which begins a line, for the next call.
    void take_lines(std::string& pending, bool last);
    // From the front of `text`, which begins a line; returns how much was used.
    std::size_t take(std::string_view text, bool last);
    void take_line(std::string_view line);

    // By name in lower case.
    std::unordered_map<std::string, Section> sections_;
    // The section whose entries are being read; none before the first section and in sections
    // that were not asked for or came before.
    Section* reading_ = nullptr;
    bool at_start_ = true;
};

// One value of a profile file, as Profile reads it.
std::string read_profile_string(const std::string& file, std::string_view section,
                                std::string_view key);

}  // namespace kvtu
