#pragma once

// The people menu of the placement header: the groups (ticking a whole group
// on or off), the known people, a new participant, and the groups' own
// submenus (members, deletion, a new group of the meeting's people).

#include "core/meeting_id.h"

class QMenu;

namespace nork {

class Model;

// Fills `menu` with the library and the meeting's people as they are now.
void fillPeopleMenu(QMenu& menu, Model& m, const TranscriptPath& t);

}  // namespace nork
