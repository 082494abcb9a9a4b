// The camera permission stand-in: the question stays open until the shopper answers it.
#include "services/camera_authorization.h"

#include <vector>

#include "support/app_test.h"

using sdk::CameraAuthorization;
using Status = sdk::CameraAuthorizationStatus;

namespace {

using CameraAuthorizationTest = AppTest;

TEST_F(CameraAuthorizationTest, QuestionWaitsForTheShoppersAnswer) {
  EXPECT_EQ(CameraAuthorization::status(), Status::NotDetermined);
  std::vector<bool> answers;
  CameraAuthorization::requestAccess([&](bool granted) { answers.push_back(granted); });
  CameraAuthorization::requestAccess([&](bool granted) { answers.push_back(granted); });
  // A minute of the loop's time, so that an answer given by some timer would show.
  loop().advance(60);
  EXPECT_TRUE(answers.empty()) << "nothing is granted on its own";
  EXPECT_EQ(CameraAuthorization::pendingRequests(), 2u);

  // One answer settles every waiting question and returns how many there were.
  EXPECT_EQ(CameraAuthorization::answer(false), 2u);
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
  EXPECT_EQ(CameraAuthorization::status(), Status::Denied);
  EXPECT_EQ(CameraAuthorization::pendingRequests(), 0u);

  // Once decided, a question is answered at once with the standing answer.
  CameraAuthorization::requestAccess([&](bool granted) { answers.push_back(granted); });
  // Changes the standing answer only; completions already called are not called again.
  CameraAuthorization::setStatus(Status::Authorized);
  CameraAuthorization::requestAccess([&](bool granted) { answers.push_back(granted); });
  CameraAuthorization::setStatus(Status::Restricted);
  CameraAuthorization::requestAccess([&](bool granted) { answers.push_back(granted); });
  // Two answered together, then one under each of Denied, Authorized and Restricted. Only
  // Authorized grants.
  EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true, false}));
}

// The status must be decided before the completions run. The inner question then gets its answer
// at once instead of joining the queue being emptied, which is why the count is 1 while two
// answers arrive.
TEST_F(CameraAuthorizationTest, AnswerMayBeAskedAgainFromItsCompletion) {
  std::vector<bool> answers;
  CameraAuthorization::requestAccess([&](bool granted) {
    answers.push_back(granted);
    CameraAuthorization::requestAccess([&](bool again) { answers.push_back(again); });
  });
  EXPECT_EQ(CameraAuthorization::answer(true), 1u);
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(CameraAuthorization::status(), Status::Authorized);
}

}  // namespace
