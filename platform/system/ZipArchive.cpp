#include "system/ZipArchive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <memory>

#include "foundation/AtomicFile.h"
#include "foundation/DevicePaths.h"

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

ArchivePtr openArchive(const std::string& archivePath) {
    int error = 0;
    return ArchivePtr(zip_open(DevicePaths::map(archivePath).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
}

bool isPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

ZipArchive::Result ZipArchive::extractEntry(const std::string& archivePath, const std::string& entryName,
                                            const std::string& destination, std::uint64_t maxBytes) {
    if (!isPlainName(entryName))
        return Result::kRefusedName;
    // The archive itself first: libzip reads its whole directory when it opens it.
    struct stat file {};
    if (::stat(DevicePaths::map(archivePath).c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return Result::kNoArchive;
    if (static_cast<std::uint64_t>(file.st_size) > maxBytes)
        return Result::kTooLarge;
    ArchivePtr archive = openArchive(archivePath);
    if (!archive)
        return Result::kNoArchive;

    // What every entry says it holds, before anything is unpacked.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t entry;
        zip_stat_init(&entry);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &entry) != 0 ||
            !(entry.valid & ZIP_STAT_SIZE))
            return Result::kReadFailed;
        if (entry.size > maxBytes - total)
            return Result::kTooLarge;
        total += entry.size;
    }

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.get(), entryName.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return Result::kNoEntry;
    std::unique_ptr<zip_file_t, FileCloser> entry(zip_fopen_index(archive.get(), stat.index, 0));
    if (!entry)
        return Result::kReadFailed;
    AtomicFile out;
    if (!out.open(destination))
        return Result::kWriteFailed;
    std::vector<char> buffer(64 * 1024);
    zip_uint64_t done = 0;
    for (;;) {
        // One byte past what is left shows an entry that holds more than it says.
        const zip_uint64_t want = std::min<zip_uint64_t>(buffer.size(), stat.size - done + 1);
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), want);
        if (got < 0)
            return Result::kReadFailed;
        if (got == 0)
            break;
        done += static_cast<zip_uint64_t>(got);
        if (done > stat.size)
            return Result::kReadFailed;
        if (!out.write(buffer.data(), static_cast<std::size_t>(got)))
            return Result::kWriteFailed;
    }
    if (done != stat.size)
        return Result::kReadFailed;
    return out.commit() ? Result::kExtracted : Result::kWriteFailed;
}

std::vector<std::string> ZipArchive::entryNames(const std::string& archivePath) {
    std::vector<std::string> names;
    ArchivePtr archive = openArchive(archivePath);
    if (!archive)
        return names;
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0))
            names.emplace_back(name);
    }
    return names;
}
