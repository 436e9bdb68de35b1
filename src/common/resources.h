// Every picture and sound the game loads, by resource path.
//
// A path has no extension: pictures are "<resources>/<path>.png", sounds
// "<resources>/<path>.wav" (the fonts are the system's, see the SDL text cache). The asset
// generator (tools/assets) draws exactly these, and a test checks that each one
// exists, so game code takes its paths from here rather than writing literals,
// except where the design itself names a path ("Boards/Board" + n, ...).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv::res {

inline constexpr int kBoardCount = 10;     ///< "Boards/Board0".."Boards/Board9" (0 is the default skin)
inline constexpr int kThemeCount = 9;      ///< "Themes/Theme0".."Themes/Theme8" (0 is the default theme)
inline constexpr int kAvatarCount = 36;    ///< "Avatars/Avatar0".."Avatars/Avatar35"
inline constexpr int kEmojiCount = 28;     ///< "Emoji/Emoji0".."Emoji/Emoji27"
inline constexpr int kComboCount = 4;      ///< "Combo/Combo0".."Combo/Combo3", combo banner pictures
inline constexpr int kDiceRollFrames = 6;  ///< "Dice/Roll0".."Dice/Roll5", the rolling look
inline constexpr int kSfxCount = 14;       ///< "Sfx/Sfx0".."Sfx/Sfx13", indexed as the sound table
inline constexpr int kMusicCount = 1;      ///< "Music/Music0"

inline std::string board(int n) { return "Boards/Board" + std::to_string(n); }
inline std::string theme(int n) { return "Themes/Theme" + std::to_string(n); }
inline std::string avatar(int n) { return "Avatars/Avatar" + std::to_string(n); }
inline std::string emoji(int n) { return "Emoji/Emoji" + std::to_string(n); }
inline std::string combo(int n) { return "Combo/Combo" + std::to_string(n); }
inline std::string dice_face(int value) { return "Dice/Dice" + std::to_string(value); }  ///< value 1..6
inline std::string dice_roll(int frame) { return "Dice/Roll" + std::to_string(frame); }
inline std::string sfx(int index) { return "Sfx/Sfx" + std::to_string(index); }
inline std::string music(int index) { return "Music/Music" + std::to_string(index); }

// Single pictures. Sizes are the generated pixel sizes (the design space is 1080 x 1920).
inline constexpr std::string_view kRewardClaimed = "Reward/Reward1";  ///< season row background once claimed
inline constexpr std::string_view kPinYellow = "Pins/Yellow";         ///< token, 96 x 96
inline constexpr std::string_view kPinRed = "Pins/Red";               ///< token, 96 x 96
inline constexpr std::string_view kPinHighlight = "Pins/Highlight";   ///< glowing ring under a movable token, 140 x 140
inline constexpr std::string_view kPointerYellow = "UI/PointerYellow";  ///< turn pointer (arrow) of the yellow side
inline constexpr std::string_view kPointerRed = "UI/PointerRed";        ///< turn pointer (arrow) of the red side
inline constexpr std::string_view kWheel = "Wheel/Wheel";               ///< spin wheel, 8 segments, 800 x 800
inline constexpr std::string_view kWheelPointer = "Wheel/Pointer";      ///< pointer above the wheel
inline constexpr std::string_view kCoin = "Icons/Coin";
inline constexpr std::string_view kGem = "Icons/Gem";
inline constexpr std::string_view kSpin = "Icons/Spin";
inline constexpr std::string_view kIconHome = "Icons/Home";
inline constexpr std::string_view kIconStore = "Icons/Store";
inline constexpr std::string_view kIconRank = "Icons/Rank";
inline constexpr std::string_view kIconReward = "Icons/Reward";
inline constexpr std::string_view kIconSeason = "Icons/Season";
inline constexpr std::string_view kIconSettings = "Icons/Settings";
inline constexpr std::string_view kIconShare = "Icons/Share";
inline constexpr std::string_view kIconRate = "Icons/Rate";
inline constexpr std::string_view kIconMail = "Icons/Mail";
inline constexpr std::string_view kIconExit = "Icons/Exit";
inline constexpr std::string_view kIconBack = "Icons/Back";
inline constexpr std::string_view kIconPause = "Icons/Pause";
inline constexpr std::string_view kIconPlay = "Icons/Play";
inline constexpr std::string_view kIconEmoji = "Icons/Emoji";
inline constexpr std::string_view kIconChat = "Icons/Chat";
inline constexpr std::string_view kIconEdit = "Icons/Edit";
inline constexpr std::string_view kIconLock = "Icons/Lock";        ///< padlock
inline constexpr std::string_view kIconTick = "Icons/Tick";        ///< selection tick
inline constexpr std::string_view kIconGift = "Icons/Gift";        ///< daily reward / present
inline constexpr std::string_view kIconAd = "Icons/Ad";            ///< "watch an ad" film badge
inline constexpr std::string_view kIconWifiOff = "Icons/WifiOff";  ///< connection lost
inline constexpr std::string_view kIconTrophy = "Icons/Trophy";
inline constexpr std::string_view kIconRobot = "Icons/Robot";
inline constexpr std::string_view kIconFriends = "Icons/Friends";  ///< two players on one device
inline constexpr std::string_view kIconGlobe = "Icons/Globe";      ///< online play
inline constexpr std::string_view kIconTicTac = "Icons/TicTac";    ///< tic-tac-toe mode
inline constexpr std::string_view kIconStar = "Icons/Star";

// Plain shapes, drawn white so that an image colour tints them; panels and buttons
// are rounded rectangles meant to be drawn nine-sliced (border given beside each).
inline constexpr std::string_view kPanel = "UI/Panel";    ///< 256 x 256, radius 48, slice border 64
inline constexpr std::string_view kButton = "UI/Button";  ///< 256 x 128, radius 40, slice border 48, soft gradient
inline constexpr std::string_view kFrame = "UI/Frame";    ///< 256 x 256 outline ring (rounded), slice border 64
inline constexpr std::string_view kCircle = "UI/Circle";  ///< 256 x 256 filled disc
inline constexpr std::string_view kRing = "UI/Ring";      ///< 256 x 256 ring, for the radial turn timer
inline constexpr std::string_view kWhite = "UI/White";    ///< 8 x 8 white, for bars, blockers and dims
inline constexpr std::string_view kSliderFill = "UI/SliderFill";  ///< 256 x 48 rounded bar, slice border 24
inline constexpr std::string_view kSliderKnob = "UI/SliderKnob";  ///< 96 x 96 knob with shading
inline constexpr std::string_view kBubble = "UI/Bubble";          ///< speech bubble for emoji and chat, 256 x 224
inline constexpr std::string_view kBanner = "UI/Banner";          ///< ribbon title banner, 768 x 192
inline constexpr std::string_view kLogo = "UI/Logo";  ///< game logo "Quorvane" with a die and a ladder, 900 x 420
inline constexpr std::string_view kSplashTile =
    "UI/SplashTile";  ///< seamless tile for the scrolling splash background, 256 x 256
inline constexpr std::string_view kSpinner = "UI/Spinner";        ///< loading spinner arc, 256 x 256
inline constexpr std::string_view kSpark = "Fx/Spark";            ///< soft round particle, 64 x 64, white
inline constexpr std::string_view kStar = "Fx/Star";              ///< star particle, 64 x 64, white
inline constexpr std::string_view kConfetti = "Fx/Confetti";      ///< confetti piece, 32 x 48, white
inline constexpr std::string_view kBite = "Fx/Bite";              ///< bite splash, 160 x 160
inline constexpr std::string_view kTicTacBoard = "TicTac/Board";  ///< 3 x 3 grid, 900 x 900
inline constexpr std::string_view kTicTacX = "TicTac/X";          ///< player's mark, 240 x 240
inline constexpr std::string_view kTicTacO = "TicTac/O";          ///< computer's mark, 240 x 240
inline constexpr std::string_view kTicTacLine = "TicTac/Line";    ///< strike-through stroke, 900 x 40

/// Every picture path above, including the numbered families (for the asset test and preloading).
inline std::vector<std::string> all_pictures() {
  std::vector<std::string> out;
  for (int i = 0; i < kBoardCount; ++i) out.push_back(board(i));
  for (int i = 0; i < kThemeCount; ++i) out.push_back(theme(i));
  for (int i = 0; i < kAvatarCount; ++i) out.push_back(avatar(i));
  for (int i = 0; i < kEmojiCount; ++i) out.push_back(emoji(i));
  for (int i = 0; i < kComboCount; ++i) out.push_back(combo(i));
  for (int v = 1; v <= 6; ++v) out.push_back(dice_face(v));
  for (int i = 0; i < kDiceRollFrames; ++i) out.push_back(dice_roll(i));
  for (std::string_view p :
       {kRewardClaimed, kPinYellow,  kPinRed,       kPinHighlight, kPointerYellow, kPointerRed, kWheel,
        kWheelPointer,  kCoin,       kGem,          kSpin,         kIconHome,      kIconStore,  kIconRank,
        kIconReward,    kIconSeason, kIconSettings, kIconShare,    kIconRate,      kIconMail,   kIconExit,
        kIconBack,      kIconPause,  kIconPlay,     kIconEmoji,    kIconChat,      kIconEdit,   kIconLock,
        kIconTick,      kIconGift,   kIconAd,       kIconWifiOff,  kIconTrophy,    kIconRobot,  kIconFriends,
        kIconGlobe,     kIconTicTac, kIconStar,     kPanel,        kButton,        kFrame,      kCircle,
        kRing,          kWhite,      kSliderFill,   kSliderKnob,   kBubble,        kBanner,     kLogo,
        kSplashTile,    kSpinner,    kSpark,        kStar,         kConfetti,      kBite,       kTicTacBoard,
        kTicTacX,       kTicTacO,    kTicTacLine})
    out.emplace_back(p);
  return out;
}

/// Every sound path ("Sfx/Sfx0".."Sfx/Sfx13", "Music/Music0").
inline std::vector<std::string> all_sounds() {
  std::vector<std::string> out;
  for (int i = 0; i < kSfxCount; ++i) out.push_back(sfx(i));
  for (int i = 0; i < kMusicCount; ++i) out.push_back(music(i));
  return out;
}

}  // namespace qv::res
