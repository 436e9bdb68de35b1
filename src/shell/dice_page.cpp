/*
 * Shows the statistics of the player's own dice rolls in a pop-up. Building the page lays out the
 * controls and stores pointers to the labels in the component; the numbers come later, from a
 * refresh that runs whenever the component is enabled. Closing only deactivates the screen, so the
 * same nodes are reused and the next opening reads the record again.
 */
#include "shell/dice_page.h"

#include <cmath>
#include <string>

#include "common/audio_manager.h"
#include "common/resources.h"
#include "common/ui_kit.h"
#include "engine/node.h"
#include "match/dice_record.h"

namespace qv {

namespace pal = ui::palette;

// Turns a fraction into a percentage with one decimal by rounding to whole tenths of a percent,
// then splitting them with integer division: 0.1667 gives 166.7, rounds to 167 and prints "16.7%".
// A negative, infinite or NaN share prints "0.0%"; values above 1 are not capped.
std::string PercentText(double share) {
  if (!std::isfinite(share) || share < 0) share = 0;
  const long tenths = std::lround(share * 1000.0);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

void DicePage::on_enable() { Refresh(); }

void DicePage::Refresh() {
  // One tally feeds the counts, share, verdict and longest run, so these agree with each other
  // within a refresh.
  const DiceTally tally = LoadDiceTally(ctx_);
  for (std::size_t i = 0; i < FaceCounts.size(); ++i) ui::SetText(FaceCounts[i], std::to_string(tally.faces[i]));
  ui::SetText(SixShare, "Sixes: " + PercentText(tally.six_share()));
  ui::SetText(Verdict, FairnessVerdict(tally));
  ui::SetText(LongestWithoutSix, "Longest run without a six: " + std::to_string(tally.longest_without_six));
  // The qv:: qualifier is needed because the label member of the same name hides the free function
  // inside this class.
  ui::SetText(VerifiedRolls,
              "Friends match rolls verified by both devices: " + std::to_string(qv::VerifiedRolls(ctx_)));
}

Node& BuildDicePage(Context& ctx, Node& root) {
  const ui::PopUpNodes p = ui::PopUp(root, "DicePanel", "Dice", {940, 1180}, {0, 0}, "Window");
  Node& card = *p.card;
  ui::Label(card, {.name = "DiceHint",
                   .text = "Every roll of your own on this device",
                   .pos = {0, 440},
                   .size = 36,
                   .color = pal::kTextSoft,
                   .rect = {840, 60}});

  // On the holder, so the numbers are read again each time the page is shown.
  DicePage& page = p.screen->add_component<DicePage>(ctx);
  constexpr int kColumns = 3;
  for (int face = 1; face <= 6; ++face) {
    const int i = face - 1;
    // The remainder picks the column and the integer quotient the row, three faces to a row. Face
    // 5 has i = 4, so column 1 and row 1, which puts it at x = -280 + 280 = 0 and y = 230 - 250 =
    // -20.
    const Vec2 at{-280.0f + 280.0f * static_cast<float>(i % kColumns),
                  230.0f - 250.0f * static_cast<float>(i / kColumns)};
    Node& cell = ui::Panel(card, "DiceCell" + std::to_string(face), at, {250, 220}, pal::kPanelDeep, false);
    ui::Picture(cell, "Face", res::dice_face(face), {0, 35}, {110, 110});
    // Slot i holds the label of face i + 1, the same offset Refresh() uses when it reads the
    // tally's faces.
    page.FaceCounts[static_cast<std::size_t>(i)] = &ui::Label(cell, {.name = "DiceFace" + std::to_string(face),
                                                                     .text = "0",
                                                                     .pos = {0, -65},
                                                                     .size = 44,
                                                                     .color = pal::kText,
                                                                     .bold = true,
                                                                     .rect = {230, 60}});
  }
  page.SixShare = &ui::Label(
      card, {.name = "SixShare", .pos = {0, -170}, .size = 46, .color = pal::kGold, .bold = true, .rect = {840, 70}});
  page.Verdict = &ui::TextBox(
      card,
      {.name = "DiceVerdict", .pos = {0, -270}, .size = 42, .color = pal::kText, .bold = true, .rect = {840, 110}});
  page.LongestWithoutSix = &ui::Label(
      card, {.name = "LongestWithoutSix", .pos = {0, -350}, .size = 38, .color = pal::kTextSoft, .rect = {840, 50}});
  page.VerifiedRolls = &ui::Label(
      card, {.name = "VerifiedRolls", .pos = {0, -400}, .size = 32, .color = pal::kTextSoft, .rect = {840, 44}});
  // The handler copies the screen pointer because p is a local that ends with this function; ctx
  // is held by reference and so must outlive the page.
  ui::TextButton(card, {.name = "OnClickDiceClose",
                        .caption = "Done",
                        .pos = {0, -490},
                        .size = {360, 110},
                        .tint = pal::kGold,
                        .on_click = [&ctx, screen = p.screen] {
                          PlaySfx(ctx, Sfx::Click);
                          screen->set_active(false);
                        }});
  return *p.screen;
}

}  // namespace qv
