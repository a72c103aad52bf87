#pragma once

#include <openssl/types.h>

// Small RSA layer over libcrypto, PKCS #1 v1.5 padding throughout. Every call reads its
// own key and frees it; all functions are reentrant. Failures print a short message on
// standard output and leave OpenSSL's error queue for printOpenSslError.

// Size of the output buffer that every operation below expects; keys whose output
// would not fit are refused.
constexpr int RSA_OUT_BUFFER_SIZE = 4098;

// Each returns the number of bytes written to out, or -1. Keys are zero-terminated PEM
// texts: public keys in the SubjectPublicKeyInfo form ("BEGIN PUBLIC KEY"), private keys
// as PKCS #1 ("BEGIN RSA PRIVATE KEY") or unencrypted PKCS #8.
int rsaPublicEncrypt(const unsigned char* data, int length, const char* pemPublicKey,
                     unsigned char* out);
int rsaPrivateDecrypt(const unsigned char* data, int length, const char* pemPrivateKey,
                      unsigned char* out);
// Signing pair: raw PKCS #1 v1.5 type-1 blocks, no digest wrapped around the data.
int rsaPrivateEncrypt(const unsigned char* data, int length, const char* pemPrivateKey,
                      unsigned char* out);
int rsaPublicDecrypt(const unsigned char* data, int length, const char* pemPublicKey,
                     unsigned char* out);

// An RSA key read from PEM, or null; free it with EVP_PKEY_free. Encrypted private keys
// are refused (no password prompt).
EVP_PKEY* rsaKeyFromPemText(const char* pem, bool isPublic);
EVP_PKEY* rsaKeyFromPemFile(const char* path, bool isPublic);

// Prints "<text> ERROR: <earliest queued OpenSSL error>" and takes that error off the queue.
void printOpenSslError(const char* text);
