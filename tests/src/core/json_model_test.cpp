// The JSON-to-model mapper: required and optional fields, the kinds a field takes, nested records.
#include <string>

#include <gtest/gtest.h>

#include "core/HomeInfoModels.h"
#include "core/JsonModel.h"
#include "core/SearchModels.h"
#include "core/TabBarModel.h"

namespace {

using namespace mall;

// The brand record mixes the kinds on purpose: id arrives as the text "7", brandName as the number
// 12, isBest as true, and the key "extra" has a list that the mapping tolerates. The same record
// then serves as the base of the rejected cases. Each takes a fresh copy and spoils one key, so a
// rejection can be put down to that key.
TEST(JsonModelTest, RequiredFieldsAndTheKindsAFieldTakes) {
  const fnd::Value brand =
      fnd::parseJson(
          R"({"id":"7","siteId":1,"brandName":12,"brandCode":"HE","brandLogo":"l","brandUrl":"u","isBest":true,"extra":[1]})")
          .value();
  fnd::Error error;
  auto model = initWithDictionary<BrandModel>(brand, &error);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->id, 7) << "a number field reads a text";
  EXPECT_EQ(model->brandName, "12") << "a text field takes a number's text form";
  EXPECT_EQ(model->isBest, 1);

  struct Case {
    const char* name;
    const char* key;
    fnd::Value value;  // null: the key is removed
  } rejected[] = {
      {"missing required", "brandName", nullptr},
      {"a list for a number", "id", fnd::Value::array({1})},
      {"a dictionary for a text", "brandCode", fnd::Value::object()},
  };
  for (const Case& c : rejected) {
    SCOPED_TRACE(c.name);
    fnd::Value broken = brand;
    // A null in the table is the mark for removal, so the key is erased here and not set to JSON
    // null. The case covers an absent key, not a key that is present with a null value.
    if (c.value.is_null()) broken.erase(c.key);
    else broken[c.key] = c.value;
    // The error is emptied for each case. Otherwise the domain and code left by the case before
    // would satisfy the checks below even if this mapping reported nothing.
    error = {};
    EXPECT_FALSE(initWithDictionary<BrandModel>(broken, &error));
    EXPECT_EQ(error.domain, kJSONModelErrorDomain);
    EXPECT_EQ(error.code, kJSONModelErrorInvalidData);
    // The description has to name the spoiled key, which ties the failure to the right field and
    // not just to a broken record.
    EXPECT_NE(error.localizedDescription.find(c.key), std::string::npos) << error.localizedDescription;
  }
}

TEST(JsonModelTest, OptionalFieldsAndNestedRecords) {
  fnd::Error error;
  // Every field of the list conditions except the numbers may be missing.
  auto conditions = initWithDictionary<searchModel>(
      fnd::parseJson(R"({"provinceId":16,"cityId":173,"pageIndex":0,"pageSize":10})").value(), &error);
  ASSERT_TRUE(conditions);
  EXPECT_TRUE(conditions->searchKey.empty());
  // The error argument can be left out, as here. The record has provinceId but lacks the other
  // three numbers, cityId, pageIndex and pageSize, and is rejected.
  EXPECT_FALSE(initWithDictionary<searchModel>(fnd::parseJson(R"({"provinceId":16})").value()));

  // A nested record that lacks a required field rejects the whole record; a missing optional
  // list is fine.
  auto list = initWithDictionary<AttributeListModel>(
      fnd::parseJson(R"({"lstAttributes":[{"id":3,"attrCateId":12,"attrName":"容量"}]})").value(), &error);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->lstAttributes.at(0)->lstAttributeOptions.empty());
  // The option has an id and nothing else. Its failure lies two levels down, an option inside an
  // attribute inside the list, and still makes the outermost mapping give nothing.
  EXPECT_FALSE(initWithDictionary<AttributeListModel>(
      fnd::parseJson(
          R"({"lstAttributes":[{"id":3,"attrCateId":12,"attrName":"容量","lstAttributeOptions":[{"id":1}]}]})")
          .value(),
      &error));
  // One text among the dictionaries makes the whole array fail; it is not skipped. The same first
  // entry alone is accepted just below, which shows that the text is the cause.
  EXPECT_FALSE(arrayOfModelsFromDictionaries<SearchKeyAssociateModel>(
      fnd::parseJson(R"([{"mobileWord":"冰箱","mobileCount":"3"},"冰柜"])").value(), &error));
  auto words = arrayOfModelsFromDictionaries<SearchKeyAssociateModel>(
      fnd::parseJson(R"([{"mobileWord":"冰箱","mobileCount":"3"}])").value(), &error);
  ASSERT_TRUE(words);
  EXPECT_EQ(words->at(0)->mobileWord, "冰箱");
}

// The home, tab-bar and guide-picture records: which fields a reply may leave out.
TEST(JsonModelTest, HomeAndTabBarRecordsRequireTheirFields) {
  const auto parse = [](const char* text) { return fnd::parseJson(text).value(); };
  const auto item = [](const fnd::Value& dict) { return initWithDictionary<HomeInfoModel>(dict) != nullptr; };
  struct Case {
    const char* name;
    bool accepted;
    // This is worked out while the table is built, so the mappings have all run before the loop
    // starts. The loop merely compares the two flags and names the row that differs.
    bool taken;
  } cases[] = {
      {"home item with url and image only", true, item(parse(R"({"url":"u","image":"i"})"))},
      {"home item without image", false, item(parse(R"({"url":"u","title":"t"})"))},
      {"home data without hotshow", false,
       initWithDictionary<HomeInfoArrayModel>(parse(R"({"banner":[],"menu":[],"promotions":[],"recommend":[]})")) !=
           nullptr},
      {"home data whose item lacks its url", false,
       initWithDictionary<HomeInfoArrayModel>(
           parse(R"({"banner":[{"image":"i"}],"menu":[],"promotions":[],"recommend":[],"hotshow":[]})")) != nullptr},
      {"goods without price", false,
       initWithDictionary<HomeProductInfoModel>(
           parse(R"({"productId":"1","sku":"s","title":"t","mobileImageUrl":"m"})")) != nullptr},
      {"heading with its three fields", true,
       initWithDictionary<CollectionHeadModel>(parse(R"({"title":"t","image":"i","url":"u"})")) != nullptr},
      {"heading without url", false,
       initWithDictionary<CollectionHeadModel>(parse(R"({"title":"t","image":"i"})")) != nullptr},
      {"tab item without its released picture", false,
       initWithDictionary<TabBarItemModel>(parse(R"({"title":"t","url":"u","imagePressed":"p"})")) != nullptr},
      {"guide pictures without a list", true, initWithDictionary<GuidePhotoModel>(parse("{}")) != nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.taken, c.accepted) << c.name;
}

}  // namespace
