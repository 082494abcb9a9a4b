#pragma once
// Puts the client together before anything else runs: the record tables created at every open of
// the database, in their order, and the hooks through which lower layers reach higher ones.
// Idempotent.
namespace mall {
void setUpClient();
}
