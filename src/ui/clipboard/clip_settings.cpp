/*
 * Builds a settings view over a clipboard controller and keeps one top-level window around it. The
 * constructor makes a row for each listed kind, with a count and a picker of keeping times.
 * Choices go straight to the controller, and refresh() copies the controller's values back into
 * the widgets, run by the changed signal and by the view being shown or activated.
 * showClipSettings() makes the window on first use and finds it again through a guarded pointer
 * shared with clipSettingsWindow().
 */
#include "ui/clipboard/clip_settings.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

#include "clipboard/clip.h"
#include "clipboard/clip_retention.h"
#include "hotkeys/hotkey_registry.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/kit/boxes.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

// The rows of a group on one rounded surface.
class ClipSettingsBlock : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(shape, CC::surface());
  }
};

// The window's own palette: dark, so the switch and the pickers read on it.
QPalette darkPalette() {
  QPalette pal;
  pal.setColor(QPalette::Window, CC::bg());
  pal.setColor(QPalette::WindowText, Qt::white);
  pal.setColor(QPalette::Base, CC::surface());
  pal.setColor(QPalette::AlternateBase, CC::surface());
  pal.setColor(QPalette::Button, colorHex(0x313131));
  pal.setColor(QPalette::ButtonText, Qt::white);
  pal.setColor(QPalette::Text, Qt::white);
  pal.setColor(QPalette::Highlight, colorHex(0x0078D4));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  pal.setColor(QPalette::Light, colorHex(0x3A3A3A));
  pal.setColor(QPalette::Midlight, colorHex(0x333333));
  pal.setColor(QPalette::Mid, colorHex(0x2A2A2A));
  pal.setColor(QPalette::Dark, colorHex(0x101010));
  pal.setColor(QPalette::Shadow, Qt::black);
  return pal;
}

// One filter serves both groups: the flag is compared with membership in clipMediaKinds(), so each
// kind other than "color" lands in exactly one of them, in the order clipKinds() gives.
QList<ClipKindInfo> kindsWhere(bool media) {
  QList<ClipKindInfo> out;
  for (const ClipKindInfo& k : clipKinds())
    if (clipMediaKinds().contains(k.id) == media && k.id != QLatin1String("color")) out.append(k);
  return out;
}

// Turns null by itself when the window is destroyed, so the next showClipSettings() builds a new
// window instead of using a dead pointer.
QPointer<QWidget> settingsWindow;

}  // namespace

QList<ClipKindInfo> ClipSettings::textKinds() {
  return kindsWhere(false);
}

QList<ClipKindInfo> ClipSettings::mediaKinds() {
  return kindsWhere(true);
}

ClipSettings::ClipSettings(Clip& c, QWidget* parent) : QWidget(parent), c_(c) {
  setPalette(darkPalette());
  setAutoFillBackground(true);

  QLabel* heading =
      plainLabel(QStringLiteral("Скільки зберігати"), kitFont(15, QFont::DemiBold), Qt::white, this);
  QLabel* explain = plainLabel(QStringLiteral("Після строку запис видаляється сам. Закріплене, покладене в "
                                              "папки чи з тегом — зберігається завжди."),
                               kitFont(11.5), CC::dim(), this);
  explain->setWordWrap(true);
  QWidget* text = group(QStringLiteral("ТЕКСТ"), textKinds());
  QWidget* media = group(QStringLiteral("КАРТИНКИ Й ФАЙЛИ"), mediaKinds());

  pause_ = new QCheckBox(QStringLiteral("Пауза: не записувати буфер"), this);
  pause_->setFont(kitFont(12));
  QPalette label = pause_->palette();
  label.setColor(QPalette::WindowText, faded(Qt::white, 0.85));
  // A box that stands out from the dark window.
  label.setColor(QPalette::Base, colorHex(0x3A3A3A));
  label.setColor(QPalette::Window, colorHex(0x5A5A5A));
  pause_->setPalette(label);
  // Uses clicked, not toggled: setChecked() in refresh() does not emit clicked, so showing the
  // stored state never writes it back.
  connect(pause_, &QCheckBox::clicked, this, [this](bool on) { c_.paused.set(on); });

  hint_ = plainLabel(QString(), kitFont(11), CC::dim(), this);
  hint_->setWordWrap(true);
  column(this, {heading, explain, text, media, pause_, hint_, Stretch{}}, 14, {22, 26, 22, 20});

  // The other fields are not shown here. With this as the context object the connection ends
  // together with the view.
  connect(&c_, &Clip::changed, this, [this](ClipField field) {
    if (field == ClipField::db || field == ClipField::paused || field == ClipField::keepDays) refresh();
  });
  refresh();
}

QWidget* ClipSettings::group(const QString& title, const QList<ClipKindInfo>& kinds) {
  auto* box = new QWidget(this);
  QFont titleFont = kitFont(10, QFont::DemiBold);
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  QLabel* heading = plainLabel(title, titleFont, CC::dim(), box);
  heading->setContentsMargins(0, 0, 0, 6);

  auto* block = new ClipSettingsBlock(box);
  QVBoxLayout* rows = column(block, {});
  for (qsizetype i = 0; i < kinds.size(); ++i) {
    rows->addWidget(row(kinds[i]));
    // A divider stands between rows only: three kinds get two lines and none after the last.
    if (i + 1 == kinds.size()) continue;
    // Under the titles, not under the symbols.
    auto* line = new QWidget(block);
    line->setFixedHeight(1);
    // A plain child widget paints its palette's Window colour only with this on; without it the
    // divider would not show.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, faded(Qt::white, 0.06));
    line->setPalette(pal);
    // Qualified because an unqualified row would find the member function ClipSettings::row() and
    // not the layout helper.
    rows->addLayout(nork::row({line}, 0, {36, 0, 0, 0}));
  }
  column(box, {heading, block});
  return box;
}

QWidget* ClipSettings::row(const ClipKindInfo& kind) {
  auto* line = new QWidget(this);
  auto* icon = new QLabel(line);
  icon->setFixedWidth(18);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(symbolPixmap(kind.icon, 14, CC::ring(), devicePixelRatioF()));
  QLabel* title = plainLabel(kind.title, kitFont(12.5), Qt::white, line);
  QLabel* count = plainLabel(QString(), kitFont(10.5), CC::dim(), line);

  auto* picker = new QComboBox(line);
  picker->setFixedWidth(120);
  picker->setFont(kitFont(12));
  for (const ClipKeepChoice& choice : keepChoices()) picker->addItem(choice.title, choice.days);
  picker->setAccessibleName(kind.title);
  const QString id = kind.id;
  // Fires only on a choice made by the user, not on setCurrentIndex(), so refresh() can move the
  // picker without storing anything. The kind's id is copied because the reference passed in need
  // not outlive this call.
  connect(picker, &QComboBox::activated, this, [this, picker, id](int index) {
    const qint64 days = picker->itemData(index).toLongLong();
    // Replaces the days of this one kind and leaves the other entries of the map as they are.
    c_.keepDays.update([&](ClipKeepDays& map) { map[id] = days; });
  });
  nork::row(line, {icon, title, count, Stretch{}, picker}, 10, {10, 6, 10, 6});
  // Filled only while the constructor runs, through group(); refresh(), picker() and count() then
  // rely on these pointers, which belong to the widget tree.
  rows_.append({kind.id, count, picker});
  return line;
}

// Counts the whole history in one pass, then brings each row up to date. Two entries of one kind
// and one of another give 2 and 1; a kind missing from the map reads as 0 and its label is hidden.
// A picker whose list is open is skipped, so it takes a changed value at a later refresh.
void ClipSettings::refresh() {
  QMap<QString, int> counts;
  for (const ClipItem& item : c_.db().items) ++counts[item.kind];
  for (const Row& r : rows_) {
    const int n = counts.value(r.kind);
    r.count->setText(QString::number(n));
    r.count->setVisible(n > 0);
    // A stored value that is no choice shows an empty picker.
    if (!r.picker->view()->isVisible()) r.picker->setCurrentIndex(r.picker->findData(c_.days(r.kind)));
  }
  pause_->setChecked(c_.paused());
  hint_->setText(QStringLiteral("Відкрити буфер — ") + HotKeys::label(QStringLiteral("clip")) +
                 QStringLiteral(" з будь-якої програми"));
}

// Gives null for a kind without a row, which includes "color".
QComboBox* ClipSettings::picker(const QString& kind) const {
  for (const Row& r : rows_)
    if (r.kind == kind) return r.picker;
  return nullptr;
}

QLabel* ClipSettings::count(const QString& kind) const {
  for (const Row& r : rows_)
    if (r.kind == kind) return r.count;
  return nullptr;
}

QSize ClipSettings::windowSize() const {
  return {460, 600};
}

bool ClipSettings::event(QEvent* event) {
  // The hot key may have been changed in the main settings meanwhile.
  if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) refresh();
  return QWidget::event(event);
}

// The controller matters for the view only when the window is made; a later call merely asks its
// argument to hide the panel and shows the existing window.
void showClipSettings(Clip& c) {
  if (c.hide) c.hide();
  if (!settingsWindow) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Буфер Nork — налаштування"));
    window->setPalette(darkPalette());
    // Fourteen rows of pickers are taller than the window on this desktop's
    // fonts and controls: the view scrolls rather than the window growing.
    auto* scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setPalette(darkPalette());
    auto* view = new ClipSettings(c, scroll);
    scroll->setWidget(view);
    column(window, {scroll});
    window->resize(view->windowSize());
    // Centres within the area left free by system panels. With 1920 × 1040 free at the origin the
    // centres are (959, 519) and (229, 299), so the window goes to (730, 220). Without a screen
    // the placing is left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      window->move(screen->availableGeometry().center() - window->rect().center());
    settingsWindow = window;
    // Its rows read and write the clipboard controller: the window goes first.
    QObject::connect(&c, &QObject::destroyed, window, [window] { delete window; });
  }
  // A closed window was only hidden, so show() brings it back; the two calls after it bring
  // forward one that was already open behind others.
  settingsWindow->show();
  settingsWindow->raise();
  settingsWindow->activateWindow();
}

// Null before the first showClipSettings() and again after the window has been destroyed.
QWidget* clipSettingsWindow() {
  return settingsWindow;
}

}  // namespace nork
