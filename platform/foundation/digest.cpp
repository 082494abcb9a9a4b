/*
 * Turns byte strings into digests, Base64 and UUID text, and checks RSA signatures. The SHA
 * digests share one OpenSSL path, while MD5 and Base64 decoding go through mbedtls; both digest
 * paths end in the same hex formatter. A signature check flows from PEM text to a parsed key, then
 * to a verify context, with each OpenSSL object held by an owning pointer so early returns release
 * it. The functions keep no state of their own, but the OpenSSL ones load its settings before
 * their first library call. Failures come back as an empty string, nullopt or false.
 */
#include "foundation/digest.h"

#include <memory>

#include <mbedtls/base64.h>
#include <mbedtls/md5.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include "foundation/openssl_setup.h"

namespace fnd {

namespace {
std::string hexText(const unsigned char* out, std::size_t len) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(len * 2);
  for (std::size_t i = 0; i < len; ++i) {
    hex += kHex[out[i] >> 4];
    hex += kHex[out[i] & 15];
  }
  return hex;
}

std::string hexDigest(const EVP_MD* md, std::string_view bytes) {
  loadOpenSslSettings();
  // Sized for the largest digest OpenSSL offers; len then tells how many bytes were filled, 20 for
  // SHA-1 and 32 for SHA-256.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1) return {};
  return hexText(out, len);
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

std::unique_ptr<EVP_PKEY, PkeyFree> readPublicKey(std::string_view pem) {
  // Bounds the input at 1048576 bytes, which also keeps the narrowing of the size to int below
  // lossless.
  if (pem.size() > 1 << 20) return nullptr;
  // The BIO reads the caller's bytes in place without copying, so pem must stay alive until
  // parsing ends.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  if (EVP_PKEY* key = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr))
    return std::unique_ptr<EVP_PKEY, PkeyFree>(key);
  // "BEGIN RSA PUBLIC KEY" (PKCS#1).
  EVP_PKEY* key = nullptr;
  OSSL_DECODER_CTX* dctx = OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", "type-specific", "RSA",
                                                         OSSL_KEYMGMT_SELECT_PUBLIC_KEY, nullptr, nullptr);
  if (!dctx) return nullptr;
  auto data = reinterpret_cast<const unsigned char*>(pem.data());
  std::size_t len = pem.size();
  // The result can be ignored: key stays null unless decoding produced one, and callers test for
  // null.
  OSSL_DECODER_from_data(dctx, &data, &len);
  OSSL_DECODER_CTX_free(dctx);
  return std::unique_ptr<EVP_PKEY, PkeyFree>(key);
}
}  // namespace

// MD5 names the reply cache's files at start: mbedtls computes it at once, where OpenSSL's first
// use of a digest loads its provider and configuration.
std::string md5Hex(std::string_view bytes) {
  unsigned char out[16];
  if (mbedtls_md5_ret(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out) != 0) return {};
  return hexText(out, sizeof out);
}
std::string sha1Hex(std::string_view bytes) { return hexDigest(EVP_sha1(), bytes); }
std::string sha256Hex(std::string_view bytes) { return hexDigest(EVP_sha256(), bytes); }

std::string base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Going through unsigned char keeps bytes from 0x80 up from sign-extending and spilling ones
  // into the neighbouring bits of v.
  auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, cut into four 6-bit indices: "Man" gives 19, 22, 5, 46, hence
    // "TWFu".
    unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(v >> shift) & 63];
  }
  if (std::size_t rest = bytes.size() - i) {
    // One or two bytes remain, padded with zero bits: "M" alone gives indices 19 and 16, then two
    // pad characters, "TQ==".
    unsigned v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  auto src = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t needed = 0;
  // First call without a buffer learns the size; any other answer means the text is not Base64.
  int rc = mbedtls_base64_decode(nullptr, 0, &needed, src, text.size());
  // Success without a buffer means there was nothing to decode.
  if (rc == 0) return std::string();
  if (rc != MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL) return std::nullopt;
  std::string out(needed, '\0');
  std::size_t written = 0;
  if (mbedtls_base64_decode(reinterpret_cast<unsigned char*>(out.data()), out.size(), &written, src, text.size()) != 0)
    return std::nullopt;
  out.resize(written);
  return out;
}

std::string uuidString() {
  loadOpenSslSettings();
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) return {};
  // The high nibble becomes the version, 4 (0xAB turns into 0x4B); the next line sets the top two
  // bits of byte 8 to binary 10, the RFC variant.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[b[i] >> 4];
    s += kHex[b[i] & 15];
  }
  return s;
}

namespace {
bool verifyWithKey(std::string_view message, std::string_view signature, std::string_view publicKeyPem,
                   SignatureDigest digest) {
  auto key = readPublicKey(publicKeyPem);
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA || signature.empty()) return false;
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  const EVP_MD* md = digest == SignatureDigest::Sha1 ? EVP_sha1() : EVP_sha256();
  // pctx is set here and belongs to ctx, so it is not freed separately; the padding can be chosen
  // only after this call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, md, nullptr, key.get()) != 1) return false;
  if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) return false;
  // Compared with 1 because OpenSSL can report errors as negative values, which would otherwise
  // count as true.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}
}  // namespace

// Wraps verifyWithKey so that whichever early return it takes, its OpenSSL objects are already
// released when the error queue is cleared.
bool rsaVerify(std::string_view message, std::string_view signature, std::string_view publicKeyPem,
               SignatureDigest digest) {
  loadOpenSslSettings();
  bool ok = verifyWithKey(message, signature, publicKeyPem, digest);
  ERR_clear_error();  // leave no failure behind for the TLS code on this thread
  return ok;
}

std::string publicKeyPem(std::string_view base64Der) {
  std::string body;
  for (char c : base64Der)
    if (c != '\n' && c != '\r') body += c;
  std::string pem = "-----BEGIN PUBLIC KEY-----\n";
  for (std::size_t i = 0; i < body.size(); i += 76) {
    // append stops at the end of body, so 100 characters give lines of 76 and 24.
    pem.append(body, i, 76);
    pem += '\n';
  }
  pem += "-----END PUBLIC KEY-----\n";
  return pem;
}

}  // namespace fnd
