/*
 * Turns clicks and typing in the panel's top row into changes of one shared Clip, and draws that
 * state back. Filter handlers set controller fields; what the controls show is brought up to date
 * by refresh(), which their constructors run once and the owner has to run after later changes.
 * The chip rows work in two passes: sync() matches widgets to a list of keys, then every chip gets
 * a new Look. Choosing a kind or an application, or clearing either filter or the query, also
 * moves the selection to 0, since the list of cards changes.
 */
#include "ui/clipboard/clip_search.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "clipboard/clip.h"
#include "clipboard/clip_kinds.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr double chipRadius = 7;
constexpr int chipPad = 8;

// Amber of the paused menu symbol.
QColor pausedAmber() {
  return QColor::fromRgbF(1.0f, 0.75f, 0.3f);
}

}  // namespace

// Plain text with no tie to the key handling, so a changed shortcut has to be changed here too.
const QStringList& clipKeyHelp() {
  static const QStringList lines{
      QStringLiteral("↩ вставити · Shift+↩ скопіювати · Ctrl+1–9 швидко"),
      QStringLiteral("Ctrl+] / Ctrl+[ простори · Ctrl+F пошук · пробіл перегляд"),
      QStringLiteral("⌫ видалити · Ctrl+P закріпити · Esc закрити"),
  };
  return lines;
}

ClipChip::ClipChip(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A new look can change the size as well as the paint, and the fixed size policy makes the layout
// follow sizeHint() exactly.
void ClipChip::setLook(Look look) {
  look_ = std::move(look);
  updateGeometry();
  update();
}

// Adds up the same parts in the same order as paintEvent(), so the two must change together. With
// the default spacing of 5, a symbol of 11, a title 40 wide and a count 12 wide need 16 + 63 + 10
// = 89. A set height wins; with 0, a picture and padV 4 give 18 + 8 = 26.
QSize ClipChip::sizeHint() const {
  double w = 2 * chipPad;
  double h = 0;
  int parts = 0;
  if (!look_.symbol.isEmpty()) {
    w += look_.symbolSize;
    h = std::max(h, look_.symbolSize);
    ++parts;
  }
  if (!look_.picture.isNull()) {
    w += 18;
    h = std::max(h, 18.0);
    ++parts;
  } else if (!look_.title.isEmpty()) {
    const QFontMetricsF m(kitFont(look_.titleSize));
    w += m.horizontalAdvance(look_.title);
    h = std::max(h, m.height());
    ++parts;
  }
  if (look_.count) {
    w += QFontMetricsF(kitFont(10.5)).horizontalAdvance(QString::number(*look_.count));
    ++parts;
  }
  // Gaps lie between parts only, and the max keeps an empty chip from getting a negative one.
  w += std::max(0, parts - 1) * look_.spacing;
  const int height = look_.height > 0 ? look_.height : qRound(h) + 2 * look_.padV;
  return {qCeil(w), height};
}

void ClipChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  if (look_.fill.alpha() > 0) p.fillPath(continuousRect(box, chipRadius), look_.fill);
  if (look_.stroke.alpha() > 0) innerStroke(p, box, chipRadius, look_.stroke, 1);
  double x = chipPad;
  const double mid = box.height() / 2;
  if (!look_.symbol.isEmpty()) {
    const double s = look_.symbolSize;
    p.drawPixmap(QPointF(x, mid - s / 2),
                 symbolPixmap(look_.symbol, qRound(s), look_.text, devicePixelRatioF()));
    x += s + look_.spacing;
  }
  if (!look_.picture.isNull()) {
    p.drawImage(QRectF(x, mid - 9, 18, 18), look_.picture);
    x += 18 + look_.spacing;
  } else if (!look_.title.isEmpty()) {
    const QFont font = kitFont(look_.titleSize);
    const double w = QFontMetricsF(font).horizontalAdvance(look_.title);
    p.setFont(font);
    p.setPen(look_.text);
    p.drawText(QRectF(x, 0, w + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, look_.title);
    x += w + look_.spacing;
  }
  if (look_.count) {
    const QFont font = kitFont(10.5);
    p.setFont(font);
    p.setPen(look_.countColor);
    // The count is not measured here; it takes what is left up to the edge, right padding
    // included.
    p.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(*look_.count));
  }
}

ClipSearchField::ClipSearchField(Clip& c, QWidget* parent) : QWidget(parent), c_(c) {
  setObjectName(QStringLiteral("clipSearch"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(7);
  auto* glass = new QLabel(this);
  glass->setPixmap(symbolPixmap(QStringLiteral("magnifyingglass"), 12, CC::dim(), devicePixelRatioF()));
  row->addWidget(glass);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("clipQuery"));
  edit_->setFrame(false);
  edit_->setFont(kitFont(13));
  edit_->setPlaceholderText(QStringLiteral("Пошук  Ctrl+F"));
  edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::PlaceholderText, CC::grey(0.5));
  edit_->setPalette(pal);
  // Presses and focus changes go to the line edit itself, not to this widget, so the filter is how
  // the field learns of them.
  edit_->installEventFilter(this);
  row->addWidget(edit_, 1);
  auto* clear = new QToolButton(this);
  clear->setObjectName(QStringLiteral("clipQueryClear"));
  clear->setAutoRaise(true);
  clear->setFocusPolicy(Qt::NoFocus);
  clear->setCursor(Qt::PointingHandCursor);
  clear->setIcon(
      QIcon(symbolPixmap(QStringLiteral("xmark.circle.fill"), 13, CC::dim(), devicePixelRatioF())));
  clear->setIconSize(QSize(13, 13));
  clear->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
  clear_ = clear;
  row->addWidget(clear_);

  // textEdited fires for typing but not for setText(), so refresh() writing the query back does
  // not set it again.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { c_.query.set(text); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    const QList<ClipItem> list = c_.visible();
    // The selection may lie outside the current list; with an empty list even 0 fails the test and
    // Return does nothing.
    if (c_.sel() >= 0 && c_.sel() < list.size()) c_.use(list[c_.sel()], true);
  });
  connect(clear_, &QAbstractButton::clicked, this, [this] {
    c_.query.set({});
    c_.sel.set(0);
  });
  refresh();
}

// Observes without consuming: the base result lets the event go on, so a press still places the
// cursor. Losing focus with text in the field leaves the search on, and the query with it.
bool ClipSearchField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::MouseButtonPress) c_.searching.set(true);
    // Leaving the field with nothing typed ends the search.
    if (event->type() == QEvent::FocusOut && c_.query().isEmpty() && c_.searching()) c_.searching.set(false);
  }
  return QWidget::eventFilter(watched, event);
}

// Catches presses on the padding and the magnifier, which the line edit does not see.
void ClipSearchField::mousePressEvent(QMouseEvent* event) {
  c_.searching.set(true);
  QWidget::mousePressEvent(event);
}

void ClipSearchField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  p.fillPath(continuousRect(box, 8), CC::white(c_.searching() ? 0.13 : 0.08));
  if (c_.searching()) innerStroke(p, box, 8, faded(CC::ring(), 0.7), 1);
}

void ClipSearchField::refresh() {
  // setText() moves the cursor to the end, so writing back equal text would disturb typing in the
  // middle of the query.
  if (edit_->text() != c_.query()) edit_->setText(c_.query());
  clear_->setVisible(!c_.query().isEmpty());
  update();
}

// The chips sit on a strip inside a scroll area without scroll bars. rows_ can be set up only
// after box_ exists, hence the assignment in the body.
ClipKindsRow::ClipKindsRow(Clip& c, QWidget* parent) : QWidget(parent), c_(c) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  strip_ = new QWidget(scroll);
  strip_->setAutoFillBackground(false);
  box_ = new QHBoxLayout(strip_);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(4);
  box_->addStretch(1);
  scroll->setWidget(strip_);
  outer->addWidget(scroll);
  rows_ = KeyedRows<QString, QWidget>(box_, 0, Qt::AlignVCenter);
  // It takes what the other controls leave and scrolls the rest.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // Equals the default height of a chip's Look; the size hints repeat the number, so it changes in
  // all of them together.
  setFixedHeight(26);
  refresh();
}

// The line is a plain QWidget, so the cast gives null for "sep" and callers must check.
ClipChip* ClipKindsRow::chip(const QString& key) const {
  return qobject_cast<ClipChip*>(rows_.row(key));
}

QSize ClipKindsRow::sizeHint() const {
  return {strip_->sizeHint().width(), 26};
}

void ClipKindsRow::refresh() {
  QList<ClipKindInfo> plain, media;
  for (const ClipKindInfo& k : c_.kindsHere()) {
    if (k.id == QStringLiteral("color")) continue;
    (clipMediaKinds().contains(k.id) ? media : plain).append(k);
  }
  QStringList keys;
  // The clearing chip depends on the choice alone, so it stays even when the chosen kinds have no
  // chip here.
  if (!c_.kinds().isEmpty()) keys.append(QStringLiteral("clear"));
  for (const ClipKindInfo& k : plain) keys.append(k.id);
  // The line needs kinds on both sides. Two plain kinds, one media kind and a choice give clear,
  // two ids, sep and one id.
  if (!plain.isEmpty() && !media.isEmpty()) keys.append(QStringLiteral("sep"));
  for (const ClipKindInfo& k : media) keys.append(k.id);

  // The builder sets only what follows from the key; whatever depends on state is set in the loop
  // below, which runs on each refresh.
  rows_.sync(keys, [this](const QString& key) -> QWidget* {
    if (key == QStringLiteral("sep")) {
      auto* holder = new QWidget(strip_);
      holder->setFixedSize(9, 18);
      auto* line = new QWidget(holder);
      line->setGeometry(4, 0, 1, 18);
      line->setAutoFillBackground(true);
      QPalette pal = line->palette();
      pal.setColor(QPalette::Window, CC::white(0.15));
      line->setPalette(pal);
      return holder;
    }
    auto* chip = new ClipChip(strip_);
    chip->setObjectName(key);
    if (key == QStringLiteral("clear")) {
      chip->setToolTip(QStringLiteral("Зняти вибір типів"));
      connect(chip, &QAbstractButton::clicked, this, [this] {
        c_.kinds.set({});
        c_.sel.set(0);
      });
    } else {
      connect(chip, &QAbstractButton::clicked, this, [this, key] {
        // The set is read at the click, so each one toggles a kind within the current choice, and
        // several can be on at once.
        QSet<QString> next = c_.kinds();
        if (next.contains(key))
          next.remove(key);
        else
          next.insert(key);
        c_.kinds.set(next);
        c_.sel.set(0);
      });
    }
    return chip;
  });

  for (const QString& key : keys) {
    ClipChip* chip = this->chip(key);
    if (!chip) continue;
    ClipChip::Look look;
    if (key == QStringLiteral("clear")) {
      look.symbol = QStringLiteral("xmark");
      look.symbolSize = 9;
      look.title = QStringLiteral("Усі типи");
      look.text = CC::grey(0.85);
      look.fill = Qt::transparent;
      look.stroke = CC::white(0.2);
      look.spacing = 4;
    } else {
      const bool on = c_.kinds().contains(key);
      for (const ClipKindInfo& k : c_.kindsHere())
        if (k.id == key) {
          look.symbol = k.icon;
          look.title = k.title;
        }
      look.count = c_.kindCount(key);
      look.text = on ? QColor(Qt::white) : CC::grey(0.8);
      look.countColor = on ? CC::white(0.75) : CC::dim();
      look.fill = on ? CC::accent() : CC::white(0.06);
      look.stroke = Qt::transparent;
      // Uses the title, so it has to follow the loop that fills it in.
      chip->setToolTip(on ? QStringLiteral("Прибрати з вибору")
                          : QStringLiteral("Додати до вибору: ") + look.title);
    }
    chip->setLook(look);
  }
  updateGeometry();
}

ClipAppsRow::ClipAppsRow(Clip& c, QWidget* parent) : QWidget(parent), c_(c) {
  box_ = new QHBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(4);
  // Fixed width: this row keeps the room its chips need, where the kinds row gives way and
  // scrolls.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  rows_ = KeyedRows<QString, ClipChip>(box_, 0, Qt::AlignVCenter);
  refresh();
}

ClipChip* ClipAppsRow::chip(const QString& name) const {
  return rows_.row(name);
}

void ClipAppsRow::refresh() {
  const QList<ClipAppHere> apps = c_.appsHere();
  QStringList names;
  for (const ClipAppHere& a : apps) names.append(a.name);
  rows_.sync(names, [this](const QString& name) {
    auto* chip = new ClipChip(this);
    chip->setObjectName(name);
    connect(chip, &QAbstractButton::clicked, this, [this, name] {
      // One application at most: a click on the chosen one clears the filter, a click on another
      // replaces it.
      c_.app.set(c_.app() == name ? std::nullopt : std::optional<QString>(name));
      c_.sel.set(0);
    });
    return chip;
  });
  for (const ClipAppHere& a : apps) {
    ClipChip* chip = rows_.row(a.name);
    const bool on = c_.app() == a.name;
    ClipChip::Look look;
    if (const std::optional<QImage> icon = c_.icon(a.bundle)) look.picture = *icon;
    // The title is set even with an icon, which takes its place in the paint; without an icon the
    // name is shown.
    look.title = a.name;
    look.text = on ? QColor(Qt::white) : CC::grey(0.8);
    look.fill = on ? CC::accent() : QColor(Qt::transparent);
    look.stroke = Qt::transparent;
    look.height = 0;
    look.padV = 4;
    chip->setLook(look);
    chip->setToolTip(on ? QStringLiteral("Показати з усіх програм")
                        : QStringLiteral("Лише з програми ") + a.name);
  }
}

ClipMoreMenu::ClipMoreMenu(Clip& c, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), c_(c), openSettings_(std::move(openSettings)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("clipMore"));
  button_->setAutoRaise(true);
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setCursor(Qt::PointingHandCursor);
  button_->setPopupMode(QToolButton::InstantPopup);
  button_->setIconSize(QSize(14, 14));
  button_->setStyleSheet(
      QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"
                     "QToolButton::menu-indicator { image: none; width: 0; }"));
  menu_ = new QMenu(button_);
  button_->setMenu(menu_);
  connect(menu_, &QMenu::aboutToShow, this, &ClipMoreMenu::fill);
  row->addWidget(button_);
  fill();
  refresh();
}

void ClipMoreMenu::fill() {
  // Deletes the old actions, which the menu owns, so no pointer to an entry may be kept across a
  // call.
  menu_->clear();
  // The label is fixed when the menu is filled, but the click toggles the state as it is then.
  menu_->addAction(
      c_.paused() ? QStringLiteral("Знову записувати буфер") : QStringLiteral("Пауза: не записувати буфер"),
      this, [this] { c_.paused.set(!c_.paused()); });
  menu_->addAction(QStringLiteral("Налаштування…"), this, [this] {
    // An empty function would throw when called.
    if (openSettings_) openSettings_();
  });
  menu_->addAction(QStringLiteral("Очистити все, що не в папках, тегах і не закріплене"), this,
                   [this] { c_.clearLoose(); });
  menu_->addSeparator();
  for (const QString& line : clipKeyHelp()) menu_->addAction(line)->setEnabled(false);
}

void ClipMoreMenu::refresh() {
  const bool paused = c_.paused();
  button_->setProperty("paused", paused);
  button_->setIcon(
      QIcon(symbolPixmap(paused ? QStringLiteral("pause.circle.fill") : QStringLiteral("slider.horizontal.3"),
                         14, paused ? pausedAmber() : CC::grey(0.8), devicePixelRatioF())));
}

ClipEmptyState::ClipEmptyState(Clip& c, QWidget* parent) : QWidget(parent), c_(c) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addStretch(1);
  icon_ = new QLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_);
  title_ = plainLabel(QString(), kitFont(13.5, QFont::Medium), CC::grey(0.78), this);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  hint_ = plainLabel(QString(), kitFont(12), CC::dim(), this);
  hint_->setAlignment(Qt::AlignCenter);
  column->addWidget(hint_);
  column->addStretch(1);
  refresh();
}

QString ClipEmptyState::title() const {
  return title_->text();
}

QString ClipEmptyState::hint() const {
  // isHidden() tells of this label alone; isVisible() would also be false while the panel itself
  // is not shown.
  return hint_->isHidden() ? QString() : hint_->text();
}

// A search takes precedence over the space. An empty folder or tag shows the clipboard symbol, the
// empty text and the hint; once a query is typed, the magnifier and the not-found text replace
// them and the hint goes. Other spaces never show the hint.
void ClipEmptyState::refresh() {
  const bool searched = !c_.query().isEmpty();
  const ClipFilter::Case space = c_.filter().kind;
  symbol_ = searched ? QStringLiteral("magnifyingglass") : QStringLiteral("doc.on.clipboard");
  icon_->setPixmap(symbolPixmap(symbol_, 30, CC::grey(0.45), devicePixelRatioF()));
  if (searched)
    title_->setText(QStringLiteral("Нічого не знайдено"));
  else if (space == ClipFilter::all)
    title_->setText(QStringLiteral("Тут зʼявлятиметься все, що ви копіюєте"));
  else
    title_->setText(QStringLiteral("Тут поки порожньо"));
  hint_->setText(QStringLiteral("Перетягніть картку сюди зліва або оберіть через праву кнопку"));
  hint_->setVisible(!searched && (space == ClipFilter::folder || space == ClipFilter::tag));
}

}  // namespace nork
