#pragma once

// The composition root of the views: the content of each window, built here
// with what it needs. A view that hosts another view of the views' layer
// builds it itself (the window's pages, the meeting page's parts); what is
// built here is each window's content and the sidebar's places.

#include "ui/window/settings_rows.h"

class QWidget;

namespace nork {

class Model;
class Root;

// The main window's content with every place filled that has its view.
Root* mainWindowView(Model& m);

// The settings sheet's rows that other parts of the program fill; the hot-key
// snapshot shows the same.
SettingsRows settingsRows();

// The live panel's content for the running recording. Without `screenKeys`
// its screen keys show but reach no bar controller: a picture of the panel
// starts none, and none writes its settings.
QWidget* livePanelView(Model& m, bool screenKeys = true);

}  // namespace nork
