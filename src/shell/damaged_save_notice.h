// The notice that the save file could not be used this run.
//
// A save file that exists but cannot be read or parsed is kept untouched and
// nothing is saved that run (DataManager::loadFailed), while the preference
// store goes on recording daily, season, track and shop progress and the
// run's coins vanish at quit. So the player is told, once, at start: a panel
// over the first menu with the file's path and an OK button, and the same
// line in the log. The panel lives in the persistent scene (made with the
// record's long-lived node) and waits there, hidden, until the menu opens.
#pragma once

#include <string>

#include "engine/component.h"

namespace qv {

class Context;
class Node;

/// The notice's text for the save file at `path`.
std::string DamagedSaveText(const std::string& path);

/// Shows `panel` the first time the menu is the active scene; OK hides it.
class DamagedSaveNotice : public Component {
 public:
  explicit DamagedSaveNotice(Context& ctx) : ctx_(ctx) {}

  void update() override;
  /// The panel's OK button: a click, and the panel goes.
  void OnClickDamagedSaveOk();

  Node* panel = nullptr;  ///< the full-screen pop-up, hidden until the first menu

 private:
  Context& ctx_;
  bool shown_ = false;
};

/// When the record's load failed, logs the notice and builds its long-lived
/// panel under `parent` (a node of the persistent scene). Otherwise makes nothing.
void CreateDamagedSaveNotice(Context& ctx, Node& parent);

}  // namespace qv
