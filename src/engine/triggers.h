// Contact areas stepped at a fixed 50 Hz of game time, reporting enter / stay /
// leave between moving bodies (tokens) and marker areas (board squares).
//
// Static marker areas are put in a grid once (they do not move), so a step
// costs a few look-ups per body rather than a test of every pair. Within one
// step events go out as: enters, then stays (one per overlapping pair, every
// step), then leaves. A node switched off leaves its contacts (counts stay true).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/vec2.h"

namespace qv {

class Node;

class TriggerWorld {
 public:
  static constexpr double kStep_s = 1.0 / 50.0;

  void add(Node& node);
  void remove(Node& node);
  /// Static areas are put in the grid again at the next step (call after moving them).
  void mark_static_dirty() { grid_dirty_ = true; }

  /// Runs as many fixed steps as `game_dt_s` (plus what was left over) holds.
  void advance(double game_dt_s);
  /// One fixed step.
  void step();
  std::size_t contact_count() const { return contacts_.size(); }

 private:
  struct Box {
    float min_x, min_y, max_x, max_y;
  };
  struct Contact {
    Node* body;
    Node* area;
    bool seen;
  };
  enum class EventKind : std::uint8_t { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    Node* body;
    Node* area;
  };
  static Box box_of(const Node& node);
  static bool overlaps(const Box& a, const Box& b);
  void rebuild_grid();
  void reclassify();
  void test_pair(Node* body, const Box& body_box, Node* area, const Box& area_box);
  static std::int64_t cell_key(int cx, int cy) { return (static_cast<std::int64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy); }

  std::vector<Node*> bodies_;
  std::vector<Node*> static_areas_;
  std::vector<Node*> moving_areas_;
  std::vector<Box> static_boxes_;
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> grid_;
  float cell_size_ = 100;
  bool grid_dirty_ = true;
  std::vector<Contact> contacts_;
  std::vector<Event> events_;
  std::vector<std::uint32_t> stamp_;   ///< per static area: last body query that saw it
  std::uint32_t query_ = 0;
  double accumulator_s_ = 0;
};

}  // namespace qv
