// The picture families of the generator, one provider per concept file.
//
// Each provider appends the pictures of its family (path, size, drawing function)
// to a list; main draws the whole list, checks it against qv::res::all_pictures()
// and writes the files.
#pragma once

#include <filesystem>

#include "art/common.h"

namespace qv::assets {

/// Boards/Board0..9: the ten board skins with numbers, ladders and snakes (board.cpp).
void add_board_pictures(PictureList& out);
/// Themes/Theme0..8: full-screen backgrounds (themes.cpp).
void add_theme_pictures(PictureList& out);
/// Avatars/Avatar0..35 (avatars.cpp).
void add_avatar_pictures(PictureList& out);
/// Emoji/Emoji0..27 (emoji.cpp).
void add_emoji_pictures(PictureList& out);
/// Dice faces and rolling frames (dice.cpp).
void add_dice_pictures(PictureList& out);
/// Tokens, highlight ring, turn pointers and combo banners (tokens.cpp).
void add_token_pictures(PictureList& out);
/// Spin wheel and its pointer (wheel.cpp).
void add_wheel_pictures(PictureList& out);
/// Coin, gem, spin and every Icons/* picture (icons.cpp).
void add_icon_pictures(PictureList& out);
/// UI shapes, logo, banner, splash tile, claimed reward row, effects (ui.cpp).
void add_ui_pictures(PictureList& out);
/// Tic-tac-toe board, marks and strike line (tictac.cpp).
void add_tictac_pictures(PictureList& out);

/// Draws the coin, gem or spin symbol centred on (cx, cy) with radius r (icons.cpp; the wheel reuses them).
void draw_coin(Canvas& c, double cx, double cy, double r);
void draw_gem(Canvas& c, double cx, double cy, double r);
void draw_spin(Canvas& c, double cx, double cy, double r);

/// Composes the listed pictures found under `dir` into one overview PNG with labels (sheet.cpp).
bool write_contact_sheet(const std::filesystem::path& dir, const PictureList& pictures,
                         const std::filesystem::path& sheet_file, int cell_px);

}  // namespace qv::assets
