// The fair dice's check on its own: the chain, the rules for commitments and
// links (what an honest device never sends is refused, with its reason), a
// chain that runs out, and the roll derived from both links.
#include "net/fair_dice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace qv {
namespace {

constexpr FairSide kY = FairSide::Yellow;
constexpr FairSide kR = FairSide::Red;

// Hashing a fixed name gives the same digest on each run, so a failing test can be repeated, and
// different names start unrelated chains.
Sha256Digest Secret(const std::string& name) { return Sha256Of(name); }

// The chain is handed out backwards from its secret. With 5 links the head is the secret hashed
// five times, the first link is the secret hashed four times, and the fifth is the secret
// unhashed. Anyone holding the head can therefore check each link with one hash but cannot work
// out the next.
TEST(FairChain, EachLinkHashesToTheOneBefore) {
  FairChain chain(Secret("a"), 5);
  Sha256Digest before = chain.head();
  for (int k = 1; k <= 5; ++k) {
    ASSERT_FALSE(chain.used_up()) << k;
    const Sha256Digest link = chain.reveal();
    EXPECT_EQ(Sha256Of(link), before) << k;
    before = link;
  }
  EXPECT_TRUE(chain.used_up());
  EXPECT_EQ(before, Secret("a")) << "the last link is the secret itself";
}

TEST(FairCommitmentText, ReadsBackAndRefusesOtherText) {
  const Sha256Digest head = Secret("h");
  for (const bool unchecked : {false, true}) {
    const std::optional<FairCommitment> c = ParseFairCommitment(FormatFairCommitment({head, unchecked}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->head, head);
    EXPECT_EQ(c->unchecked, unchecked);
  }
  // Each text breaks one rule of the format: nothing at all, a wrong word after the digits, no
  // space before the word, a digest one byte short, and 64 characters that are not hex digits.
  for (const std::string& bad : {std::string(""), HexOf(head) + " checked", HexOf(head) + "unchecked",
                                 HexOf(head).substr(2) + " unchecked", std::string(64, 'x')})
    EXPECT_FALSE(ParseFairCommitment(bad)) << bad;
}

/// Two honest chains and the check both copies run.
struct Match {
  // The check and both chains get the same length, so they run out on the same roll. The
  // commitments are made here, which lets a test start directly with links.
  explicit Match(int links = kFairChainLinks)
      : dice(links), yellow(Secret("yellow"), links), red(Secret("red"), links) {
    EXPECT_TRUE(dice.commit(kY, yellow.head()).taken());
    EXPECT_TRUE(dice.commit(kR, red.head()).taken());
  }
  /// Both reveal, and the roll is played; returns its value.
  int roll() {
    EXPECT_TRUE(dice.link(kY, yellow.reveal()).taken());
    EXPECT_TRUE(dice.link(kR, red.reveal()).taken());
    // The value has to be read before roll_played(), which closes this roll and lets the next pair
    // of links in.
    const std::optional<int> v = dice.next_roll();
    EXPECT_TRUE(v);
    dice.roll_played();
    // A missing roll has already failed the expectation above; 0 is no face of the die, so it
    // cannot pass for a real result.
    return v.value_or(0);
  }
  FairDice dice;
  FairChain yellow, red;
};

TEST(FairDice, HonestRollsAreTheOnesBothLinksFix) {
  FairDice dice;
  FairChain yellow(Secret("yellow")), red(Secret("red"));
  EXPECT_TRUE(dice.waiting_for(kY));
  EXPECT_TRUE(dice.commit(kY, yellow.head()).taken());
  // Revealed once and kept, because the same link is offered twice: refused now, then taken after
  // red commits. A refusal must not use the link up or spoil the chain's state.
  const Sha256Digest y1 = yellow.reveal();
  EXPECT_FALSE(dice.link(kY, y1).taken()) << "no link before both have committed";
  EXPECT_TRUE(dice.commit(kR, red.head()).taken());
  // The same head sent again is answered as repeated, not refused. A different head at this point
  // is a refusal, as the next test shows.
  EXPECT_EQ(dice.commit(kR, red.head()).kind, FairAnswer::Kind::Repeated);
  EXPECT_TRUE(dice.link(kY, y1).taken());
  EXPECT_FALSE(dice.next_roll()) << "red's link is not in";
  EXPECT_TRUE(dice.waiting_for(kR));
  EXPECT_FALSE(dice.waiting_for(kY));
  const Sha256Digest r1 = red.reveal();
  EXPECT_TRUE(dice.link(kR, r1).taken());
  // Roll numbers in the derivation start at 1, while rolls() counts the rolls already played and
  // is still 0 here.
  EXPECT_EQ(dice.next_roll(), FairRoll(1, y1, r1));
  dice.roll_played();
  EXPECT_EQ(dice.rolls(), 1);
  const Sha256Digest y2 = yellow.reveal(), r2 = red.reveal();
  // Red's link arrives first this time. The order of arrival must not matter: yellow's link stays
  // the first argument of the derivation.
  EXPECT_TRUE(dice.link(kR, r2).taken());
  EXPECT_TRUE(dice.link(kY, y2).taken());
  EXPECT_EQ(dice.next_roll(), FairRoll(2, y2, r2));
}

TEST(FairDice, RefusesWhatAnHonestDeviceNeverSends) {
  // `act` gets a match in which both sides have committed and returns the answer to its last step;
  // `why` is a part of the reason expected in that answer.
  struct Case {
    std::string name;
    std::function<FairAnswer(Match&)> act;
    std::string why;
  };
  const Case cases[] = {
      {"a second commitment", [](Match& m) { return m.dice.commit(kR, Secret("other")); }, "one commitment per chain"},
      {"the other side's commitment as its own",
       [](Match&) {
         // This case needs a side without a commitment, so it builds its own dice and ignores the
         // match it is given.
         FairDice d;
         d.commit(kY, Secret("y"));
         return d.commit(kR, Secret("y"));
       },
       "the other device's commitment"},
      {"a link without a commitment",
       [](Match&) {
         FairDice d;
         return d.link(kR, Secret("x"));
       },
       "has not committed"},
      {"a wrong link", [](Match& m) { return m.dice.link(kR, Secret("guess")); }, "does not hash"},
      {"the commitment as a link", [](Match& m) { return m.dice.link(kR, m.red.head()); }, "came already"},
      {"a link twice",
       [](Match& m) {
         const Sha256Digest l = m.red.reveal();
         m.dice.link(kR, l);
         return m.dice.link(kR, l);
       },
       "came already"},
      {"the next link before its roll",
       [](Match& m) {
         // The second link is genuine and hashes to the first. Only its timing is wrong, since
         // yellow's link is missing and roll 1 cannot have been played.
         m.dice.link(kR, m.red.reveal());
         return m.dice.link(kR, m.red.reveal());
       },
       "before the roll it fixes was played"},
      {"a played link again",
       [](Match& m) {
         m.roll();
         return m.dice.link(kR, m.dice.last_link(kR));
       },
       "came already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new match for each case keeps the links and commitments of one from changing the answer to
    // the next.
    Match m;
    const FairAnswer a = c.act(m);
    EXPECT_EQ(a.kind, FairAnswer::Kind::Refused);
    EXPECT_NE(a.why.find(c.why), std::string::npos) << a.why;
  }
}

TEST(FairDice, AUsedUpChainIsFollowedByFreshCommitmentsOfBoth) {
  // Chains of two links are used up by the two rolls below, so the change of chains is reached at
  // once.
  Match m(2);
  m.roll();
  m.roll();
  EXPECT_FALSE(m.dice.committed(kY));
  EXPECT_TRUE(m.dice.waiting_for(kY));
  EXPECT_TRUE(m.dice.waiting_for(kR));
  EXPECT_EQ(m.dice.link(kY, Secret("past the end")).kind, FairAnswer::Kind::Refused);
  EXPECT_EQ(m.dice.commit(kY, m.yellow.head()).kind, FairAnswer::Kind::Refused) << "the used-up chain again";
  FairChain yellow(Secret("yellow 2"), 2), red(Secret("red 2"), 2);
  ASSERT_TRUE(m.dice.commit(kY, yellow.head()).taken());
  const Sha256Digest y3 = yellow.reveal();
  EXPECT_EQ(m.dice.link(kY, y3).kind, FairAnswer::Kind::Refused) << "red has not committed again";
  // Yellow has committed again but may not send a link until red has too, so nothing is due from
  // yellow.
  EXPECT_FALSE(m.dice.waiting_for(kY));
  ASSERT_TRUE(m.dice.commit(kR, red.head()).taken());
  ASSERT_TRUE(m.dice.link(kY, y3).taken());
  const Sha256Digest r3 = red.reveal();
  ASSERT_TRUE(m.dice.link(kR, r3).taken());
  EXPECT_EQ(m.dice.next_roll(), FairRoll(3, y3, r3)) << "the roll number runs on across chains";
}

// A statistical check of the derivation: 60,000 rolls of fresh links, each face
// within 4 standard deviations of a sixth, and the sides are not interchangeable.
TEST(FairRoll, FacesAreEvenAndTheSidesDiffer) {
  std::array<long, 6> faces{};
  int swapped_same = 0;
  constexpr int kRolls = 60000;
  for (int i = 0; i < kRolls; ++i) {
    const Sha256Digest a = Sha256Of("a" + std::to_string(i)), b = Sha256Of("b" + std::to_string(i));
    const int v = FairRoll(static_cast<std::uint32_t>(i + 1), a, b);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    ++faces[static_cast<std::size_t>(v - 1)];
    // Counts how often exchanging the two links leaves the value unchanged. A derivation that
    // ignored the order would give all 60,000, while unrelated values agree about one time in six.
    swapped_same += v == FairRoll(static_cast<std::uint32_t>(i + 1), b, a);
  }
  // The mean is 10,000 and sigma about 91.3, so each face must come up between roughly 9,635 and
  // 10,365 times. The links come from fixed names, so the counts are the same on each run.
  const double mean = kRolls / 6.0, sigma = std::sqrt(kRolls * (1.0 / 6) * (5.0 / 6));
  for (int f = 0; f < 6; ++f) EXPECT_LT(std::abs(faces[f] - mean), 4 * sigma) << "face " << f + 1;
  EXPECT_LT(swapped_same, kRolls / 6 + 4 * sigma);
}

}  // namespace
}  // namespace qv
