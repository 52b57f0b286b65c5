#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>

// The functions of OpenSSL's libcrypto this program uses, from the library
// loaded on first use. Most starts encrypt nothing (no stored secret yet),
// and linking the library would map and relocate it, about 1.4 MB resident,
// before the first line of the program runs. Only the declarations of the
// OpenSSL headers are used: every call goes through this table.
struct LibCrypto {
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free = nullptr;
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl = nullptr;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex = nullptr;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate = nullptr;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex = nullptr;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex = nullptr;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex = nullptr;
    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm = nullptr;
    decltype(&::EVP_aes_256_ctr) EVP_aes_256_ctr = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::PKCS5_PBKDF2_HMAC) PKCS5_PBKDF2_HMAC = nullptr;
    decltype(&::CRYPTO_memcmp) CRYPTO_memcmp = nullptr;

    // The table, loading the library at the first call; nullptr (logged
    // once) when the library or one of its functions cannot be found, so
    // every use fails as an OpenSSL error would.
    static const LibCrypto* get();
};
