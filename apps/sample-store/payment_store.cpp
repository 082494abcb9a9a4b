/*
 * Gets the RSA key pair of a data folder, then signs and checks content with it. The constructor
 * does all the key work: it reads or makes the private key, derives the Base64 public key from it
 * and puts that text in its own file. Later calls only read the keys, sign using the private one
 * and verify the public text. The order calls keep nothing here and go straight to the OrderStore
 * given at construction, which must outlive this object.
 */
#include "payment_store.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "foundation/digest.h"
#include "foundation/log.h"
#include "foundation/sandbox.h"

namespace sample {

namespace {

// Applies only to a key made here; one read from the folder keeps its own size.
constexpr int kKeyBits = 2048;

struct BioDeleter {
  void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioDeleter>;
struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

KeyPtr readKey(const std::filesystem::path& privatePath, const std::string& pem) {
  // The BIO reads `pem` in place without copying it, so the string must outlive the BIO.
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) throw std::runtime_error("the payment service's key in " + privatePath.string() + " does not read");
  return key;
}

// The key pair of the data folder: read, or made and written (the private key 0600) when absent.
// Stores started at once on a new folder all use the key written first: each writes its own
// beside the place and links it there, which only the first does.
KeyPtr loadOrMakeKey(const std::filesystem::path& dataDir) {
  const auto privatePath = dataDir / PaymentStore::kPrivateKeyFile;
  // A file that reads but holds no usable key makes readKey throw. No new pair takes its place,
  // since that would change the public key clients are set up with.
  if (auto pem = fnd::Sandbox::readFile(privatePath)) return readKey(privatePath, *pem);
  KeyPtr key(EVP_RSA_gen(kKeyBits));
  if (!key) throw std::runtime_error("cannot make the payment service's key");
  BioPtr bio(BIO_new(BIO_s_mem()));
  // No cipher or passphrase is given, so the PEM is unencrypted and readKey can read it back
  // without one.
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw std::runtime_error("cannot write the payment service's key");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  const std::string pem(data, static_cast<std::size_t>(size));
  // A name of this store's own (stores in one process too).
  static std::atomic<unsigned> madeCount{0};
  // Stays in the same folder because a hard link cannot cross file systems. The first key made by
  // process 4321 goes to "payment-service-key.pem.made-4321-0".
  auto made = privatePath;
  made += ".made-" + std::to_string(::getpid()) + "-" + std::to_string(madeCount++);
  if (!fnd::Sandbox::writeFileAtomically(made, pem)) throw std::runtime_error("cannot write " + made.string());
  const bool first = ::link(made.c_str(), privatePath.c_str()) == 0;
  // Saved before the unlink, which may set errno itself.
  const int error = errno;
  ::unlink(made.c_str());
  // EEXIST means another store linked its key first: the key made here is dropped and the linked
  // one read, so both sign alike.
  if (!first) {
    if (error != EEXIST) throw std::runtime_error("cannot write " + privatePath.string() + ": " + std::strerror(error));
    if (auto written = fnd::Sandbox::readFile(privatePath)) return readKey(privatePath, *written);
    throw std::runtime_error("cannot read " + privatePath.string());
  }
  fnd::log("sample-store: made the payment service's key pair in " + dataDir.string());
  return key;
}

std::string publicKeyBase64Of(EVP_PKEY* key) {
  // Given a null pointer, i2d_PUBKEY allocates the buffer itself, and OPENSSL_free has to release
  // it.
  unsigned char* der = nullptr;
  const int size = i2d_PUBKEY(key, &der);
  if (size <= 0) throw std::runtime_error("cannot encode the payment service's public key");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
  OPENSSL_free(der);
  return fnd::base64Encode(bytes);
}

}  // namespace

struct PaymentStore::Key {
  KeyPtr key;
};

PaymentStore::PaymentStore(const std::filesystem::path& dataDir, fnd::Value settings, OrderStore& orders)
    : settings_(std::move(settings)), key_(std::make_unique<Key>()), orders_(orders) {
  key_->key = loadOrMakeKey(dataDir);
  publicKey_ = publicKeyBase64Of(key_->key.get());
  // The public key beside it, for the client's setting (scripts/run reads it).
  const auto publicPath = dataDir / kPublicKeyFile;
  // A missing file compares unequal too, so the text is written when absent or different and left
  // alone when it matches.
  if (fnd::Sandbox::readFile(publicPath) != publicKey_ + "\n") fnd::Sandbox::writeFileAtomically(publicPath, publicKey_ + "\n");
}

// Defined here, where Key is complete, as the unique_ptr in the header needs that to delete it.
PaymentStore::~PaymentStore() = default;

std::string PaymentStore::sign(std::string_view content) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  std::size_t size = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key_->key.get()) != 1 ||
      EVP_DigestSignUpdate(ctx.get(), content.data(), content.size()) != 1 ||
      EVP_DigestSignFinal(ctx.get(), nullptr, &size) != 1)
    throw std::runtime_error("cannot sign");
  // The Final call without a buffer only reports the largest size: 256 bytes for a 2048-bit key,
  // which makes 344 Base64 characters. The second call signs and sets the actual size.
  std::string signature(size, '\0');
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size) != 1)
    throw std::runtime_error("cannot sign");
  signature.resize(size);
  return fnd::base64Encode(signature);
}

// Text that does not decode, or decodes to nothing, gives false rather than a throw. The digest
// must stay the one sign uses, or the store's own signatures would fail.
bool PaymentStore::verify(std::string_view content, std::string_view signatureBase64) const {
  const auto signature = fnd::base64Decode(signatureBase64);
  if (!signature || signature->empty()) return false;
  return fnd::rsaVerify(content, *signature, fnd::publicKeyPem(publicKey_), fnd::SignatureDigest::Sha1);
}

std::vector<Order> PaymentStore::orders(std::int64_t mid, bool unpaidOnly) { return orders_.orders(mid, unpaidOnly); }

std::optional<Order> PaymentStore::order(const std::string& orderSn) { return orders_.order(orderSn); }

std::optional<OrderStore::Prepayment> PaymentStore::prepayment(const std::string& prepayId) {
  return orders_.prepayment(prepayId);
}

void PaymentStore::setPrepayId(const std::string& orderSn, const std::string& prepayId, const PaymentDue& due) {
  orders_.setPrepayId(orderSn, prepayId, due);
}

bool PaymentStore::markPaid(const std::string& orderSn, const std::string& by, const std::optional<PaymentDue>& due) {
  return orders_.markPaid(orderSn, by, due);
}

}  // namespace sample
