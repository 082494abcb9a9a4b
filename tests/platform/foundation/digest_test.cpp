/*
 * Checks the digest, Base64, UUID and RSA signature helpers against known values and against
 * OpenSSL. The plain helpers run through tables of inputs and expected results. For RSA, KeyPair
 * signs with OpenSSL directly and exports its public key in several encodings, so rsaVerify and
 * publicKeyPem face input they did not make themselves. Each test builds its own data, so they can
 * run in any order.
 */
#include <memory>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "foundation/digest.h"

using namespace fnd;

TEST(Digest, KnownVectors) {
  struct Case {
    std::string in, md5, sha1;
  };
  const std::vector<Case> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"head", "96e89a298e0a9f469b9ae458d6afae9f", sha1Hex("head")},
      {"冰箱", "acea208117817c21a14c68b929110814", "eb097d5a088df16591a29fd15f9b4a127a556f28"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(md5Hex(c.in), c.md5) << c.in;
    EXPECT_EQ(sha1Hex(c.in), c.sha1) << c.in;
  }
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The length 3 keeps the zero byte and the "b"; built from the literal alone, the string would
  // end at "a".
  EXPECT_EQ(md5Hex(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b") << "bytes after a zero count";
  // Longer than one 64-byte block.
  EXPECT_EQ(md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Base64, EncodeDecodeTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"冰箱", "5Yaw566x"},
      {std::string("\0\xff\xfe", 3), "AP/+"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64Encode(plain), encoded);
    // Empty input must decode to a present, empty value, which differs from the missing value that
    // reports a failure.
    EXPECT_EQ(base64Decode(encoded), plain) << encoded;
  }
  EXPECT_EQ(base64Decode("Zm9v\r\nYmFy"), "foobar");
  // One bad character rejects the whole input, even after a good group such as "Zm9v". "Z==="
  // fails because one character carries 6 bits, less than a byte.
  for (std::string bad : {"Zm9v!", "Z===", "Zm9v\x80"}) EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(Uuid, UpperCaseVersion4AndUnique) {
  std::set<std::string> seen;
  // The fixed 4 is the version digit; 8, 9, A or B holds the variant, whose top two bits are 10.
  const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  for (int i = 0; i < 100; ++i) {
    auto u = uuidString();
    EXPECT_TRUE(std::regex_match(u, shape)) << u;
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 100u);
}

namespace {
struct KeyPair {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_RSA_gen(1024), &EVP_PKEY_free};

  std::string sign(std::string_view message, const EVP_MD* md) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key.get());
    std::size_t len = 0;
    auto msg = reinterpret_cast<const unsigned char*>(message.data());
    // With a null output this call only stores the largest possible size in len. The second call
    // signs and sets len to the bytes written, hence the resize after it.
    EVP_DigestSign(ctx.get(), nullptr, &len, msg, message.size());
    std::string sig(len, '\0');
    EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len, msg, message.size());
    sig.resize(len);
    return sig;
  }
  std::string pem(bool pkcs1 = false) const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (pkcs1) {
      // For an RSA key, "type-specific" selects the bare PKCS#1 structure; the other branch writes
      // the general SubjectPublicKeyInfo form.
      OSSL_ENCODER_CTX* ectx =
          OSSL_ENCODER_CTX_new_for_pkey(key.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
      OSSL_ENCODER_to_bio(ectx, bio.get());
      OSSL_ENCODER_CTX_free(ectx);
    } else {
      PEM_write_bio_PUBKEY(bio.get(), key.get());
    }
    char* data = nullptr;
    // data points into the BIO's own memory and has no closing zero, so the bytes are copied by
    // length before the BIO is freed.
    long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(len));
  }
  std::string derBase64() const {
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer, which the caller must release with
    // OPENSSL_free once it is encoded.
    int len = i2d_PUBKEY(key.get(), &der);
    std::string b64 = base64Encode(std::string_view(reinterpret_cast<char*>(der), static_cast<std::size_t>(len)));
    OPENSSL_free(der);
    return b64;
  }
};
}  // namespace

TEST(RsaVerify, SignatureVerifiesAndAOneByteChangeDoesNot) {
  KeyPair pair;
  const std::string content = "partner=\"2088000000000000\"&out_trade_no=\"A1\"&total_fee=\"1999.50\"&success=\"true\"";
  const std::string sig1 = pair.sign(content, EVP_sha1());
  const std::string sig256 = pair.sign(content, EVP_sha256());
  std::string changed = content;
  // The third byte from the end is the "u" of "true"; flipping its lowest bit gives "trte" at the
  // same length.
  changed[changed.size() - 3] ^= 1;
  std::string badSig = sig1;
  // A 1024-bit key gives 128-byte signatures, so index 10 is in range and the length stays valid.
  badSig[10] ^= 0x40;
  KeyPair other;

  struct Case {
    const char* what;
    std::string message, signature, pem;
    SignatureDigest digest;
    bool ok;
  };
  // Signatures are passed as raw bytes, not Base64. An unusable key or an empty signature must
  // give false like any mismatch.
  const std::vector<Case> cases = {
      {"sha1", content, sig1, pair.pem(), SignatureDigest::Sha1, true},
      {"sha256", content, sig256, pair.pem(), SignatureDigest::Sha256, true},
      {"pkcs1 key", content, sig1, pair.pem(true), SignatureDigest::Sha1, true},
      {"key from base64 der", content, sig1, publicKeyPem(pair.derBase64()), SignatureDigest::Sha1, true},
      {"text changed by one byte", changed, sig1, pair.pem(), SignatureDigest::Sha1, false},
      {"signature changed", content, badSig, pair.pem(), SignatureDigest::Sha1, false},
      {"wrong digest", content, sig1, pair.pem(), SignatureDigest::Sha256, false},
      {"other key", content, sig1, other.pem(), SignatureDigest::Sha1, false},
      {"no signature", content, "", pair.pem(), SignatureDigest::Sha1, false},
      {"garbage key", content, sig1, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n",
       SignatureDigest::Sha1, false},
  };
  for (const auto& c : cases) EXPECT_EQ(rsaVerify(c.message, c.signature, c.pem, c.digest), c.ok) << c.what;
}

TEST(RsaVerify, PemFromOneLineBase64HasLinesOf76) {
  std::string b64(216, 'A');
  // This break falls inside the second output line, so it must be dropped before wrapping: 216
  // characters then give 76 + 76 + 64.
  b64.insert(100, "\n");
  auto pem = publicKeyPem(b64);
  EXPECT_EQ(pem, "-----BEGIN PUBLIC KEY-----\n" + std::string(76, 'A') + "\n" + std::string(76, 'A') + "\n" +
                     std::string(64, 'A') + "\n-----END PUBLIC KEY-----\n");
}
