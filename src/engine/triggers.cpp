#include "engine/triggers.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/scene.h"

namespace qv {

void TriggerWorld::add(Node& node) {
  TriggerArea* t = node.trigger();
  if (!t) return;
  classify_pending_ = true;
  if (t->body) {
    bodies_.push_back(&node);
    forget_body_queries();
  } else if (t->is_static) {
    static_areas_.push_back(&node);
    grid_dirty_ = true;
  } else {
    moving_areas_.push_back(&node);
  }
}

void TriggerWorld::remove(Node& node) {
  auto drop = [&](std::vector<Node*>& list) { std::erase(list, &node); };
  const auto bodies_before = bodies_.size();
  drop(bodies_);
  if (bodies_.size() != bodies_before) forget_body_queries();
  const auto before = static_areas_.size();
  drop(static_areas_);
  if (static_areas_.size() != before) grid_dirty_ = true;
  drop(moving_areas_);
  std::erase_if(contacts_, [&](const Contact& c) { return c.body == &node || c.area == &node; });
}

TriggerWorld::Box TriggerWorld::box_of(const Node& node) {
  const WorldTransform w = node.world_transform();
  const Vec2 p = w.position;
  const Vec2 s = w.scale;
  const Vec2 h = node.trigger()->half_extents;
  const float hx = std::abs(h.x * s.x);
  const float hy = std::abs(h.y * s.y);
  return {p.x - hx, p.y - hy, p.x + hx, p.y + hy};
}

bool TriggerWorld::overlaps(const Box& a, const Box& b) {
  // Strict: a body shrunk to nothing touches nothing.
  return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y && a.max_x > a.min_x &&
         a.max_y > a.min_y;
}

void TriggerWorld::rebuild_grid() {
  static_boxes_.clear();
  float largest = 1;
  for (Node* n : static_areas_) {
    static_boxes_.push_back(box_of(*n));
    const Box& b = static_boxes_.back();
    largest = std::max({largest, b.max_x - b.min_x, b.max_y - b.min_y});
  }
  cell_size_ = largest;
  auto cell = [&](float v) { return static_cast<int>(std::floor(v / cell_size_)); };
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  for (std::size_t i = 0; i < static_boxes_.size(); ++i) {
    const Box& b = static_boxes_[i];
    x0 = i == 0 ? cell(b.min_x) : std::min(x0, cell(b.min_x));
    y0 = i == 0 ? cell(b.min_y) : std::min(y0, cell(b.min_y));
    x1 = i == 0 ? cell(b.max_x) : std::max(x1, cell(b.max_x));
    y1 = i == 0 ? cell(b.max_y) : std::max(y1, cell(b.max_y));
  }
  grid_x0_ = x0;
  grid_y0_ = y0;
  grid_w_ = x1 - x0 + 1;
  grid_h_ = y1 - y0 + 1;
  cells_.assign(static_cast<std::size_t>(std::max(0, grid_w_ * grid_h_)), {});
  for (std::uint32_t i = 0; i < static_boxes_.size(); ++i) {
    const Box& b = static_boxes_[i];
    for (int cx = cell(b.min_x); cx <= cell(b.max_x); ++cx)
      for (int cy = cell(b.min_y); cy <= cell(b.max_y); ++cy)
        cells_[static_cast<std::size_t>(cell_index(cx, cy))].push_back(i);
  }
  stamp_.assign(static_areas_.size(), 0);
  grid_dirty_ = false;
  forget_body_queries();
}

void TriggerWorld::advance(double game_dt_s) {
  accumulator_s_ += game_dt_s;
  while (accumulator_s_ >= kStep_s - 1e-9) {
    accumulator_s_ -= kStep_s;
    step();
  }
}

void TriggerWorld::advance_at_rest(double game_dt_s) {
  // The same arithmetic as advance, so the steps after the jump fall where they would have.
  accumulator_s_ += game_dt_s;
  while (accumulator_s_ >= kStep_s - 1e-9) {
    accumulator_s_ -= kStep_s;
    ++steps_;
  }
}

void TriggerWorld::test_pair(Node* body, const Box& body_box, Node* area, const Box& area_box) {
  if (!area->active_in_hierarchy() || !overlaps(body_box, area_box)) return;
  for (Contact& c : contacts_) {
    if (c.body == body && c.area == area) {
      if (!c.seen) stays_.push_back({body, area});
      c.seen = true;
      return;
    }
  }
  contacts_.push_back({body, area, true});
  enters_.push_back({body, area});
}

void TriggerWorld::query_grid(const Box& bb, std::vector<std::uint32_t>& hits) const {
  hits.clear();
  ++query_;
  // Cells relative to the grid's corner: only boxes inside it can meet a static area.
  const float ox = static_cast<float>(grid_x0_) * cell_size_;
  const float oy = static_cast<float>(grid_y0_) * cell_size_;
  const float right = static_cast<float>(grid_w_) * cell_size_;
  const float top = static_cast<float>(grid_h_) * cell_size_;
  const float lx = std::max(0.0f, bb.min_x - ox), hx = std::min(right - 1e-3f, bb.max_x - ox);
  const float ly = std::max(0.0f, bb.min_y - oy), hy = std::min(top - 1e-3f, bb.max_y - oy);
  const int x0 = grid_x0_ + static_cast<int>(lx / cell_size_);
  const int x1 = hx < 0 ? x0 - 1 : grid_x0_ + static_cast<int>(hx / cell_size_);
  const int y0 = grid_y0_ + static_cast<int>(ly / cell_size_);
  const int y1 = hy < 0 ? y0 - 1 : grid_y0_ + static_cast<int>(hy / cell_size_);
  for (int cx = x0; cx <= x1; ++cx) {
    for (int cy = y0; cy <= y1; ++cy) {
      const int index = cell_index(cx, cy);
      if (index < 0) continue;
      for (std::uint32_t i : cells_[static_cast<std::size_t>(index)]) {
        if (stamp_[i] == query_) continue;  // an area spanning two cells is tested once
        stamp_[i] = query_;
        if (overlaps(bb, static_boxes_[i])) hits.push_back(i);
      }
    }
  }
}

bool TriggerWorld::at_rest() const {
  // What step() would see, asked the way it asks: the same boxes, the same
  // grid answers, the same activity tests.
  if (classify_pending_ || grid_dirty_ || body_queries_.size() != bodies_.size()) return false;
  auto stay_is_quiet = [](const TriggerArea* side, const Node& other) {
    return !side->on_stay || (side->stay_changes_nothing && side->stay_changes_nothing(other));
  };
  std::size_t seen = 0;
  auto pair_rests = [&](Node* body, const Box& bb, Node* area, const Box& ab) {
    if (!area->active_in_hierarchy() || !overlaps(bb, ab)) return true;
    for (const Contact& c : contacts_) {
      if (c.body != body || c.area != area) continue;
      ++seen;
      return stay_is_quiet(area->trigger(), *body) && stay_is_quiet(body->trigger(), *area);
    }
    return false;  // it would enter
  };
  for (std::size_t b = 0; b < bodies_.size(); ++b) {
    Node* body = bodies_[b];
    if (!body->active_in_hierarchy()) continue;  // its contacts would leave (counted below)
    if (body->scene().paused()) {
      for (const Contact& c : contacts_) seen += c.body == body ? 1 : 0;
      continue;
    }
    const BodyQuery& q = body_queries_[b];
    const Box fresh = box_of(*body);
    const std::vector<std::uint32_t>* hits = &q.hits;
    if (!q.valid || !same_box(q.box, fresh)) {
      query_grid(fresh, probe_hits_);
      hits = &probe_hits_;
    }
    for (std::uint32_t i : *hits)
      if (!pair_rests(body, fresh, static_areas_[i], static_boxes_[i])) return false;
    for (Node* area : moving_areas_)
      if (!pair_rests(body, fresh, area, box_of(*area))) return false;
  }
  return seen == contacts_.size();  // otherwise a contact would leave
}

void TriggerWorld::reclassify() {
  // add() runs inside Node::add_trigger, before the caller can set `is_static`
  // (or change `body`) on the part it gets back: sort the lists again whenever
  // a flag no longer matches the list its node is in.
  auto kind_of = [](const Node* n) {
    const TriggerArea* t = n->trigger();
    return t->body ? 0 : (t->is_static ? 1 : 2);
  };
  std::vector<Node*>* lists[] = {&bodies_, &static_areas_, &moving_areas_};
  bool stale = false;
  for (int k = 0; k < 3 && !stale; ++k)
    for (const Node* n : *lists[k])
      if (kind_of(n) != k) {
        stale = true;
        break;
      }
  if (!stale) return;
  std::vector<Node*> all;
  for (auto* list : lists) {
    all.insert(all.end(), list->begin(), list->end());
    list->clear();
  }
  for (Node* n : all) lists[kind_of(n)]->push_back(n);
  grid_dirty_ = true;
  forget_body_queries();
}

void TriggerWorld::step() {
  if (classify_pending_) {
    reclassify();
    classify_pending_ = false;
  }
  if (grid_dirty_) rebuild_grid();
  ++steps_;
  enters_.clear();
  stays_.clear();
  exits_.clear();
  for (Contact& c : contacts_) c.seen = false;

  if (body_queries_.size() != bodies_.size()) body_queries_.resize(bodies_.size());
  for (std::size_t b = 0; b < bodies_.size(); ++b) {
    Node* body = bodies_[b];
    if (!body->active_in_hierarchy()) continue;
    if (body->scene().paused()) {
      // A held scene stands still: its contacts stay as they are and report nothing.
      for (Contact& c : contacts_)
        if (c.body == body) c.seen = true;
      continue;
    }
    // The body and its ancestors did not move since the last step: the box is the same. The
    // same box meets the same static areas (they do not move between grid
    // rebuilds), visited in the same order: only their activity is asked anew.
    BodyQuery& q = body_queries_[b];
    const std::uint64_t version = body->world_version();
    const Vec2 half = body->trigger()->half_extents;
    if (!q.valid || q.world_version != version || !(q.half_extents == half)) {
      const Box fresh = box_of(*body);
      if (!q.valid || !same_box(q.box, fresh)) query_grid(fresh, q.hits);
      q.box = fresh;
      q.world_version = version;
      q.half_extents = half;
      q.valid = true;
    }
    const Box bb = q.box;
    for (std::uint32_t i : q.hits) test_pair(body, bb, static_areas_[i], static_boxes_[i]);
    for (Node* area : moving_areas_) test_pair(body, bb, area, box_of(*area));
  }

  for (const Contact& c : contacts_)
    if (!c.seen) exits_.push_back({c.body, c.area});
  std::erase_if(contacts_, [](const Contact& c) { return !c.seen; });
  contact_changes_ += enters_.size() + exits_.size();

  // Enters, then stays, then leaves; each side's handlers are told.
  using Handler = std::function<void(Node&)> TriggerArea::*;
  auto dispatch = [](const std::vector<Event>& events, Handler handler) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Event e = events[i];
      TriggerArea* area = e.area->trigger();
      TriggerArea* body = e.body->trigger();
      if (!area || !body) continue;
      if (area->*handler) (area->*handler)(*e.body);
      if (body->*handler) (body->*handler)(*e.area);
    }
  };
  dispatch(enters_, &TriggerArea::on_enter);
  dispatch(stays_, &TriggerArea::on_stay);
  dispatch(exits_, &TriggerArea::on_exit);
}

}  // namespace qv
