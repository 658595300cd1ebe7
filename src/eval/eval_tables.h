// Constant and computed evaluation tables.
//
// Placement tables are in 1/64 pawn from white's side, [rank - 1][file].
// The integer tables of the dynamic evaluation are in 1/64 pawn.
#pragma once

#include <cstdint>

void initEval();

// Middle-game placement values.
extern const float pawn1[8][8];
extern const float knight1[8][8];
extern const float bishop1[8][8];
extern const float rook1[8][8];
extern const float queen1[8][8];
extern const float king1[8][8];
// Endgame placement values of pawns and kings.
extern const float pawn2[8][8];
extern const float king2[8][8];

// Pawn-structure terms of the dynamic evaluation, 1/64 pawn.
extern const std::int32_t passedPawn[8];     // by steps to promotion
extern const std::int32_t connectedPPawn[8]; // passed pawn beside another, by steps
extern const std::int32_t supportedPPawn[8]; // passed pawn with its king, by steps
extern const std::int32_t possiblePPawn[8];  // candidate passed pawn
extern const std::int32_t doublepawn[8];     // by pawns on one file

// Phase weights by nonPawnMaterial: middle game and endgame, summing to 1.
extern float mwght[256];
extern float ewght[256];
// Attack strength in 1/64 pawn by summed attack weight around a king.
inline constexpr int ATTACK_SUM_LIMIT = 63;
extern std::int32_t attstr[ATTACK_SUM_LIMIT + 1];
// Attack weight 0 .. 5 of a piece type against the enemy king, by
// [type][ATTACK_TABLE_ORIGIN + 0x88 square of piece - 0x88 square of king].
inline constexpr int ATTACK_TABLE_ORIGIN = 136;
extern std::int32_t attackTable[7][256];
