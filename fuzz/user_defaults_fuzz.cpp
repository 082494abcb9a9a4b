// The user-defaults file as the store loads it at start: any file content loads (an unusable one
// as an empty store, the file kept aside) and every typed reading of what loaded answers without a
// fault.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/log.h"
#include "foundation/user_defaults.h"
#include "fuzz_target.h"

TARVOMALL_FUZZ_TARGET(user_defaults) {
  // A folder of its own: a damaged file is moved aside next to the store's file, and the folder
  // goes with everything in it after each input.
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarvomall-fuzz-defaults-" + std::to_string(::getpid()));
  static const std::filesystem::path file = folder / "defaults.plist";
#ifdef TARVOMALL_LIBFUZZER
  // The line each damaged file logs would bury the fuzzer's own output.
  static const bool quiet = (fnd::setLogSink([](std::string_view) {}), true);
  (void)quiet;
#endif
  std::filesystem::create_directories(folder);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fnd::UserDefaults defaults(file);
  const fnd::Value all = defaults.dictionaryRepresentation();
  fuzzCheck(all.is_object(), "the store is a dictionary");
  for (const auto& [key, value] : all.items()) {
    fuzzCheck(defaults.objectForKey(key) && fuzzSame(*defaults.objectForKey(key), value), "a loaded key reads back");
    (void)defaults.stringForKey(key);
    (void)defaults.integerForKey(key);
    (void)defaults.doubleForKey(key);
    (void)defaults.boolForKey(key);
    (void)defaults.arrayForKey(key);
    (void)defaults.dictionaryForKey(key);
    (void)defaults.dataForKey(key);
    (void)defaults.dateForKey(key);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
