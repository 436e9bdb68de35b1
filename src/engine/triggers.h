// Contact areas stepped at a fixed 50 Hz of game time, reporting enter / stay /
// leave between moving bodies (tokens) and marker areas (board squares).
//
// Static marker areas are put in a grid once (they do not move), so a step
// costs a few look-ups per body rather than a test of every pair; and a body
// whose box is the same as at the last step (a token at rest) reuses the list
// of static areas its box met then, without asking the grid again. Within one
// step events go out as: enters, then stays (one per overlapping pair, every
// step), then leaves. A node switched off leaves its contacts (counts stay true).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/vec2.h"

namespace qv {

class Node;

class TriggerWorld {
 public:
  static constexpr double kStep_s = 1.0 / 50.0;

  void add(Node& node);
  void remove(Node& node);
  /// Static areas are put in the grid again at the next step (call after moving
  /// them, or after changing a part's `body` / `is_static` flags).
  void mark_static_dirty() {
    grid_dirty_ = true;
    classify_pending_ = true;
  }

  /// Runs as many fixed steps as `game_dt_s` (plus what was left over) holds.
  void advance(double game_dt_s);
  /// One fixed step.
  void step();
  std::size_t contact_count() const { return contacts_.size(); }

  // --- for a headless run that jumps over idle frames ---------------------------
  /// Steps run (or passed over by `advance_at_rest`) so far.
  std::uint64_t steps() const { return steps_; }
  /// Enters and leaves reported so far: unchanged while every contact stayed.
  std::uint64_t contact_changes() const { return contact_changes_; }
  bool has_bodies() const { return !bodies_.empty(); }
  /// Counts the steps `advance(game_dt_s)` would run, without running them: for
  /// frames in which nothing moves, where a step would only repeat the last one.
  void advance_at_rest(double game_dt_s);
  /// A step now would report no enter and no leave, and each stay it would
  /// report changes nothing (its handlers say so): every step until something
  /// else happens would change nothing. Looks only; runs no handler.
  bool at_rest() const;

 private:
  struct Box {
    float min_x, min_y, max_x, max_y;
  };
  struct Contact {
    Node* body;
    Node* area;
    bool seen;
  };
  struct Event {
    Node* body;
    Node* area;
  };
  static Box box_of(const Node& node);
  static bool overlaps(const Box& a, const Box& b);
  static bool same_box(const Box& a, const Box& b) {
    return a.min_x == b.min_x && a.min_y == b.min_y && a.max_x == b.max_x && a.max_y == b.max_y;
  }
  void rebuild_grid();
  void reclassify();
  void test_pair(Node* body, const Box& body_box, Node* area, const Box& area_box);
  /// The static areas (indices) whose boxes `box` overlaps, in grid order.
  void query_grid(const Box& box, std::vector<std::uint32_t>& hits) const;
  /// Index of the grid cell holding (cx, cy), or -1 outside the grid.
  int cell_index(int cx, int cy) const {
    const int x = cx - grid_x0_;
    const int y = cy - grid_y0_;
    return x < 0 || y < 0 || x >= grid_w_ || y >= grid_h_ ? -1 : y * grid_w_ + x;
  }

  std::vector<Node*> bodies_;
  std::vector<Node*> static_areas_;
  std::vector<Node*> moving_areas_;
  std::vector<Box> static_boxes_;
  std::vector<std::vector<std::uint32_t>> cells_;  ///< flat grid of static area indices
  int grid_x0_ = 0, grid_y0_ = 0, grid_w_ = 0, grid_h_ = 0;
  float cell_size_ = 100;
  bool grid_dirty_ = true;
  bool classify_pending_ = false;  ///< areas added since the last step: check their flags
  std::vector<Contact> contacts_;
  // Scratch lists reused every step (no allocation once warm).
  std::vector<Event> enters_;
  std::vector<Event> stays_;
  std::vector<Event> exits_;
  mutable std::vector<std::uint32_t> stamp_;  ///< per static area: last body query that saw it
  mutable std::uint32_t query_ = 0;
  mutable std::vector<std::uint32_t> probe_hits_;  ///< at_rest's own grid answers
  /// Per body (same index as bodies_): its last box, with the body's world version
  /// and half extents it was computed from, and the static areas that box
  /// overlapped, whether active or not.
  struct BodyQuery {
    Box box{};
    std::uint64_t world_version = 0;
    Vec2 half_extents;
    bool valid = false;
    std::vector<std::uint32_t> hits;
  };
  std::vector<BodyQuery> body_queries_;
  /// Drops every kept body query (the body list or the grid changed).
  void forget_body_queries() {
    for (BodyQuery& q : body_queries_) q.valid = false;
  }
  double accumulator_s_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t contact_changes_ = 0;
};

}  // namespace qv
