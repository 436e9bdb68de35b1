/*
 * Holds a fixed table of display names and hands out a read-only reference to it. The table is
 * built at compile time, so there is no set-up order to respect, and both the array and the
 * characters its views point to last for the whole run.
 */
#include "services/invented_names.h"

namespace qv {

namespace {
// A constant table, not state: both games of one process read the same names.
constexpr std::array<std::string_view, 100> kNames = {
    "DiceKing_07",  "LadderLord",   "SnakeCharmer", "RollWithIt!",     "Nova#42",       "PixelPanda",
    "Lucky7even",   "TokenTitan",   "Maria.Lopez",  "JohnSmith88",     "xX_Viper_Xx",   "Ch3ckm8",
    "BoardBoss",    "QueenOfDice",  "$ixSided",     "Climber-99",      "NightOwl@Play", "Zoe_Turner",
    "RapidRoller",  "BlueFalcon",   "Ravi.Kumar",   "SquareHopper",    "Glitch#404",    "MoonWalker23",
    "ElenaPetrova", "FrostByte",    "TurboToad",    "Sn4keEyes",       "Jumpin_Jack",   "Kai-Nakamura",
    "GoldenGecko",  "ThunderDice",  "Lil.Lucky",    "AceOfLadders",    "Chloé.Bernard", "ShadowStep",
    "MegaMover",    "Omar_Haddad",  "RocketRabbit", "Dragon$lay3r",    "Wiz@rdRoll",    "TinyTiger",
    "SamJohnson",   "Crimson_Fox",  "PlayerOne!",   "DizzyDuck",       "Hex#Master",    "LenaFischer",
    "Starlight99",  "Bolt-Runner",  "CrazyCobra",   "NoobSlayer",      "Ivan.Petrov",   "SunnySide",
    "Ladder4Life",  "QuickSilver7", "GhostRider_",  "AnnaKowalska",    "MrBones",       "Fizz_Buzz",
    "PurplePuma",   "Roll.Model",   "Hana_Sato",    "IronDice",        "CosmicKoala",   "Rex#Gamer",
    "LuisGarcia",   "SilentStorm",  "WildCard!!",   "TomBaker",        "EchoFox",       "Pebble_Pusher",
    "Dr.Dice",      "JadeDragon",   "Max-Power",    "SkyHigh21",       "OliviaBrown",   "SnakeBiter",
    "Byte$ize",     "Noah.Wilson",  "Champ1on",     "MintyFresh",      "Lady_Luck",     "Vortex@99",
    "CaptainRoll",  "FelixWagner",  "Dash_Dingo",   "Rolling%Thunder", "YukiTanaka",    "Meteor_Mia",
    "BigBadWolf",   "PiratePete",   "AmaraOkafor",  "Zigzag-Zed",      "FinalSquare",   "Hopscotch!",
    "GrandMaster8", "LiamMurphy",   "Blaze_Runner", "Top.Token",
};
}  // namespace

// The size is part of the return type, so changing the number of names means changing it here, in
// the table and in the header. Too many names would not compile, but too few would: the remaining
// slots would become empty strings and could be drawn as blank names. Callers may keep the views
// without copying the text.
const std::array<std::string_view, 100>& InventedPlayerNames() { return kNames; }

}  // namespace qv
