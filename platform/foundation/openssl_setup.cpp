#include "foundation/openssl_setup.h"

#include <mutex>

#include <openssl/conf.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "foundation/log.h"

namespace fnd {

// OpenSSL's start reads its configuration file (0.8 ms and a dozen page faults at a start) and
// loads its table of error texts (0.6 ms and twenty faults). The texts are left out for good: a
// certificate that fails keeps its reason in words (libcurl words those itself), other TLS
// failures name OpenSSL's library and reason by number ("error:0A00010B:lib(20)::reason(267)",
// which `openssl errstr` reads). The configuration is read later, by loadOpenSslSettings, with
// the flags OpenSSL's own start uses. Nor is the table of the ciphers' old names filled (0.2 ms
// at a start): TLS fetches its ciphers from OpenSSL's provider, and nothing here looks a cipher
// up by its name (an encrypted PEM key would).
void startOpenSsl() {
  static std::once_flag once;
  std::call_once(once, [] {
    OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS |
                         OPENSSL_INIT_NO_LOAD_CONFIG | OPENSSL_INIT_NO_ADD_ALL_CIPHERS,
                     nullptr);
  });
}

void loadOpenSslSettings() {
  static std::once_flag once;
  std::call_once(once, [] {
    startOpenSsl();
    ERR_set_mark();
    OPENSSL_load_builtin_modules();  // the file's sections for TLS, providers, engines and the like
    if (CONF_modules_load_file(nullptr, nullptr,
                               CONF_MFLAGS_DEFAULT_SECTION | CONF_MFLAGS_IGNORE_MISSING_FILE |
                                   CONF_MFLAGS_IGNORE_RETURN_CODES) <= 0)
      log("OpenSSL: the system's configuration file could not be applied; its defaults are used");
    ERR_pop_to_mark();  // nothing left behind for the TLS code on this thread
  });
}

}  // namespace fnd
