// Makes a signing key pair for the update tests in the build folder:
//     make-update-test-key OUT_DIR
// writes OUT_DIR/UpdateTestKey.h (the public key as the build setting the
// settings app takes) and OUT_DIR/secret.key (the secret key, 0600), so no
// key is ever part of the sources.

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || sodium_init() < 0) {
        std::fputs("usage: make-update-test-key OUT_DIR\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
    const std::string secretPath = folder + "/secret.key";
    {
        std::ofstream secret(secretPath, std::ios::binary | std::ios::trunc);
        secret.write(reinterpret_cast<const char*>(secretKey), sizeof secretKey);
        if (!secret)
            return 1;
    }
    ::chmod(secretPath.c_str(), 0600);
    std::ofstream header(folder + "/UpdateTestKey.h", std::ios::trunc);
    header << "#pragma once\n#define VELQO_UPDATE_PUBLIC_KEY \"" << hex << "\"\n";
    return header ? 0 : 1;
}
