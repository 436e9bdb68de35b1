/*
 * Judges a recorded match by replaying its dice calls through a FairDice, in recorded order. One
 * pass finds which side recorded, a second feeds in commitments and links and matches each roll
 * call against the next roll the device played. The length of the matched run then decides the
 * verdict, which two small functions turn into a text and an exit status.
 */
#include "net/replay_dice_check.h"

#include <optional>
#include <vector>

#include "net/fair_dice.h"
#include "net/match_messages.h"

namespace qv {

namespace {
// These spellings are compared with the side kept in a roll move, so they must stay equal to what
// the recording writes.
std::string side_name(FairSide side) { return side == FairSide::Yellow ? "YELLOW" : "RED"; }
}  // namespace

ReplayDiceCheck CheckReplayDice(const Replay& replay) {
  ReplayDiceCheck check;
  std::vector<const ReplayMove*> rolls;
  for (const ReplayMove& m : replay.moves)
    if (m.kind == "roll") rolls.push_back(&m);
  check.rolls = static_cast<int>(rolls.size());

  // Yellow rolls first and is the master client's side: the first roll says which device recorded
  // (as the playback's room reads it).
  bool master = true;
  for (const ReplayCall& c : replay.calls) {
    if (c.object_id == net_object::kDice && c.method == "DiceRollMethod") {
      // If the first roll came from the peer, master is false: own calls then map to Red and the
      // peer's to Yellow.
      master = c.from_here;
      break;
    }
  }
  auto side_of = [master](bool from_here) { return from_here == master ? FairSide::Yellow : FairSide::Red; };

  FairDice fair;
  bool committed = false;
  bool unchecked[2] = {false, false};
  std::size_t k = 0;  // the next roll of the device to find among the calls
  for (const ReplayCall& c : replay.calls) {
    // Of the dice calls, those handled below carry exactly one argument; any other shape is passed
    // over.
    if (c.object_id != net_object::kDice || c.args.size() != 1) continue;
    const FairSide side = side_of(c.from_here);
    if (c.method == "FairCommit") {
      const std::optional<std::string_view> text = rpc_string(c.args, 0);
      const std::optional<FairCommitment> commitment = text ? ParseFairCommitment(*text) : std::nullopt;
      if (!commitment) continue;
      // Read before commit(), which may add the side's first chain. Only that first accepted
      // commitment sets the side's unchecked flag; later ones leave it alone.
      const bool first = fair.chains(side) == 0;
      if (fair.commit(side, commitment->head).taken() && first) {
        unchecked[static_cast<int>(side)] = commitment->unchecked;
        committed = true;
      }
    } else if (c.method == "FairLink") {
      const std::optional<std::string_view> text = rpc_string(c.args, 0);
      if (const std::optional<Sha256Digest> link = text ? DigestFromHex(*text) : std::nullopt) fair.link(side, *link);
    } else if (c.method == "DiceRollMethod" && k < rolls.size()) {
      // The roll the device played next, sent by the side that played it, with the value the links fix.
      const std::optional<std::int32_t> v = rpc_int(c.args, 0);
      const std::optional<int> fixed = fair.next_roll();
      // All four must agree: the value sent, the value fixed by the links, the value played and
      // the side. On a mismatch neither k nor the fair dice moves on, so a stray call is passed
      // over and a later matching one can still count.
      if (v && fixed && *v == *fixed && *v == rolls[k]->value && side_name(side) == rolls[k]->side) {
        fair.roll_played();
        ++k;
      }
    }
  }
  check.verified = static_cast<int>(k);
  if (!committed) {
    // The order of these tests matters: without commitments nothing can be judged, and two
    // unchecked sides outrank any count of matches. One unchecked side alone is still judged by
    // its rolls.
    check.verdict = ReplayDiceCheck::Verdict::NotVerified;
  } else if (unchecked[0] && unchecked[1]) {
    check.verdict = ReplayDiceCheck::Verdict::Unchecked;
  } else if (k == rolls.size()) {
    check.verdict = ReplayDiceCheck::Verdict::Fair;
  } else {
    check.verdict = ReplayDiceCheck::Verdict::Unfair;
    // k counts from zero and stops at the first unmatched roll: with four matched, k is 4 and the
    // bad roll is number 5.
    check.first_bad = static_cast<int>(k) + 1;
    const std::optional<int> fixed = fair.next_roll();
    check.why = fixed ? "it is " + std::to_string(rolls[k]->value) + ", its links fix " + std::to_string(*fixed)
                      : "its links are not in the replay";
  }
  return check;
}

std::string ReplayDiceCheckText(const ReplayDiceCheck& check) {
  const std::string of = " of " + std::to_string(check.rolls);
  switch (check.verdict) {
    case ReplayDiceCheck::Verdict::Fair:
      return "fair: " + std::to_string(check.verified) + of + " rolls verified";
    case ReplayDiceCheck::Verdict::Unfair:
      return "not fair: roll " + std::to_string(check.first_bad) + of + " is not verified: " + check.why;
    case ReplayDiceCheck::Verdict::NotVerified:
      return "not verified: this replay keeps no dice commitments";
    case ReplayDiceCheck::Verdict::Unchecked:
      return "unchecked: both devices let forced rolls through; " + std::to_string(check.rolls) + " rolls not checked";
  }
  return "not verified";
}

int ReplayDiceCheckStatus(const ReplayDiceCheck& check) {
  switch (check.verdict) {
    case ReplayDiceCheck::Verdict::Fair:
      return 0;
    case ReplayDiceCheck::Verdict::Unfair:
      return 1;
    case ReplayDiceCheck::Verdict::NotVerified:
    case ReplayDiceCheck::Verdict::Unchecked:
      return 3;
  }
  return 3;
}

}  // namespace qv
