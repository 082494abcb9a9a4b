/*
 * Turns a record class's field table into column names, SQL types and a printable dump.
 */
#include "storage/VTDaoModelBase.h"

#include "storage/VTDAOBase.h"

namespace mall {

namespace {
// In SQLite a declared column called rowid would hide the built-in row id.
bool isColumn(const FieldInfo& f) { return f.name != "primaryKey" && f.name != "rowid"; }
}  // namespace

std::vector<std::string> VTDaoModelBase::fetchColumeNames() const {
  std::vector<std::string> names;
  for (const FieldInfo& f : ownFields())
    if (isColumn(f)) names.emplace_back(f.name);
  return names;
}

std::vector<std::string> VTDaoModelBase::fetchColumeTypes() const {
  std::vector<std::string> types;
  // Needs the same filter as fetchColumeNames, since one extra entry would shift every later type
  // against its name.
  for (const FieldInfo& f : ownFields())
    if (isColumn(f)) types.push_back(VTDAOBase::toDBType(f.typeName));
  return types;
}

std::string VTDaoModelBase::description() const {
  std::string out;
  const void* self = fieldSelf();
  // No isColumn filter here, so fields that get no column are printed too.
  for (const FieldInfo& f : ownFields()) {
    const fnd::Value v = f.get(self);
    out += "\r ";
    out += f.name;
    out += " : ";
    out += v.is_null() ? "(null)" : fnd::textForm(v);
    out += ' ';
  }
  return out;
}

}  // namespace mall
