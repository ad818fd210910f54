/*
 * Writes three small files below a host folder, the last a zip archive with one entry, which bears
 * the artwork's file name but holds the other bytes.
 */
#include "devicebuilder/PhoneAppArtwork.h"

#include <zip.h>

#include <filesystem>
#include <fstream>

#include "devicebuilder/DeviceDatabases.h"

namespace PhoneAppArtwork {

namespace {

bool writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

bool write(const std::string& hostRoot) {
    const std::filesystem::path artwork = DeviceDatabases::hostPath(hostRoot, kArtworkPath);
    if (!writeBytes(artwork, kOriginalBytes) || !writeBytes(artwork.string() + ".org", kOriginalBytes))
        return false;
    const std::filesystem::path archive = DeviceDatabases::hostPath(hostRoot, kArchivePath);
    std::error_code ec;
    std::filesystem::create_directories(archive.parent_path(), ec);
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    // The zip source only refers to this buffer (last argument 0) and libzip reads it in
    // zip_close, so it must live until then.
    const std::string clean = kCleanBytes;
    zip_source_t* source = zip_source_buffer(zip, clean.data(), clean.size(), 0);
    if (!source || zip_file_add(zip, artwork.filename().c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        // The archive owns the source only once zip_file_add has succeeded; before that it is
        // freed here.
        zip_source_free(source);
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

}  // namespace PhoneAppArtwork
