/*
 * Declares one registration function for each group of handlers and runs them in turn on a single
 * Routes table, which the caller owns and passes by reference. Each function adds its group's
 * methods, paths and handlers with routes.add; handlers can be static in their own source file,
 * because the table is how requests reach them. A group needs both a declaration and a call here:
 * a declaration without its call still compiles, and that group's paths are then missing from the
 * table.
 */
#pragma once
// The routes of each file of handlers/, added to a store's routes by the function of that file;
// addStoreRoutes adds them all (a store does when it is made). A new file of handlers adds its
// function here.
#include "sample_store.h"

namespace sample {

void addAddressesRoutes(Routes& routes);
void addAftersalesRoutes(Routes& routes);
void addAuthRoutes(Routes& routes);
void addCartRoutes(Routes& routes);
void addCategoryGoodsRoutes(Routes& routes);
void addCheckoutRoutes(Routes& routes);
void addCouponsRoutes(Routes& routes);
void addFavouritesRoutes(Routes& routes);
void addGiftcardCheckoutRoutes(Routes& routes);
void addGiftcardsRoutes(Routes& routes);
void addHomeRoutes(Routes& routes);
void addHomePagesRoutes(Routes& routes);
void addImagesRoutes(Routes& routes);
void addInvoicesRoutes(Routes& routes);
void addMallHomeRoutes(Routes& routes);
void addMemberRoutes(Routes& routes);
void addMemberProfileRoutes(Routes& routes);
void addNavigationRoutes(Routes& routes);
void addNoticesRoutes(Routes& routes);
void addOrderReviewsRoutes(Routes& routes);
void addOrdersRoutes(Routes& routes);
void addPaymentRoutes(Routes& routes);
void addProductsRoutes(Routes& routes);
void addPromotionRoutes(Routes& routes);
void addRegionsRoutes(Routes& routes);
void addReviewsRoutes(Routes& routes);
void addSearchRoutes(Routes& routes);
void addSmsRoutes(Routes& routes);
void addSocialServiceRoutes(Routes& routes);
void addStoryRoutes(Routes& routes);
void addSystoolsRoutes(Routes& routes);
void addWebPagesRoutes(Routes& routes);

// Defined in the header, so it must be inline: several source files may include it without a
// duplicate definition at link time. The calls keep the order of the declarations above, which
// makes a left-out group easy to spot. Each call may add several routes; addSearchRoutes, for
// example, adds five and addStoryRoutes one.
inline void addStoreRoutes(Routes& routes) {
  addAddressesRoutes(routes);
  addAftersalesRoutes(routes);
  addAuthRoutes(routes);
  addCartRoutes(routes);
  addCategoryGoodsRoutes(routes);
  addCheckoutRoutes(routes);
  addCouponsRoutes(routes);
  addFavouritesRoutes(routes);
  addGiftcardCheckoutRoutes(routes);
  addGiftcardsRoutes(routes);
  addHomeRoutes(routes);
  addHomePagesRoutes(routes);
  addImagesRoutes(routes);
  addInvoicesRoutes(routes);
  addMallHomeRoutes(routes);
  addMemberRoutes(routes);
  addMemberProfileRoutes(routes);
  addNavigationRoutes(routes);
  addNoticesRoutes(routes);
  addOrderReviewsRoutes(routes);
  addOrdersRoutes(routes);
  addPaymentRoutes(routes);
  addProductsRoutes(routes);
  addPromotionRoutes(routes);
  addRegionsRoutes(routes);
  addReviewsRoutes(routes);
  addSearchRoutes(routes);
  addSmsRoutes(routes);
  addSocialServiceRoutes(routes);
  addStoryRoutes(routes);
  addSystoolsRoutes(routes);
  addWebPagesRoutes(routes);
}

}  // namespace sample
