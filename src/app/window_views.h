#pragma once

namespace nork {

class Model;
class Root;

// Puts the views built so far into the window's places: the meeting page, the
// folder list and tag bar, the rows' placement menu, the hub status, the
// settings sheet, the meeting chat and the file viewer.
void installViews(Root& root, Model& m);

}  // namespace nork
