// Renders every element of the view kit offscreen into PNG files in the folder
// given on the command line, so the look can be checked by eye:
//   nork-kit-gallery <folder>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "core/constants.h"
#include "core/dialogs.h"
#include "model/model.h"
#include "temp_home.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/chip_layouts.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/qt_dialogs.h"
#include "ui/kit/surfaces.h"

using namespace nork;

namespace {

QString folder;
// Counts failed writes, missing icons and a dialog that never came. The run goes on after each, so
// one failure does not cost the other pictures, and main() turns the count into the exit code.
int failures = 0;

// Polishing first gives a widget that was never shown its final style and font before the grab.
void save(QWidget& widget, const QString& name) {
  widget.ensurePolished();
  const QString path = folder + "/" + name + ".png";
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    ++failures;
  }
}

// A plain surface of one colour to lay kit elements on.
QWidget* surface(const QColor& color, QSize size) {
  // Returned without a parent: the caller must hold it in a unique_ptr or give it one with
  // setParent().
  auto* w = new QWidget;
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
  w->resize(size);
  return w;
}

// Stands in for a mouse by sending an enter event at the widget's centre, with the local, window
// and global positions it needs. sendEvent() delivers at once, so the event can live on the stack.
void hover(QWidget* w) {
  const QPointF inside(w->width() / 2.0, w->height() / 2.0);
  QEnterEvent enter(inside, w->mapTo(w->window(), inside), w->mapToGlobal(inside));
  QApplication::sendEvent(w, &enter);
}

// Runs the event loop while it waits, so that the animations advance; a plain sleep would freeze
// them.
void settle() {
  QTest::qWait(220);  // the hover animations last 0.14 s
}

// color.name() drops the alpha, so a translucent colour would be written opaque. The label sizes
// itself to its text because most callers place it by hand with move().
QLabel* text(const QString& s, QWidget* parent, const QColor& color = ink) {
  auto* label = new QLabel(s, parent);
  label->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
  label->setFont(kitFont(13));
  label->adjustSize();
  return label;
}

void surfaces() {
  // The nork:: is needed: the local variable page is already in scope inside its own initialiser
  // and hides the colour.
  std::unique_ptr<QWidget> page(surface(nork::page, {760, 300}));
  for (int level = 1; level <= 3; ++level) {
    auto* card = new QWidget(page.get());
    // Three cards 200 wide at x = 40, 280 and 520 leave 40 px between them and at both sides of
    // the 760 px page.
    card->setGeometry(40 + (level - 1) * 240, 60, 200, 140);
    auto* c = new Card(card->parentWidget());
    c->setGeometry(card->geometry());
    delete card;
    lift(c, level, level == 2 ? 12 : 12);
    text(QStringLiteral("lift %1").arg(level), c)->move(16, 14);
  }
  save(*page, "lift_levels");

  std::unique_ptr<Backdrop> back(new Backdrop);
  back->resize(1180, 760);
  const double strengths[] = {0, 0.07, 0.08, 0.09, 0.1, 0.12, 0.14};
  int x = 30;
  // One glass for each strength, from none upwards. Steps of 150 leave 20 px between the panes,
  // and the seventh ends at 930 + 130 = 1060, within the 1180 px backdrop.
  for (double s : strengths) {
    auto* g = new Glass(s, back.get());
    g->setGeometry(x, 40, 130, 34);
    text(QString::number(s), g, Qt::white)->move(12, 8);
    x += 150;
  }
  auto* card = new Card(back.get());
  card->setGeometry(30, 140, 520, 240);
  text(QStringLiteral("Картка на тлі вікна"), card)->move(20, 18);
  auto* card2 = new Card(back.get());
  card2->setGeometry(600, 140, 520, 240);
  save(*back, "backdrop_glass_cards");
}

void fades() {
  std::unique_ptr<QWidget> page(surface(Qt::white, {360, 320}));
  auto* area = new QScrollArea(page.get());
  area->setGeometry(20, 20, 320, 280);
  area->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  list->setAutoFillBackground(true);
  QPalette pal = list->palette();
  pal.setColor(QPalette::Window, nork::page);
  list->setPalette(pal);
  auto* column = new QVBoxLayout(list);
  for (int i = 0; i < 14; ++i) column->addWidget(text(QStringLiteral("Рядок списку %1").arg(i + 1), list));
  // Handed over only once its layout is filled, since the scroll area sizes the list from its size
  // hint at this point. The area owns the list from here on.
  area->setWidget(list);
  // Set on the viewport and not on the list, so the fade stays at the visible edges and does not
  // scroll away with the rows. The viewport owns the effect.
  area->viewport()->setGraphicsEffect(new FadeEdges(10, 26));
  save(*page, "fade_edges");
}

void hovers() {
  std::unique_ptr<QWidget> page(surface(nork::page, {420, 160}));
  auto* plain = text(QStringLiteral("Рядок без наведення"), page.get());
  plain->setGeometry(20, 20, 180, 28);
  auto* row = text(QStringLiteral("Рядок під мишею"), page.get());
  row->setGeometry(220, 20, 180, 28);
  // The hover effect goes on before the enter event is sent, or there would be nothing to react to
  // it.
  hoverFill(row);
  hover(row);
  auto* band = surface(navy, {380, 60});
  band->setParent(page.get());
  // Moved after setParent(), which puts a widget back at the origin of its new parent.
  band->move(20, 80);
  auto* still = new Glass(0.1, band);
  still->setGeometry(20, 12, 150, 36);
  text(QStringLiteral("Скло"), still, Qt::white)->move(14, 8);
  auto* glowing = new Glass(0.1, band);
  glowing->setGeometry(200, 12, 150, 36);
  text(QStringLiteral("Скло, сяйво"), glowing, Qt::white)->move(14, 8);
  // Only the second of two equally strong panes gets the glow, so the picture shows it beside the
  // plain state.
  hoverGlow(glowing);
  page->show();
  hover(glowing);
  settle();
  save(*page, "hover_fill_glow");

  std::unique_ptr<QWidget> chips(surface(nork::page, {260, 70}));
  auto* tag = new KindTag(QStringLiteral("Нарада"), false, chips.get());
  tag->move(30, 30);
  tag->resize(tag->sizeHint());
  auto* removable = new KindTag(QStringLiteral("Синхрон"), false, chips.get());
  removable->move(130, 30);
  removable->resize(removable->sizeHint());
  new RemoveX(removable, [] {});
  chips->show();
  hover(removable);
  // Grabbed straight after the enter event without settle(), so whatever the hover brings up must
  // be there at once.
  save(*chips, "remove_badge");
}

void panes() {
  std::unique_ptr<QWidget> row(surface(Qt::white, {560, 420}));
  auto* side = new SideGlass(row.get());
  side->setGeometry(0, 0, 264, 420);
  text(QStringLiteral("Бічна панель"), side)->move(16, 16);
  auto* shadow = new PaneShadow(false, row.get());
  shadow->setGeometry(300, 0, PaneShadow::stripWidth, 420);
  auto* flipped = new PaneShadow(true, row.get());
  flipped->setGeometry(360, 0, PaneShadow::stripWidth, 420);
  save(*row, "side_glass_pane_shadow");

  std::unique_ptr<QWidget> people(surface(Qt::white, {330, 40}));
  // Covers the awkward names too: an empty one, one with a leading space, one in lower case and
  // the owner's own.
  const QStringList names = {"abc", ownerName, "", "ірина", " пробіл", "Оксана", "Богдан", "Zoë"};
  int x = 10;
  for (const QString& name : names) {
    auto* a = new Avatar(name, people.get());
    a->move(x, 10);
    x += 40;
  }
  save(*people, "avatars");
}

void chips() {
  std::unique_ptr<QWidget> page(surface(Qt::white, {620, 200}));
  auto* kinds = new QWidget(page.get());
  kinds->setGeometry(20, 16, 580, 30);
  auto* kindRow = new FlowRow(kinds);
  // The last kind differs from the first only by its lower-case letter and so shows the fallback
  // colour.
  for (const char* k : {"Синхрон", "Виїзд", "Нарада", "синхрон"})
    kindRow->addWidget(new KindTag(k, false, kinds));
  kindRow->addWidget(new KindTag("Синхрон", true, kinds));
  auto* band = surface(navy, {580, 50});
  band->setParent(page.get());
  band->move(20, 60);
  auto* pills = new FlowRow(band);
  pills->setContentsMargins(10, 10, 10, 10);
  pills->addWidget(new Pill("Таблиця", true, {}, band));
  pills->addWidget(new Pill("Дошка", false, {}, band));
  pills->addWidget(new Pill("Дуже довга назва перемикача", false, {}, band));
  auto* actions = new QWidget(page.get());
  actions->setGeometry(20, 130, 580, 50);
  auto* actionRow = new FlowRow(actions);
  actionRow->addWidget(new Action("Зберегти", true, {}, actions));
  actionRow->addWidget(new Action("Скасувати", false, {}, actions));
  save(*page, "chips_pills_actions");

  std::unique_ptr<QWidget> rows(surface(Qt::white, {300, 170}));
  auto* fit = new QWidget(rows.get());
  fit->setGeometry(10, 10, 280, 30);
  auto* fitRow = new FitRow(fit);
  for (const char* k : {"Продажі", "Склад", "Логістика", "Бухгалтерія", "Кадри"})
    fitRow->addWidget(new KindTag(k, false, fit));
  fitRow->addWidget(new KindTag("+2", true, fit));
  fitRow->addWidget(new Action("+", false, {}, fit));
  auto* flow = new QWidget(rows.get());
  // Narrow but 110 px high, leaving room for several lines, while the row above has a single 30 px
  // line.
  flow->setGeometry(10, 50, 200, 110);
  auto* flowRow = new FlowRow(flow);
  for (const char* k :
       {"Продажі", "Склад", "Логістика", "Бухгалтерія", "Кадри", "Дуже-дуже-довгий-тег-на-весь-рядок"})
    flowRow->addWidget(new KindTag(k, false, flow));
  rows->show();
  save(*rows, "fit_row_flow_row");
}

// The heads work on the caller's model and are destroyed with the page when this function ends, so
// the model must outlive the call.
void folds(Model& m) {
  std::unique_ptr<QWidget> page(surface(Qt::white, {300, 110}));
  auto* column = new QVBoxLayout(page.get());
  column->addWidget(new FoldHead(m, "a", "Сьогодні", 4, true, 0, page.get()));
  column->addWidget(new FoldHead(m, "b", "Вчора", 0, false, 2, page.get()));
  auto* hovered = new FoldHead(m, "c", "14 грудня", 12, false, 0, page.get());
  column->addWidget(hovered);
  page->show();
  hover(hovered);
  settle();
  save(*page, "fold_heads");
}

void popover() {
  std::unique_ptr<QWidget> page(surface(nork::page, {300, 80}));
  auto* button = new Action("Новий тег", false, {}, page.get());
  button->move(100, 20);
  // The page is shown first, so the popover's button is already on screen when popUp() runs.
  page->show();
  auto* pop = new Popover(button);
  auto* column = new QVBoxLayout(pop);
  column->addWidget(text("Назва тегу", pop));
  column->addWidget(new QLineEdit(pop));
  column->addWidget(new Action("Додати", true, {}, pop));
  pop->popUp();
  save(*pop, "popover");
  // Closed before the page that holds its button is destroyed.
  pop->close();
}

void icons() {
  const auto& table = symbolTable();
  const int columns = 4;
  // Rounds up, so a part-filled last row still gets its height: 9 symbols give (9 + 3) / 4 = 3
  // rows, 8 give 2.
  const int rows = int((table.size() + columns - 1) / columns);
  std::unique_ptr<QWidget> page(surface(Qt::white, {columns * 260, rows * 30 + 10}));
  for (int i = 0; i < table.size(); ++i) {
    auto* icon = new QLabel(page.get());
    icon->setPixmap(symbol(table[i].first).pixmap(20, 20));
    // Fills the grid row by row. Symbol 5 falls in column 1 of row 1, with its icon at (268, 38)
    // and its name at x = 296.
    icon->setGeometry((i % columns) * 260 + 8, (i / columns) * 30 + 8, 22, 22);
    text(table[i].first, page.get(), ink2)->move((i % columns) * 260 + 36, (i / columns) * 30 + 10);
    // A null icon would leave just a blank cell beside its name, easy to miss by eye, so it is
    // reported and counted.
    if (symbol(table[i].first).isNull()) {
      std::fprintf(stderr, "no icon for %s\n", qPrintable(table[i].first));
      ++failures;
    }
  }
  save(*page, "symbols");
}

void askName() {
  QtDialogs real;
  installDialogs(&real);
  // Queued before the blocking call below, so it runs inside the dialog's own event loop, the only
  // place where the open dialog can be grabbed.
  QTimer::singleShot(0, [] {
    if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000)) ++failures;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      save(*dialog, "ask_name");
      // Ends the modal loop so that askName() returns. It comes after save(), while the dialog is
      // still up.
      dialog->reject();
    }
  });
  // Qualified, as the plain name would find this function itself, which takes no arguments.
  nork::askName(QStringLiteral("Нова назва папки"), QStringLiteral("Продажі"));
  // Uninstalled before the local object goes out of scope, or the global pointer would dangle.
  installDialogs(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is built, which reads it then. A platform already chosen in
  // the environment is kept.
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home(QDir::tempPath() + "/nork-gallery-XXXXXX");
  // Done before QApplication and the model exist, so that they start with the environment pointing
  // at a throwaway folder, which is deleted when home goes out of scope.
  nork::test::TempHome::pointEnvironmentAt(home.path());
  QApplication app(argc, argv);
  // Checked after QApplication is built, because it takes Qt's own options, such as -platform, out
  // of argc and argv.
  if (argc != 2) {
    std::fprintf(stderr, "usage: nork-kit-gallery <folder>\n");
    return 2;
  }
  folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  nork::test::TempHome temp;
  // The globals must be in place before the Model below is built, and the look before any widget
  // is.
  temp.installGlobals();
  setLook(app);
  Model m;
  surfaces();
  fades();
  hovers();
  panes();
  chips();
  folds(m);
  popover();
  icons();
  askName();
  return failures == 0 ? 0 : 1;
}
