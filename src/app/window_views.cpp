#include "app/window_views.h"

#include <QDialog>
#include <QMenu>
#include <QVBoxLayout>

#include "model/model.h"
#include "ui/meeting/chat_view.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/viewer.h"
#include "ui/window/folder_list.h"
#include "ui/window/hub_status.h"
#include "ui/window/place_menu.h"
#include "ui/window/root.h"
#include "ui/window/settings_sheet.h"
#include "ui/window/sidebar.h"
#include "ui/window/tag_bar.h"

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
  root.setSettingsSheet(settingsDialog);
  Sidebar& side = *root.sidebar();
  side.setFolders(new Folders(m));
  side.setTagBar(new TagBar(m));
  side.setPlace(SidebarPlace::hubStatus, new HubStatus(m));
  side.setRowMenu([&m](QMenu& menu, const QString& transcript) { fillPlaceMenu(menu, m, transcript); });
  root.refresh();
}

}  // namespace nork
