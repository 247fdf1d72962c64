#pragma once

// The board's and the calendar's view choices (mode, grouping, calendar scope)
// are saved as they change. A picture made for a developer switch sets them
// for its screen without saving: the user's choices stay as they were.

namespace nork {

class Model;

// Saves every later change of the view choices (on), or none (off).
void saveViewChoices(Model& m, bool on);

}  // namespace nork
