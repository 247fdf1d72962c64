#pragma once

// The clipboard panel's keyboard: every key pressed while the panel has the
// keyboard comes here first and either acts on the controller's state or
// passes on to the panel's own fields.

class QKeyEvent;

namespace nork {

class Clip;

// Acts on a key press in the panel; true when the key was used up, false when
// it passes on.
bool clipPanelKey(Clip& c, const QKeyEvent& event);

// Moves the space `n` places through the sidebar, wrapping at both ends; a
// space that is not in the sidebar gives way to the whole history.
void clipStep(Clip& c, int n);

}  // namespace nork
