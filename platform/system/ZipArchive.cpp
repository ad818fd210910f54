#include "system/ZipArchive.h"

#include <zip.h>

#include <memory>

#include "foundation/DevicePaths.h"
#include "foundation/NSFileManager.h"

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
                                            const std::string& destination) {
    if (!isPlainName(entryName))
        return Result::kRefusedName;
    ArchivePtr archive = openArchive(archivePath);
    if (!archive)
        return Result::kNoArchive;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.get(), entryName.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return Result::kNoEntry;
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), stat.index, 0));
    if (!file)
        return Result::kReadFailed;
    std::string bytes(stat.size, '\0');
    zip_uint64_t done = 0;
    while (done < stat.size) {
        zip_int64_t got = zip_fread(file.get(), bytes.data() + done, stat.size - done);
        if (got <= 0)
            return Result::kReadFailed;
        done += static_cast<zip_uint64_t>(got);
    }
    return NSFileManager::writeAtomically(destination, bytes) ? Result::kExtracted : Result::kWriteFailed;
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
