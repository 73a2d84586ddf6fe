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
#include <vector>

namespace kvtu {

// The longest value a read returns; longer values are cut to it.
inline constexpr std::size_t profile_value_limit = 2047;

// A profile's content, split once into its sections and their entries, so that any number of
// look-ups cost no further pass over the text. Holds views into its own copy of the content,
// so it is neither copied nor moved.
class Profile {
  public:
    explicit Profile(std::string content);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The value of `key` in `section`, without the blanks around it and without one pair of
    // enclosing quotation marks (double or single), cut to profile_value_limit bytes. A missing
    // section or key reads as the empty text.
    std::string value(std::string_view section, std::string_view key) const;

  private:
    struct Entry {
        std::string_view key;
        std::string_view value;
    };
    std::string content_;
    // By section name in lower case; the entries in the order of the file.
    std::unordered_map<std::string, std::vector<Entry>> sections_;
};

// The profile file as a Profile: empty when the file is missing, no regular file, over 16 MiB or
// unreadable.
Profile read_profile(const std::string& file);

// One value of a profile file, as Profile::value reads it.
std::string read_profile_string(const std::string& file, std::string_view section,
                                std::string_view key);

}  // namespace kvtu
