// The display names the opponent search gives the computer opponent: 36
// player handles of 5 to 16 letters, digits, "_" and "-", a few plain first
// names among them. The search draws from the first 35 only (as the design
// has it), so the last name is never shown.
#pragma once

#include <array>
#include <string_view>

namespace qv {

inline constexpr std::array<std::string_view, 36> kOpponentNames{{
    "ShadowFox_21", "Rahul",      "LuckyRoller", "Ninja-Kid07", "Priya",       "DiceKing99",
    "StarGazer",    "SnakeCharm", "Aarav_2010",  "QueenBee-X",  "PixelHero",   "Mohit",
    "Ladder_Lord",  "CrazyCat88", "Zara-Moon",   "TurboTiger",  "Kabir_K",     "SilentStorm",
    "Sneha",        "GoldRush77", "MasterMind_", "Rocky-Boy",   "Blaze2000",   "Vikram",
    "CoolBreeze",   "Ananya_19",  "IronFist-9",  "LuckyStar",   "DragonSlyr",  "Ishaan",
    "NightOwl_5",   "RedRocket",  "Meera-M",     "ThunderBolt", "Captain_Ace", "JollyJoker",
}};

/// Names and avatars are drawn from 0 up to, but not including, this.
inline constexpr int kOpponentDrawCount = 35;

}  // namespace qv
