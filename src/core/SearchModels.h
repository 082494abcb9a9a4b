#pragma once
// Records of the product search: the list conditions (also the request parameters of both
// product lists), keyword suggestions, product-list items, category filter attributes and brands.
#include <memory>
#include <string>
#include <vector>

#include "core/JsonModel.h"

namespace mall {

// List conditions. As request parameters (dictWithNSObject) the four numbers are always sent and
// a text only when it holds a value.
class searchModel : public JSONModel {
 public:
  std::string provinceName;
  int provinceId = 0;
  std::string cityName;
  int cityId = 0;
  int pageIndex = 0;
  int pageSize = 0;
  std::string sortColumn, brandId, stockState, searchKey, categoryId, otherFilter, price;
  MALL_FIELDS(searchModel, provinceName, provinceId, cityName, cityId, pageIndex, pageSize, sortColumn, brandId,
              stockState, searchKey, categoryId, otherFilter, price)
  MALL_OPTIONAL_FIELDS(searchModel, provinceName, cityName, sortColumn, brandId, stockState, searchKey, categoryId,
                       otherFilter, price)
};

// A keyword suggestion and how many products it finds.
class SearchKeyAssociateModel : public JSONModel {
 public:
  std::string mobileWord, mobileCount;
  MALL_FIELDS(SearchKeyAssociateModel, mobileWord, mobileCount)
};

// One row of a product list.
class ProductInfoModel : public JSONModel {
 public:
  int productId = 0;
  float price = 0;
  int productTypeId = 0;
  int bookable = 0;
  std::string sku, productTitle, defaultImageFileId;
  std::string title, mobileImageUrl, stockFlag, commentNum, mobileProductFullName, mprice, productNameFirst,
      productNameSecond, productName, imageUrl, has_stock, stock, goodCommentRate, totalCommentCount;
  MALL_FIELDS(ProductInfoModel, productId, price, productTypeId, bookable, sku, productTitle, defaultImageFileId, title,
              mobileImageUrl, stockFlag, commentNum, mobileProductFullName, mprice, productNameFirst, productNameSecond,
              productName, imageUrl, has_stock, stock, goodCommentRate, totalCommentCount)
  MALL_OPTIONAL_FIELDS(ProductInfoModel, title, mobileImageUrl, stockFlag, commentNum, mobileProductFullName, mprice,
                       productNameFirst, productNameSecond, productName, imageUrl, has_stock, stock, goodCommentRate,
                       totalCommentCount)

  // The two list replies fill different fields: each reader takes the first that came.
  const std::string& getProductImageURL() const { return !mobileImageUrl.empty() ? mobileImageUrl : imageUrl; }
  std::string getProductTitle() const { return !title.empty() ? title : productNameFirst + " " + productNameSecond; }
  const std::string& getProductStock() const { return !stockFlag.empty() ? stockFlag : stock; }
  const std::string& getProductCommentCount() const {
    return !totalCommentCount.empty() ? totalCommentCount : commentNum;
  }
};

// One option of a category attribute.
class AttributeOptionModel : public JSONModel {
 public:
  int id = 0;
  int attrId = 0;
  std::string optionValue;
  int sortNum = 0;
  MALL_FIELDS(AttributeOptionModel, id, attrId, optionValue, sortNum)
};

// A filter attribute of a category with its options.
class AttributeModel : public JSONModel {
 public:
  int id = 0;
  int attrCateId = 0;
  std::string attrName;
  std::vector<std::shared_ptr<AttributeOptionModel>> lstAttributeOptions;
  MALL_FIELDS(AttributeModel, id, attrCateId, attrName, lstAttributeOptions)
  MALL_OPTIONAL_FIELDS(AttributeModel, lstAttributeOptions)
};

// The filter attributes of a category.
class AttributeListModel : public JSONModel {
 public:
  std::vector<std::shared_ptr<AttributeModel>> lstAttributes;
  MALL_FIELDS(AttributeListModel, lstAttributes)
  MALL_OPTIONAL_FIELDS(AttributeListModel, lstAttributes)
};

class BrandModel : public JSONModel {
 public:
  int id = 0;
  int siteId = 0;
  std::string brandName, brandCode, brandLogo, brandUrl;
  int isBest = 0;
  MALL_FIELDS(BrandModel, id, siteId, brandName, brandCode, brandLogo, brandUrl, isBest)
};

}  // namespace mall
