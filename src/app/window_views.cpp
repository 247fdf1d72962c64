/*
 * Builds the content of two windows and wires it to the model and the desk's tools. The main
 * window's function fills the sidebar place by place and keeps the update pill's place in step
 * with the updater. The live panel's function hands over callbacks instead of objects, so the
 * panel's screen keys and rows work through what is bound here. Those callbacks hold plain
 * pointers to the recorder, the updater and the bar's controller, which must therefore outlive the
 * views.
 */
#include "app/window_views.h"

#include "app/desk_tools.h"
#include "flow/screen_rec.h"
#include "model/model.h"
#include "ui/bar/flow.h"
#include "ui/calendar/mini_calendar.h"
#include "ui/header/place_row.h"
#include "ui/live/live_panel.h"
#include "ui/meeting/attach_block.h"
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

Root* mainWindowView(Model& m, DeskTools& tools) {
  auto* root = new Root(m);
  root->setSettingsRows(tools.settingsBlocks());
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
  // The pill gets a question rather than a value: each call asks the recorder anew whether a
  // recording has started.
  side.setPlace(SidebarPlace::updatePill,
                new UpdatePill([recorder] { return recorder->started().has_value(); }, tools.updater()));
  // Without an offer the pill's place goes too, with the spacing around it.
  QWidget* pillPlace = side.place(SidebarPlace::updatePill);
  Updater& updater = tools.updater();
  const auto offerShown = [pillPlace, &updater] { pillPlace->setVisible(updater.available()); };
  // The place is the connection's context, so the connection ends with it and the captured pointer
  // is never used after the widget is gone.
  QObject::connect(&updater, &Updater::changed, pillPlace, offerShown);
  // The signal tells only of later changes, so the state at launch is applied by hand.
  offerShown();
  root->refresh();
  return root;
}

QWidget* livePanelView(Model& m, DeskTools& tools) {
  // The panel's screen keys are the bar controller's: one video at a time,
  // whichever of the two started it.
  Flow* bar = &tools.flow();
  // Every key goes through this one controller, so a video started from the bar can be stopped
  // from the panel.
  ScreenActions screen{
      .screenshot = [bar] { bar->screenshot(); },
      .startScreen = [bar] { bar->startScreen(std::nullopt, false, QString()); },
      .pickWindow = [bar] { bar->pickWindow(false); },
      .stopScreen = [bar] { bar->stopScreen(); },
      .scrOn = [bar] { return bar->screen().on(); },
      .since = [bar] { return bar->screen().since; },
      .observe =
          [bar](QObject* context, std::function<void()> changed) {
            // Tied to the observer's own context: once that object is destroyed, its callback is
            // no longer called.
            QObject::connect(&bar->screen(), &ScreenRec::changed, context, std::move(changed));
          },
  };
  LivePanelViews views{
      .placeRow = [](Model& model, const QString& live) -> QWidget* {
        return new PlaceRow(model, live, true);
      },
      .attachRow = [](Model& model, const QString& live, const Attachment& a) -> QWidget* {
        return new AttachRow(model, live, a, false, true);
      },
      .screen = std::move(screen),
  };
  return new LivePanel(*m.recorder, m, std::move(views));
}

}  // namespace nork
