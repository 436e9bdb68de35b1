#include "match/match_runner.h"

#include "common/context.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "match/match_token.h"

namespace qv {

MatchResult PlayMatch(Context& ctx, const MatchMode& mode, const MatchRunOptions& options,
                      const std::function<void(double)>& frame, const SkipIdleFrames& skip) {
  MatchResult result;
  SceneManager& scenes = ctx.engine.scenes();
  if (!scenes.load(mode.scene_number)) {
    ctx.log().error("match run: scene " + std::to_string(mode.scene_number) + " is not registered");
    return result;
  }
  scenes.apply_pending();
  Node* die = scenes.active() ? scenes.active()->find("Dice") : nullptr;
  TurnController* dice = die ? die->get_component<TurnController>() : nullptr;
  if (!dice || !dice->YellowPin || !dice->RedPin) {
    ctx.log().error("match run: the scene has no turn controller with two tokens");
    return result;
  }
  const DiceValues& values = dice->values();
  double t = 0;
  while (!dice->match_over() && t < options.limit_s) {
    if (skip) {
      // Jumps end two frames before the limit, so the limit falls as it would frame by frame.
      const double whole = (options.limit_s - t) / options.frame_s;
      const std::int64_t room = whole > 3 ? static_cast<std::int64_t>(whole) - 2 : 0;
      if (const std::int64_t n = room > 0 ? skip(room, options.frame_s) : 0; n > 0) {
        for (std::int64_t i = 0; i < n; ++i) t += options.frame_s;
        // Nothing changed in those frames, so no tap became due: the last
        // frame's check still holds (it found none, or the jump would not be).
        continue;
      }
    }
    frame(options.frame_s);
    t += options.frame_s;
    const bool persons_turn = !mode.computer_red || dice->yellow_to_play();
    if (persons_turn && values.DiceClick && !dice->match_over()) dice->OnMouseDown();
  }
  result.finished = dice->match_over();
  result.yellow_won = dice->YellowPin->PinFinalvalue == 100;
  result.stats = dice->stats();
  result.virtual_s = t;
  return result;
}

}  // namespace qv
