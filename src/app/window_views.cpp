#include "app/window_views.h"

#include <QDialog>
#include <QMenu>
#include <QVBoxLayout>

#include "model/model.h"
#include "model/sync_state.h"
#include "ui/hub/sync_panel.h"
#include "ui/live/live_panel.h"
#include "ui/meeting/chat_view.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/notes_box.h"
#include "ui/meeting/task_merge.h"
#include "ui/meeting/tasks_view.h"
#include "ui/meeting/transcript_view.h"
#include "ui/meeting/viewer.h"
#include "ui/window/all_tasks_button.h"
#include "ui/window/folder_list.h"
#include "ui/window/hub_status.h"
#include "ui/window/place_menu.h"
#include "ui/window/record_button.h"
#include "ui/window/root.h"
#include "ui/window/search_field.h"
#include "ui/window/search_view.h"
#include "ui/window/settings_sheet.h"
#include "ui/window/sidebar.h"
#include "ui/window/tag_bar.h"
#include "ui/window/upload_button.h"

namespace nork {

namespace {

QDialog* settingsDialog(Model& m, QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QStringLiteral("Налаштування"));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* sheet = new SettingsSheet(m, dialog);
  layout->addWidget(sheet);
  dialog->resize(sheet->sizeHint());
  return dialog;
}

// The meeting page's views, one field each.
MeetingViews meetingViews() {
  MeetingViews views;
  views.filing = [](Model& m, const TranscriptPath& txt) { return new SyncPanel(m, SyncState::make(txt)); };
  views.tasks = [](Model& m, const TranscriptPath& t) -> QWidget* { return new TasksView(m, t); };
  views.transcript = [](Model& m, const TranscriptPath& t) -> QWidget* { return new TranscriptView(m, t); };
  views.showTranscript = [](QWidget* view, const QString& raw) {
    if (auto* transcript = dynamic_cast<TranscriptView*>(view)) transcript->setRaw(raw);
  };
  views.notes = [](Model& m, const TranscriptPath& txt) -> QWidget* { return new NotesBox(m, txt); };
  return views;
}

}  // namespace

void installViews(Root& root, Model& m) {
  root.setPage(MainArea::meeting, [](Model& model, const QString& key) {
    auto* page = new Detail(model);
    page->setViews(meetingViews());
    page->setTranscript(key);
    return page;
  });
  root.setPane(Pane::chat, [](Model& model, const QString& key) { return new ChatView(model, key); });
  root.setOverlay(new ViewerHost(m, false, &root));
  root.setPage(MainArea::search, [](Model& model, const QString&) { return new SearchView(model); });
  root.setSettingsSheet(settingsDialog);
  root.setJoinSheet(joinSheetFor);
  Sidebar& side = *root.sidebar();
  side.setFolders(new Folders(m));
  side.setTagBar(new TagBar(m));
  side.setPlace(SidebarPlace::upload, new UploadButton(m));
  side.setPlace(SidebarPlace::record, new RecordButton(*m.recorder));
  side.setPlace(SidebarPlace::allTasks, new AllTasksButton(m));
  side.setPlace(SidebarPlace::hubStatus, new HubStatus(m));
  side.setPlace(SidebarPlace::searchIcon, new SearchIcon(m));
  side.setPlace(SidebarPlace::searchField, new SearchField(m));
  side.setRowMenu([&m](QMenu& menu, const QString& transcript) { fillPlaceMenu(menu, m, transcript); });
  root.refresh();
}

QWidget* livePanelView(Model& m) {
  return new LivePanel(*m.recorder, m);
}

}  // namespace nork
