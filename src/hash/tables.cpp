// Placeholder: replaced by the transposition tables.
#include "hash/tables.h"
HashTable mainHash, pawnHash, whiteHash, blackHash, permHash;
void allocHash(HashTable *, std::int64_t) {}
void writeHash(Board *, int, float, float, float, const Move *, int) {}
void purgeHash() {}
