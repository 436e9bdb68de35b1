// The answer of a dialog that is asked once (the consent form, the rating
// prompt): the first tap plays the click, takes the dialog's screen away and
// passes the answer on; a second tap in the same frame finds it spent.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "common/audio_manager.h"
#include "engine/node.h"

namespace qv {

class Context;

/// The answer of a tap (`tapped`, with the click) or of the game taking the
/// dialog away (no click); whichever comes first is the only one.
template <class Answer>
std::function<void(Answer, bool tapped)> AnswerOrWithdrawOnce(Context& ctx, Node& screen,
                                                              std::function<void(Answer)> on_answer) {
  return [&ctx, &screen, cb = std::make_shared<std::function<void(Answer)>>(std::move(on_answer))](Answer answer,
                                                                                                   bool tapped) {
    if (!*cb) return;
    if (tapped) PlaySfx(ctx, Sfx::Click);
    screen.set_active(false);  // gone for taps at once; the nodes go at the end of the frame
    screen.destroy();
    auto once = std::move(*cb);
    *cb = nullptr;
    once(answer);
  };
}

template <class Answer>
std::function<void(Answer)> AnswerOnce(Context& ctx, Node& screen, std::function<void(Answer)> on_answer) {
  return [by = AnswerOrWithdrawOnce(ctx, screen, std::move(on_answer))](Answer answer) { by(answer, true); };
}

}  // namespace qv
