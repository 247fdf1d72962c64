#pragma once

class QWidget;

namespace nork {

class Model;
class Root;

// Puts the views built so far into the window's places: the meeting page, the
// folder list and tag bar, the rows' placement menu, the hub status, the
// settings sheet, the meeting chat and the file viewer.
void installViews(Root& root, Model& m);

// The live panel's content for the running recording, with the views of other
// parts that are built so far.
QWidget* livePanelView(Model& m);

}  // namespace nork
