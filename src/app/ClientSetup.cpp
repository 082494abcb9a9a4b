#include "app/ClientSetup.h"

#include "account/AccountScreens.h"
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "kit/KitHooks.h"
#include "network/TZLoginUser.h"
#include "storage/VTDAOBase.h"

namespace mall {

void setUpClient() {
  // The tables made at every open, in this order.
  VTDAOBase::registerTable<TZLoginUser>();
  VTDAOBase::registerTable<TZShoppingCartProduct>();
  VTDAOBase::registerTable<TZProductSelectStatus>();
  installKitHooks();
  registerAccountScreens();
}

}  // namespace mall
