// Builds an SQLite database from a file of SQL statements:
//
//     make-database <database> <statements.sql>
//
// The database is written beside its place and renamed over it once every
// statement ran, so a failed build leaves no half database behind.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/SQLiteDatabase.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-database <database> <statements.sql>\n");
        return 2;
    }
    const std::filesystem::path target = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const std::string statements((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "make-database: cannot read %s\n", argv[2]);
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    const std::filesystem::path building = target.string() + ".building";
    std::filesystem::remove(building, ec);
    {
        SQLiteDatabase db;
        if (!db.open(building.string(), SQLiteDatabase::OpenMode::ReadWriteCreate) ||
            !db.transaction([&] { return db.execute(statements); })) {
            std::fprintf(stderr, "make-database: %s: %s\n", argv[2], db.errorMessage().c_str());
            std::filesystem::remove(building, ec);
            return 1;
        }
    }
    std::filesystem::rename(building, target, ec);
    if (ec) {
        std::fprintf(stderr, "make-database: cannot write %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    return 0;
}
