/*
 * Replaces a file by writing a hidden temporary beside it, setting its group and mode, flushing it
 * and renaming it over the target, then syncing the folder; temporary names follow one pattern so
 * that remove_left_temporaries can delete those of killed writers. Reads go through
 * read_file_in_pieces, which refuses non-regular and oversized files before reading and passes
 * each 32 KiB piece to a callback; read_whole_file and read_file_or_raise build on it.
 * make_folders creates missing folders by recursion, the topmost missing one first.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "errors.h"

namespace kvtu {

namespace {

constexpr std::string_view temporary_letters = "XXXXXX";

// For "/etc/app.conf" the prefix is ".app.conf.", so temporaries are hidden files such as
// ".app.conf.XXXXXX" beside the target, on the same file system, which rename needs.
std::string temporary_prefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".";
}

// The name that mkostemp makes of the pattern: the prefix and six letters or digits.
bool temporary_name_of(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + temporary_letters.size() || !name.starts_with(prefix)) {
        return false;
    }
    for (char c : name.substr(prefix.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// The rename itself is only durable once the folder's entry is on disk.
void sync_folder(const std::filesystem::path& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

bool write_all(int descriptor, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

ReplaceStep replace_file(const std::filesystem::path& path, std::string_view content, mode_t mode,
                         std::optional<gid_t> group) {
    std::filesystem::path folder = path.parent_path();
    std::string temporary =
        (folder / (temporary_prefix(path) + std::string(temporary_letters))).string();
    // mkostemp creates the file with permissions 0600 and writes the chosen letters into the
    // buffer of `temporary`, which later steps use as the real name.
    int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return ReplaceStep::create;
    // An owner of -1 leaves the owner unchanged; errno is saved because close and unlink may
    // overwrite it before the caller reads it.
    if (group && ::fchown(descriptor, static_cast<uid_t>(-1), *group) != 0) {
        int error = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        errno = error;
        return ReplaceStep::create;
    }
    // fchmod is not subject to the umask, so the file gets exactly `mode`; the fsync before the
    // rename keeps a crash from leaving the new name on empty content.
    bool written = ::fchmod(descriptor, mode) == 0 && write_all(descriptor, content) &&
                   ::fsync(descriptor) == 0;
    int error = written ? 0 : errno;
    // A close failure counts only when nothing failed earlier, so errno reports the first step
    // that failed.
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    // The temporary sits in the same folder, so rename replaces the target in one step; readers
    // see the old file or the new one, never a partial one.
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        errno = error;
        return ReplaceStep::write;
    }
    sync_folder(folder);
    return ReplaceStep::done;
}

bool replace_file_atomically(const std::filesystem::path& path, std::string_view content,
                             mode_t mode) {
    return replace_file(path, content, mode) == ReplaceStep::done;
}

void remove_left_temporaries(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    const std::string prefix = temporary_prefix(path);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (temporary_name_of(name, prefix)) ::unlink(entry->path().c_str());
    }
}

FileContent read_whole_file(const std::filesystem::path& path, std::optional<std::size_t> largest) {
    return read_file_in_pieces(path, largest, [](std::string&) {});
}

FileContent read_file_in_pieces(const std::filesystem::path& path,
                                std::optional<std::size_t> largest,
                                const std::function<void(std::string& pending)>& take) {
    FileContent result;
    // Without O_NONBLOCK a FIFO at the path would block the open until some writer came.
    int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT) result.error = errno;
        return result;
    }
    result.exists = true;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        result.error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        result.regular = false;
        result.error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    } else if (largest && static_cast<unsigned long long>(status.st_size) > *largest) {
        result.error = EFBIG;
    }
    if (result.error != 0) {
        ::close(descriptor);
        return result;
    }
    // Read straight into the pending bytes, a piece that stays in the processor's cache at a
    // time for a reader that uses what it gets.
    constexpr std::size_t piece = 32 * 1024;
    std::size_t total = 0;
    for (;;) {
        const std::size_t held = result.bytes.size();
        result.bytes.resize(held + piece);
        const ssize_t count = ::read(descriptor, result.bytes.data() + held, piece);
        // Shrinks the string back to what was really read: with held 100 and count -1 it returns
        // to 100 bytes before retrying or stopping.
        result.bytes.resize(held + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count < 0) {
            if (errno == EINTR) continue;
            result.error = errno;
            break;
        }
        if (count == 0) break;
        total += static_cast<std::size_t>(count);
        if (largest && total > *largest) {
            result.error = EFBIG;
            break;
        }
        take(result.bytes);
    }
    // On failure the bytes are dropped, so a caller never takes partial content for the file.
    if (result.error != 0) result.bytes.clear();
    ::close(descriptor);
    return result;
}

std::string read_file_or_raise(const std::string& path, std::optional<std::size_t> largest) {
    FileContent file = read_whole_file(path, largest);
    if (file.error != 0) throw FileError(cannot_open_file_message(path, file.error));
    if (!file.exists) throw FileError(cannot_open_file_message(path, ENOENT));
    return std::move(file.bytes);
}

bool make_folders(const std::filesystem::path& folder, mode_t mode) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
    if (errno != ENOENT) return false;
    std::filesystem::path parent = folder.parent_path();
    // Recursion stops at the root, whose parent is itself, and at the empty parent of a relative
    // path: for "a/b", "a" is created first.
    if (parent != folder && !parent.empty() && !make_folders(parent, mode)) return false;
    // EEXIST counts as success, for a folder that another process created between the stat and the
    // mkdir.
    return ::mkdir(folder.c_str(), mode) == 0 || errno == EEXIST;
}

}  // namespace kvtu
