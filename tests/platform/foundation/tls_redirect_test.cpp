// Redirects from https: followed to https, refused when they would leave it. A small TLS server
// on loopback with a certificate made for the test, which the client is told to trust.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "foundation/http_client.h"
#include "support/app_test.h"

using fnd::HttpClient;
using fnd::HttpRequest;

namespace {

// A self-signed certificate for 127.0.0.1 and its key.
struct TestCertificate {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  TestCertificate() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
  }
  ~TestCertificate() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  bool writePem(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    bool ok = PEM_write_X509(f, cert) == 1;
    return std::fclose(f) == 0 && ok;
  }
};

// Answers each connection with one reply chosen by the request's path: "/final" 200, any other
// path a 302 to `redirects(path)`.
class TlsServer {
 public:
  // `onlySuite`: the one TLS 1.3 cipher suite it speaks, and no older TLS; none: OpenSSL's choice.
  TlsServer(const TestCertificate& certificate, std::function<std::string(const std::string&)> redirects,
            const char* onlySuite = nullptr)
      : redirects_(std::move(redirects)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (onlySuite) {
      SSL_CTX_set_min_proto_version(ctx_, TLS1_3_VERSION);
      SSL_CTX_set_ciphersuites(ctx_, onlySuite);
    }
    SSL_CTX_use_certificate(ctx_, certificate.cert);
    SSL_CTX_use_PrivateKey(ctx_, certificate.key);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~TlsServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    SSL_CTX_free(ctx_);
  }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  int served() const { return served_; }

 private:
  void serve() {
    while (!stop_) {
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      SSL* ssl = SSL_new(ctx_);
      SSL_set_fd(ssl, client);
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          int n = SSL_read(ssl, buf, sizeof buf);
          if (n <= 0) break;
          request.append(buf, static_cast<std::size_t>(n));
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        std::string reply = path == "/final" ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"
                                             : "HTTP/1.1 302 Found\r\nLocation: " + redirects_(path) +
                                                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        ++served_;
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(client);
    }
  }

  std::function<std::string(const std::string&)> redirects_;
  SSL_CTX* ctx_ = nullptr;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> served_{0};
  std::thread thread_;
};

class TlsRedirectTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const std::string pem = (home() / "test-ca.pem").string();
    ASSERT_TRUE(certificate_.writePem(pem));
    HttpClient::setCertificateAuthorities(pem);
  }
  void TearDown() override {
    HttpClient::shared().cancelAll();
    HttpClient::setCertificateAuthorities("");
    AppTest::TearDown();
  }
  TestCertificate certificate_;
};

TEST_F(TlsRedirectTest, ARedirectMayNotLeaveHttps) {
  store.reply("GET", "/landed", "plain");
  TlsServer server(certificate_, [&](const std::string& path) {
    return path == "/to-https" ? server.url("/final") : store.url("/landed");
  });
  HttpRequest stays("GET", server.url("/to-https"));
  stays.followRedirects = true;
  auto ok = HttpClient::shared().sendSync(stays);
  ASSERT_TRUE(ok.isSuccess()) << (ok.error ? ok.error->localizedDescription : std::to_string(ok.status));
  EXPECT_EQ(ok.body, "ok");
  EXPECT_EQ(ok.url, server.url("/final"));  // the address the reply came from
  EXPECT_FALSE(ok.header("Location"));      // the headers are the final reply's alone

  HttpRequest leaves("GET", server.url("/to-http"));
  leaves.followRedirects = true;
  auto refused = HttpClient::shared().sendSync(leaves);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, fnd::URLError::UnsupportedURL);
  EXPECT_EQ(store.count(), 0u) << "the plain http address was never asked";

  // Without following, the redirect itself is the reply.
  HttpRequest notFollowed("GET", server.url("/to-http"));
  auto reply = HttpClient::shared().sendSync(notFollowed);
  EXPECT_EQ(reply.status, 302);
  EXPECT_EQ(reply.header("Location"), store.url("/landed"));
  EXPECT_EQ(reply.url, server.url("/to-http"));
}

// A certificate the client does not trust: the transfer fails, and its reason reads as words.
TEST_F(TlsRedirectTest, AnUntrustedCertificateFailsWithItsReasonInWords) {
  TlsServer server(certificate_, [](const std::string&) { return std::string(); });
  TestCertificate other;  // trusted in its place
  const std::string pem = (home() / "other-ca.pem").string();
  ASSERT_TRUE(other.writePem(pem));
  HttpClient::setCertificateAuthorities(pem);
  auto refused = HttpClient::shared().sendSync(HttpRequest("GET", server.url("/")));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, -1202);  // the server's certificate is not trusted
  EXPECT_NE(refused.error->localizedDescription.find("certificate"), std::string::npos)
      << refused.error->localizedDescription;
}

// The system's OpenSSL configuration is read at the first TLS connection, not at the client's
// start, and still governs it: here it allows one TLS 1.3 cipher suite, and the server speaks only
// another. Run in a fresh process, where OpenSSL has not been set up yet.
TEST(OpenSslSettingsTest, TheSystemConfigurationGovernsTheFirstTlsConnection) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto firstConnection = [] {
    char folder[] = "/tmp/openssl-settings.XXXXXX";
    if (!::mkdtemp(folder)) std::exit(2);
    const std::string conf = std::string(folder) + "/openssl.cnf", pem = std::string(folder) + "/ca.pem";
    std::FILE* f = std::fopen(conf.c_str(), "w");
    std::fputs(
        "openssl_conf = openssl_init\n[openssl_init]\nssl_conf = ssl_sect\n[ssl_sect]\n"
        "system_default = system_default_sect\n[system_default_sect]\nCipherSuites = TLS_CHACHA20_POLY1305_SHA256\n",
        f);
    std::fclose(f);
    ::setenv("OPENSSL_CONF", conf.c_str(), 1);
    HttpClient::shared();  // the client's start: OpenSSL without the file
    TestCertificate certificate;
    if (!certificate.writePem(pem)) std::exit(2);
    HttpClient::setCertificateAuthorities(pem);
    TlsServer server(certificate, [](const std::string&) { return std::string(); }, "TLS_AES_256_GCM_SHA384");
    auto reply = HttpClient::shared().sendSync(HttpRequest("GET", server.url("/final")));
    std::remove(conf.c_str());
    std::remove(pem.c_str());
    ::rmdir(folder);
    std::exit(reply.error && reply.error->code == -1200 ? 0 : 1);  // a secure connection failed
  };
  EXPECT_EXIT(firstConnection(), testing::ExitedWithCode(0), "");
}

}  // namespace
