#pragma once
// Where this clone and its build are, for the test and benchmark programs that read the source tree
// or start the built programs. Each such program gets a small source of its own, made by CMake
// (tm_build_paths), that defines the paths it uses: its other sources then compile alike in every
// clone, and a second clone finds them in the compiler cache.
namespace build_paths {

extern const char* const kSourceDir;      // the clone
extern const char* const kLayersFile;     // the layers src/CMakeLists.txt declares
extern const char* const kFuzzCorpus;     // fuzz/corpus
extern const char* const kClientProgram;  // the terminal client of this build
extern const char* const kJourneyScript;  // scripts/journey.txt

}  // namespace build_paths
