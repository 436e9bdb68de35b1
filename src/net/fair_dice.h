// Fair dice for the realtime match: each roll is fixed by both devices
// together, so that neither can choose it or know it before both have
// committed.
//
// Each device makes a chain of hashes from a fresh 32-byte secret s:
// link k = SHA-256^(N-k)(s) for k = 0..N, and sends link 0, the head, as its
// commitment. For roll i both devices reveal link i of their chain; anyone can
// check it, since SHA-256(link i) = link i-1, and no one can make link i from
// link i-1. Roll i is then
//
//   SHA-256("quorvane fair roll" ‖ i as 4 bytes, big-endian ‖ yellow's link ‖ red's link)
//
// read byte by byte: the first byte below 252 gives 1 + byte mod 6 (252 is
// a multiple of 6: no face is likelier); if all 32 bytes are 252 or more, the
// digest is hashed again and read the same way.
//
// FairDice is the check both copies of a match run (and the replay checker):
// it takes each device's commitment and links as they arrive, refuses what an
// honest device does not send, and says which value the next roll must have.
// FairChain is one device's own chain; it lives in memory only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "common/sha256.h"

namespace qv {

class SecretSource;

/// Links of every chain. A match needs far fewer (400 seeded matches: 165 rolls at most);
/// a device whose chain runs out commits to a fresh one.
inline constexpr int kFairChainLinks = 1024;

/// Roll `index` (1, 2, ...) from the two links revealed for it.
int FairRoll(std::uint32_t index, const Sha256Digest& yellow_link, const Sha256Digest& red_link);

/// A commitment as it travels in FairCommit: the head as 64 hexadecimal digits,
/// followed by " unchecked" when the device runs with forced rolls let through
/// (a test setting; the dice are unchecked only when both devices ask for it).
struct FairCommitment {
  Sha256Digest head{};
  bool unchecked = false;
};
std::string FormatFairCommitment(const FairCommitment& commitment);
std::optional<FairCommitment> ParseFairCommitment(std::string_view text);

class FairChain {
 public:
  /// The chain of `links` links from `secret`.
  FairChain(const Sha256Digest& secret, int links = kFairChainLinks);
  /// A chain from a fresh secret of `source`; nullopt when it gives none.
  static std::optional<FairChain> Fresh(SecretSource& source, int links = kFairChainLinks);

  const Sha256Digest& head() const { return chain_.front(); }
  bool used_up() const { return revealed_ + 1 >= chain_.size(); }
  /// The next link (1, 2, ...); the chain must not be used up.
  const Sha256Digest& reveal() { return chain_[++revealed_]; }

 private:
  std::vector<Sha256Digest> chain_;  ///< [0] the head, [k] link k
  std::size_t revealed_ = 0;
};

enum class FairSide { Yellow = 0, Red = 1 };

/// What FairDice did with a commitment or a link.
struct FairAnswer {
  enum class Kind { Taken, Repeated, Refused };
  Kind kind = Kind::Taken;
  std::string why;  ///< for a refusal: what rule it breaks
  bool taken() const { return kind == Kind::Taken; }
};

class FairDice {
 public:
  explicit FairDice(int chain_links = kFairChainLinks) : chain_links_(chain_links) {}

  /// A commitment (the head of a chain) of `side`. Taken when the side has none
  /// or has revealed its whole chain; the same head again is Repeated (a device
  /// sends its first one twice, in case the first went out before the other
  /// device could hear it); another one, or the other side's head, is refused.
  FairAnswer commit(FairSide side, const Sha256Digest& head);
  /// The next link of `side`: taken when both sides have committed to the chains
  /// in use, the side's link for the next roll is not in yet, and it hashes to
  /// the side's last link.
  FairAnswer link(FairSide side, const Sha256Digest& link);

  /// The value of the next roll, once both links for it are in.
  std::optional<int> next_roll() const;
  /// The next roll has been played: both links become the last ones.
  void roll_played();
  /// Rolls played so far.
  int rolls() const { return rolls_; }

  /// Whether `side` has committed to a chain it has not used up.
  bool committed(FairSide side) const;
  /// Whether the match waits for something of `side`: a commitment, or the link
  /// for the next roll that it may send now.
  bool waiting_for(FairSide side) const;
  /// Whether `side` may send its link for the next roll now (both committed to the chains in use).
  bool may_link(FairSide side) const;
  /// Whether `side`'s link for the next roll is in.
  bool has_link(FairSide side) const { return of(side).next.has_value(); }
  /// `side`'s link for the next roll, once in.
  const std::optional<Sha256Digest>& next_link(FairSide side) const { return of(side).next; }
  /// `side`'s last link played (its commitment before the first roll of a chain).
  const Sha256Digest& last_link(FairSide side) const { return of(side).last; }
  /// Chains `side` has committed to in this match.
  int chains(FairSide side) const { return of(side).chains; }
  /// What each side has sent becomes the other side's: the sides were taken the
  /// wrong way round. Only before the first roll (the rolls made so far stay).
  void swap_sides() { std::swap(sides_[0], sides_[1]); }

 private:
  struct Side {
    std::optional<Sha256Digest> commitment;  ///< of the chain in use
    Sha256Digest last{};                     ///< its last link checked (the commitment at first)
    int revealed = 0;                        ///< links of the chain in use played
    int chains = 0;
    std::optional<Sha256Digest> next;  ///< the link for the next roll, checked
  };
  Side& of(FairSide side) { return sides_[static_cast<int>(side)]; }
  const Side& of(FairSide side) const { return sides_[static_cast<int>(side)]; }
  static FairSide other(FairSide side) { return side == FairSide::Yellow ? FairSide::Red : FairSide::Yellow; }

  int chain_links_;
  std::array<Side, 2> sides_{};
  int rolls_ = 0;
};

}  // namespace qv
