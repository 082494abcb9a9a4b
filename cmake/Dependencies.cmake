# Every outside library the project links, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SQLiteCpp REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
# The test store server (tests/support).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The sample store's HTTP server: Boost.Asio and Boost.Beast, header-only.
find_package(Boost 1.74 REQUIRED)
find_library(MBEDCRYPTO_LIBRARY mbedcrypto REQUIRED)
# The web engine stand-in: an HTML5 parser and an embeddable JavaScript engine.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(DUKTAPE REQUIRED IMPORTED_TARGET duktape)
# Line editing and history at the terminal client's prompt (BSD licensed).
pkg_check_modules(LIBEDIT REQUIRED IMPORTED_TARGET libedit)
if(TARVOMALL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TARVOMALL_BENCH OR TARVOMALL_TESTS)
  find_package(benchmark REQUIRED)
endif()
