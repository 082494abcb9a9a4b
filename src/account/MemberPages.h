#pragma once
// The member's own pages, registered by class name for the member centre and the settings page.
namespace mall {

// "PasswordChangeViewController", "FeedbackCtr", "PersonalChangeViewController",
// "QuestionnairesCtr", "MessageListViewController" and
// "AboutViewController" (from its storyboard).
void registerMemberPageScreens();

}  // namespace mall
