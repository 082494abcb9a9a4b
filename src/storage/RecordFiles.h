#pragma once
// The files behind the picture and raw-data fields of database records: Documents/dbImages and
// Documents/dbdata, one file per field value, named by the write's moment.

#include <optional>
#include <string>

namespace mall {

// Stores `bytes` in Documents/<folder> under a name no other record holds: the prefix and the
// seconds since 1970 with six decimals ("img1765000000.000000"), suffixed "_2", "_3", … when
// that name is taken. The name is claimed with an exclusive create, then the content replaces the
// claimed file atomically (unique temporary, fsync, rename, folder fsync). Returns the file name,
// or "" when nothing could be stored.
std::string storeRecordFile(const char* folder, const char* prefix, double moment, const std::string& bytes);

// The content of Documents/<folder>/<name>; nothing for a name that could leave the folder or a
// file that can't be read.
std::optional<std::string> loadRecordFile(const char* folder, const std::string& name);

}  // namespace mall
