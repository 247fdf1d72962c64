#include "app/window_views.h"

#include <QDialog>
#include <QMenu>
#include <QVBoxLayout>

#include "model/model.h"
#include "ui/meeting/detail.h"
#include "ui/window/folder_list.h"
#include "ui/window/hub_status.h"
#include "ui/window/place_menu.h"
#include "ui/window/root.h"
#include "ui/window/search_field.h"
#include "ui/window/search_view.h"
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
  root.setPage(MainArea::search, [](Model& model, const QString&) { return new SearchView(model); });
  root.setSettingsSheet(settingsDialog);
  Sidebar& side = *root.sidebar();
  side.setFolders(new Folders(m));
  side.setTagBar(new TagBar(m));
  side.setPlace(SidebarPlace::hubStatus, new HubStatus(m));
  side.setPlace(SidebarPlace::searchIcon, new SearchIcon(m));
  side.setPlace(SidebarPlace::searchField, new SearchField(m));
  side.setRowMenu([&m](QMenu& menu, const QString& transcript) { fillPlaceMenu(menu, m, transcript); });
  root.refresh();
}

}  // namespace nork
