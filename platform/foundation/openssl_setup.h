#pragma once
// OpenSSL as this client starts it. The library is started without its table of error texts and
// without reading the system's OpenSSL configuration file; that file is read at the first use
// that can depend on it (a TLS connection, a digest, a signature check, random bytes), so that a
// start whose first requests are plain http does not pay for it. Either may be called from any
// thread, any number of times.

namespace fnd {

// Before the HTTP library's own set-up, which would otherwise start OpenSSL its way.
void startOpenSsl();
// Before any use of OpenSSL other than plain http transfers.
void loadOpenSslSettings();

}  // namespace fnd
