#include "app/window_views.h"

#include "app/desk_tools.h"
#include "flow/screen_rec.h"
#include "model/model.h"
#include "ui/bar/flow.h"
#include "ui/calendar/mini_calendar.h"
#include "ui/header/place_row.h"
#include "ui/live/live_panel.h"
#include "ui/meeting/attach_block.h"
#include "ui/screenshot/shot_settings.h"
#include "ui/updater/update_views.h"
#include "ui/window/all_tasks_button.h"
#include "ui/window/folder_list.h"
#include "ui/window/hub_status.h"
#include "ui/window/record_button.h"
#include "ui/window/root.h"
#include "ui/window/search_field.h"
#include "ui/window/settings_sheet.h"
#include "ui/window/sidebar.h"
#include "ui/window/tag_bar.h"
#include "ui/window/upload_button.h"
#include "updater/updater.h"

namespace nork {

SettingsRows settingsRows() {
  SettingsRows rows;
  rows.shotSettings = [] { return new ShotSettings; };
  rows.updateRow = [](std::function<bool()> recording) -> QWidget* {
    return new UpdateRow(std::move(recording), deskTools().updater());
  };
  rows.startTour = [] { deskTools().flow().startTour(); };
  return rows;
}

Root* mainWindowView(Model& m) {
  auto* root = new Root(m);
  root->setSettingsRows(settingsRows());
  Sidebar& side = *root->sidebar();
  side.setFolders(new Folders(m));
  side.setTagBar(new TagBar(m));
  side.setPlace(SidebarPlace::upload, new UploadButton(m));
  side.setPlace(SidebarPlace::record, new RecordButton(*m.recorder));
  side.setPlace(SidebarPlace::allTasks, new AllTasksButton(m));
  side.setPlace(SidebarPlace::hubStatus, new HubStatus(m));
  side.setPlace(SidebarPlace::searchIcon, new SearchIcon(m));
  side.setPlace(SidebarPlace::searchField, new SearchField(m));
  side.setPlace(SidebarPlace::miniCalendar, new MiniCalendar(m));
  Recorder* recorder = m.recorder.get();
  side.setPlace(
      SidebarPlace::updatePill,
      new UpdatePill([recorder] { return recorder->started().has_value(); }, deskTools().updater()));
  // Without an offer the pill's place goes too, with the spacing around it.
  QWidget* pillPlace = side.place(SidebarPlace::updatePill);
  Updater& updater = deskTools().updater();
  const auto offerShown = [pillPlace, &updater] { pillPlace->setVisible(updater.available()); };
  QObject::connect(&updater, &Updater::changed, pillPlace, offerShown);
  offerShown();
  root->refresh();
  return root;
}

QWidget* livePanelView(Model& m, bool screenKeys) {
  LivePanelViews views;
  views.placeRow = [](Model& model, const QString& live) -> QWidget* {
    return new PlaceRow(model, live, true);
  };
  views.attachRow = [](Model& model, const QString& live, const Attachment& a) -> QWidget* {
    return new AttachRow(model, live, a, false, true);
  };
  if (!screenKeys) {
    views.screen.screenshot = [] {};
    views.screen.startScreen = [] {};
    views.screen.pickWindow = [] {};
    views.screen.stopScreen = [] {};
    views.screen.scrOn = [] { return false; };
    views.screen.since = [] { return std::optional<QDateTime>(); };
    return new LivePanel(*m.recorder, m, std::move(views));
  }
  // The panel's screen keys are the bar controller's: one video at a time,
  // whichever of the two started it.
  views.screen.screenshot = [] { deskTools().flow().screenshot(); };
  views.screen.startScreen = [] { deskTools().flow().startScreen(std::nullopt, false, QString()); };
  views.screen.pickWindow = [] { deskTools().flow().pickWindow(false); };
  views.screen.stopScreen = [] { deskTools().flow().stopScreen(); };
  views.screen.scrOn = [] { return deskTools().flow().screen().on(); };
  views.screen.since = [] { return deskTools().flow().screen().since; };
  return new LivePanel(*m.recorder, m, std::move(views));
}

}  // namespace nork
