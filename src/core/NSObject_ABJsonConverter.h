#pragma once
// Conversion between model objects and dictionaries / JSON text, driven by each class's own field
// table (storage/FieldTable.h); no class writes conversion code of its own.
//
//   object.outPutDic()                       dictionary of the class's own fields, in order
//   object.outPutJson()                      its compact JSON text
//   object.safeSetValuesForKeysWithDictionary(dict)
//                                            fills the own fields by name: "<null>", "" and null
//                                            become empty text (0 / empty for other kinds), keys
//                                            that name no field are ignored, a non-dictionary
//                                            changes nothing
//   customClassWithProperties<T>(value)      a new T filled from a dictionary; the same object
//                                            when given a T already; null otherwise
//   outPutArray(records)                     array of the records' dictionary forms
//
// Fields holding arrays of records (std::vector<std::shared_ptr<T>>) are filled from the
// dictionaries of an array and give an array of dictionary forms.
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "core/FieldTable.h"

namespace mall {

template <class T>
std::shared_ptr<T> customClassWithProperties(const fnd::Value& value) {
  return fields_detail::makeFilled<T>(value);
}

template <class T, class U>
requires std::is_base_of_v<Fielded, U> std::shared_ptr<T> customClassWithProperties(const std::shared_ptr<U>& object) {
  return std::dynamic_pointer_cast<T>(object);
}

// Array form of records: each record's dictionary form (null for an empty slot).
template <class T>
fnd::Value outPutArray(const std::vector<std::shared_ptr<T>>& records) {
  return fields_detail::Traits<std::vector<std::shared_ptr<T>>>::get(records);
}

// The dictionary form of an object.
inline fnd::Value safeSetObjectToDictionary(const Fielded& object) { return object.outPutDic(); }

}  // namespace mall
