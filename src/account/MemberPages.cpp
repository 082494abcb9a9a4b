/*
 * Ties each member page's class name to a way of building it, so that other screens can open the
 * page by name without including its class.
 */
#include "account/MemberPages.h"

#include "account/AboutPages.h"
#include "account/FeedbackCtr.h"
#include "account/PasswordChangeViewController.h"
#include "account/PersonalChangeViewController.h"
#include "kit/ScreenRegistry.h"
#include "ui/scene.h"

namespace mall {

void registerMemberPageScreens() {
  ScreenRegistry::registerScreen<PasswordChangeViewController>("PasswordChangeViewController");
  ScreenRegistry::registerScreen<FeedbackCtr>("FeedbackCtr");
  ScreenRegistry::registerScreen<PersonalChangeViewController>("PersonalChangeViewController");
  ScreenRegistry::registerScreen<QuestionnairesCtr>("QuestionnairesCtr");
  ScreenRegistry::registerScreen<MessageListViewController>("MessageListViewController");
  // The "AboutViewController" factory instantiates from a storyboard, so the storyboard has to be
  // registered before that factory runs.
  registerAboutStoryboard();
  ScreenRegistry::registerScreen("AboutViewController", [](const fnd::AnyMap&) {
    return ui::Storyboard::instantiate(AboutViewController::kStoryboard, AboutViewController::kStoryboard);
  });
}

}  // namespace mall
