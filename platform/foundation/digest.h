#pragma once
// Digests, codecs and signatures: MD5 (mbedtls) / SHA-1 / SHA-256 (OpenSSL EVP) in lower-case hexadecimal,
// Base64 (decoding through mbedtls), random UUID text and RSA PKCS#1 v1.5 signature checks.

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Digests of the bytes, as lower-case hexadecimal (32, 40 and 64 digits).
std::string md5Hex(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

// Base64 of the bytes (RFC 4648, standard alphabet, padded, one line).
std::string base64Encode(std::string_view bytes);
// Decodes Base64 with the mbedtls decoder (line breaks are allowed between lines).
// Nothing for text that is not Base64; empty bytes for the empty text.
std::optional<std::string> base64Decode(std::string_view text);

// A new random (version 4) UUID as 36 characters with upper-case hexadecimal digits.
std::string uuidString();

enum class SignatureDigest { Sha1, Sha256 };

// Whether `signature` (raw bytes) is a valid RSA PKCS#1 v1.5 signature of `message` under the
// public key in PEM form ("BEGIN PUBLIC KEY" or "BEGIN RSA PUBLIC KEY"), held in memory. Any
// fault (a key that does not read, a key that is not RSA, a bad signature) gives false.
bool rsaVerify(std::string_view message, std::string_view signature, std::string_view publicKeyPem,
               SignatureDigest digest = SignatureDigest::Sha1);

// The PEM form of a public key given as one Base64 text of its DER bytes: line breaks of the
// text dropped, cut into lines of 76 characters between the public-key marker lines.
std::string publicKeyPem(std::string_view base64Der);

}  // namespace fnd
