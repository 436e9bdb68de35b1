/*
 * Checks the hash chains of both devices and derives each roll from one link of each. A side
 * commits, then alternates link and roll_played until its chain is used up and a new commitment is
 * due. A link waits in `next` until its roll is played; only then does it become `last`, the value
 * the following link must hash to. A refused commitment or link changes no state.
 */
#include "net/fair_dice.h"

#include "platform/secret_source.h"

namespace qv {

namespace {
constexpr std::string_view kRollTag = "quorvane fair roll";
constexpr int kUnbiasedBelow = 252;  // 42 * 6: bytes from here on are read again
constexpr std::string_view kUncheckedMark = " unchecked";
}  // namespace

std::string FormatFairCommitment(const FairCommitment& commitment) {
  return HexOf(commitment.head) + (commitment.unchecked ? std::string(kUncheckedMark) : "");
}

std::optional<FairCommitment> ParseFairCommitment(std::string_view text) {
  FairCommitment c;
  // The mark is recognised only at the exact length, 64 digits plus 10 characters; text with
  // another ending goes whole to DigestFromHex.
  if (text.size() == 64 + kUncheckedMark.size() && text.substr(64) == kUncheckedMark) {
    c.unchecked = true;
    text = text.substr(0, 64);
  }
  const std::optional<Sha256Digest> head = DigestFromHex(text);
  if (!head) return std::nullopt;
  c.head = *head;
  return c;
}

int FairRoll(std::uint32_t index, const Sha256Digest& yellow_link, const Sha256Digest& red_link) {
  const std::array<std::uint8_t, 4> i{static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
                                      static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
  Sha256Digest d = Sha256().update(kRollTag).update(i).update(yellow_link).update(red_link).finish();
  // If the digest starts with bytes 253 and 100, the first is skipped and the second gives 1 + 100
  // % 6 = 5.
  for (;;) {
    for (const std::uint8_t b : d)
      if (b < kUnbiasedBelow) return 1 + b % 6;
    d = Sha256Of(d);
  }
}

FairChain::FairChain(const Sha256Digest& secret, int links) {
  chain_.resize(static_cast<std::size_t>(links < 1 ? 1 : links) + 1);
  chain_.back() = secret;
  // Filled from the back, as each link is the hash of its successor. With 3 links there are 4
  // entries, [3] the secret and [0] the head, so the secret itself is the last link revealed.
  for (std::size_t k = chain_.size() - 1; k > 0; --k) chain_[k - 1] = Sha256Of(chain_[k]);
}

std::optional<FairChain> FairChain::Fresh(SecretSource& source, int links) {
  Sha256Digest secret{};
  if (!source.fill(secret)) return std::nullopt;
  return FairChain(secret, links);
}

bool FairDice::committed(FairSide side) const {
  const Side& s = of(side);
  return s.commitment.has_value() && s.revealed < chain_links_;
}

// The chain counts matter at a renewal: a side already on chain 2 holds its link back while the
// other is on chain 1, which could otherwise pick its new chain knowing that link.
bool FairDice::may_link(FairSide side) const { return committed(side) && of(other(side)).chains >= of(side).chains; }

bool FairDice::waiting_for(FairSide side) const {
  if (!committed(side)) return true;  // its first commitment, or a fresh one after a chain used up
  return may_link(side) && !of(side).next.has_value();
}

FairAnswer FairDice::commit(FairSide side, const Sha256Digest& head) {
  Side& s = of(side);
  const Side& o = of(other(side));
  // Comes before the committed() test, which would refuse a resent head as a second commitment.
  if (s.commitment && *s.commitment == head && s.revealed == 0) return {FairAnswer::Kind::Repeated, {}};
  if (committed(side)) return {FairAnswer::Kind::Refused, "one commitment per chain, and this chain is not used up"};
  if (s.next) return {FairAnswer::Kind::Refused, "the last link of the chain has not been played yet"};
  // A copied head would let a device echo the other's links instead of contributing its own.
  if (o.commitment && *o.commitment == head) return {FairAnswer::Kind::Refused, "it is the other device's commitment"};
  if (s.commitment && *s.commitment == head) return {FairAnswer::Kind::Refused, "it is the chain that is used up"};
  s.commitment = head;
  s.last = head;
  s.revealed = 0;
  ++s.chains;
  return {};
}

FairAnswer FairDice::link(FairSide side, const Sha256Digest& value) {
  Side& s = of(side);
  if (!s.commitment) return {FairAnswer::Kind::Refused, "that device has not committed to a chain"};
  if (s.revealed >= chain_links_)
    return {FairAnswer::Kind::Refused, "that chain is used up: a new commitment comes first"};
  if (!may_link(side)) return {FairAnswer::Kind::Refused, "no link before both devices have committed"};
  if (s.next) {
    return {FairAnswer::Kind::Refused,
            *s.next == value ? "this link came already" : "a second link before the roll it fixes was played"};
  }
  if (value == s.last) return {FairAnswer::Kind::Refused, "this link came already"};
  if (Sha256Of(value) != s.last) return {FairAnswer::Kind::Refused, "the link does not hash to the one before it"};
  s.next = value;
  return {};
}

std::optional<int> FairDice::next_roll() const {
  const Side& y = of(FairSide::Yellow);
  const Side& r = of(FairSide::Red);
  if (!y.next || !r.next) return std::nullopt;
  // The index is 1-based and runs on across chains, as a new commitment does not reset rolls_.
  return FairRoll(static_cast<std::uint32_t>(rolls_ + 1), *y.next, *r.next);
}

void FairDice::roll_played() {
  if (!next_roll()) return;
  for (Side& s : sides_) {
    s.last = *s.next;
    s.next.reset();
    ++s.revealed;
  }
  ++rolls_;
}

}  // namespace qv
