// The menu scene ("MenuScene", scene 1): its node tree, named as the design
// names the fields, and its three components (GameController, BottomBarManager
// and NameandDp), with every button bound to the operation it is named after.
//
// Layout (design units, origin at the centre, y up): the top bar (level, coins,
// gems, settings) above y 760; the five pages between; the bottom bar below
// y -740. A menu hook building a page's contents gets the page node and may
// use the area between y 560 and -720 of it.
#pragma once

namespace qv {

class Context;
class Scene;

void BuildMenuScene(Context& ctx, Scene& scene);

}  // namespace qv
