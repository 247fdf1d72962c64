#pragma once

// The composition root of the views: the content of each window, built here
// with what it needs. A view that hosts another view of the views' layer
// builds it itself (the window's pages, the meeting page's parts); what is
// built here is each window's content and the sidebar's places.

class QWidget;

namespace nork {

class DeskTools;
class Model;
class Root;

// The main window's content with every place filled that has its view; the
// settings sheet takes the blocks the tools offer.
Root* mainWindowView(Model& m, DeskTools& tools);

// The live panel's content for the running recording; its screen keys are
// the bar controller's of `tools`.
QWidget* livePanelView(Model& m, DeskTools& tools);

}  // namespace nork
