// The test programs of the store client start here: the client is put together once, as the app
// does at launch, before any test runs.
#include <gtest/gtest.h>

#include "app/ClientSetup.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  mall::setUpClient();
  return RUN_ALL_TESTS();
}
