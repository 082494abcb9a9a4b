#pragma once
// The base of records kept in the local database: one table per record class, named after the
// class, whose columns are the fields the class itself declares (its MALL_FIELDS table).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"

namespace mall {

class VTDaoModelBase : public Fielded {
 public:
  // Names of the key columns in key order; empty: the class has no primary key.
  std::vector<std::string> primaryArray;
  // SQLite row id of the row the record was read from or last inserted as; -1 when never stored.
  std::int32_t rowid = -1;

  // A new record of the same class, as its plain constructor makes it.
  virtual std::shared_ptr<VTDaoModelBase> newRecord() const = 0;

  // Column names of the class: its own fields except any named "primaryKey" or "rowid".
  std::vector<std::string> fetchColumeNames() const;
  // SQL column type of each column name, in the same order (VTDAOBase::toDBType).
  std::vector<std::string> fetchColumeTypes() const;
  // "\r <name> : <value> " for every own field, in declaration order.
  std::string description() const;
};

using RecordArray = std::vector<std::shared_ptr<VTDaoModelBase>>;

// MALL_FIELDS for a database record class: the field table plus newRecord().
#define MALL_RECORD(Class, ...)   \
  MALL_FIELDS(Class, __VA_ARGS__) \
  std::shared_ptr<::mall::VTDaoModelBase> newRecord() const override { return std::make_shared<Class>(); }

// Relation descriptors: a record may declare them to describe rows of other tables that belong to
// it. They are listed among the record's columns with their class name as SQL type and are never
// created, written or read.
struct VTDaoOneToManyBase : Fielded {
  static constexpr FieldKind fieldKind = FieldKind::Relation;
  std::string forManyTableName;
  RecordArray manyObjArray;
  std::string foreignKeyName, foreignKeyValue;
  MALL_FIELDS(VTDaoOneToManyBase, forManyTableName, foreignKeyName, foreignKeyValue)
};

struct VTDaoManyToManyBase : Fielded {
  static constexpr FieldKind fieldKind = FieldKind::Relation;
  std::string forManyTableName;
  RecordArray manyObjArray;
  std::string relationTableName, relationKeyName, relationKeyValue, relationToNName, manyTableRelationName;
  MALL_FIELDS(VTDaoManyToManyBase, forManyTableName, relationTableName, relationKeyName, relationKeyValue,
              relationToNName, manyTableRelationName)
};

}  // namespace mall
