/*
 * Builds the strip from small self-painted buttons, whose clicks go to the model, the recorder or
 * the hide callback and never touch a tile's look directly. Looks change in one place,
 * `SideRail::refresh()`, which reads the recorder, the model and the cached task count and pushes
 * the result into the tiles, the dot and the badge. It runs after model changes, when recording
 * starts or stops, when a new count arrives and on resize. The badge sits outside the layout, so
 * it is placed by hand from the tasks tile's geometry and needs the layout to be done first.
 */
#include "ui/window/side_rail.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "model/model.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/colors.h"
#include "ui/kit/dot.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tip.h"
#include "ui/window/all_tasks_button.h"
#include "ui/window/layout_rules.h"
#include "ui/window/open_task_count.h"

namespace nork {

namespace {

QString recordTip(bool recording) {
  return recording ? QStringLiteral("Зупинити запис") : QStringLiteral("Записати, Alt+Super+.");
}

// The product mark: "NORK" on the navy gradient.
class Logo : public QWidget {
 public:
  Logo(int side, double points, QWidget* parent) : QWidget(parent), points_(points) {
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, navy2);
    g.setColorAt(1, navy);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(Qt::white);
    p.setFont(kitFont(points_, QFont::Black));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("NORK"));
  }

 private:
  double points_;
};

}  // namespace

// `Logo` is local to this file, so callers get it as a plain QWidget, which `parent` owns when
// given.
QWidget* makeLogo(int side, double points, QWidget* parent) {
  return new Logo(side, points, parent);
}

RailTile::RailTile(const QString& symbol, const QString& tip, QColor tint, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), tint_(tint) {
  setFixedSize(40, 40);
  setTip(this, tip);
  setCursor(Qt::PointingHandCursor);
  lift(this, 1, 6);
  hoverGlow(this);
}

// Leaves early when nothing differs, because `refresh()` calls this for every kind of change and
// most of them do not concern a given tile. The old tip is read back from the widget, so no copy
// of it is kept.
void RailTile::set(const QString& symbol, const QString& tip, bool on) {
  if (symbol == symbol_ && tip == toolTip() && on == on_) return;
  symbol_ = symbol;
  on_ = on;
  setTip(this, tip);
  update();
}

void RailTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(on_ ? tint_ : faded(Qt::white, 0.7));
  p.drawRoundedRect(QRectF(rect()), 6, 6);
  // The pixmap is made for the screen's pixel ratio, so its own rect may be larger than 18. Naming
  // source and target rects fits it into 18 logical units, centred at (40 - 18) / 2 = 11.
  const QPixmap icon = symbolPixmap(symbol_, 18, on_ ? QColor(Qt::white) : tint_, devicePixelRatioF());
  p.drawPixmap(QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), icon, QRectF(icon.rect()));
}

SymbolButton::SymbolButton(const QString& symbol, QColor color, QSize size, const QString& tip,
                           QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), color_(color), size_(size) {
  setFixedSize(size);
  setTip(this, tip);
  setCursor(Qt::PointingHandCursor);
  hoverFill(this);
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int side = 16;
  const QPixmap icon = symbolPixmap(symbol_, side, color_, devicePixelRatioF());
  p.drawPixmap(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), icon,
               QRectF(icon.rect()));
}

// Three states: no value yet gives the muted colour, true green, false the alarm colour.
QColor hubDotColor(const std::optional<bool>& online) {
  if (!online) return muted;
  return *online ? green : alarm;
}

QString hubDotTip(const std::optional<bool>& online) {
  // An unknown state counts as offline here, so before the first answer only the dot's colour
  // tells the two apart.
  return online.value_or(false) ? QStringLiteral("Є звʼязок із вебом")
                                : QStringLiteral("Немає звʼязку з вебом");
}

SideRail::SideRail(Model& m, SideHide hide, QWidget* parent)
    : QWidget(parent), m_(m), hide_(std::move(hide)) {
  // `width` is the class constant 82, which hides QWidget::width() throughout this class.
  setFixedWidth(width);
  strip_ = new SideGlassCard(this);
  lift(strip_, 2, 18);
  auto* column = new QVBoxLayout(strip_);
  // The strip is 82 - 24 = 58 wide; side margins of 9 leave exactly the 40 a tile needs. Changing
  // one of these numbers means changing the others.
  column->setContentsMargins(9, 10, 9, 10);
  column->setSpacing(10);
  column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  show_ = new SymbolButton(QStringLiteral("sidebar.left"), muted, {40, 30},
                           QStringLiteral("Показати панель, Ctrl+\\"), strip_);
  connect(show_, &QAbstractButton::clicked, this, [this] { hide_(false); });
  column->addWidget(show_, 0, Qt::AlignHCenter);

  auto* logo = new Logo(40, 12, strip_);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(6);

  record_ = new RailTile(QStringLiteral("record.circle"), recordTip(false), alarm, strip_);
  connect(record_, &QAbstractButton::clicked, this, [this] { m_.recorder->toggle(); });
  upload_ =
      new RailTile(QStringLiteral("square.and.arrow.up"), QStringLiteral("Завантажити файл"), navy, strip_);
  connect(upload_, &QAbstractButton::clicked, this, [this] { m_.chooseFiles(); });
  tasks_ = new RailTile(QStringLiteral("checklist"), QStringLiteral("Усі задачі"), navy, strip_);
  // The board opens for the open meeting, or for all when it shows already.
  connect(tasks_, &QAbstractButton::clicked, this, [this] { m_.openTasks(taskBoardFilter(m_)); });
  search_ = new RailTile(QStringLiteral("magnifyingglass"), QStringLiteral("Пошук, Ctrl+F"), navy, strip_);
  connect(search_, &QAbstractButton::clicked, this, [this] {
    hide_(false);
    m_.searchOpen.set(true);
  });
  calendar_ = new RailTile(QStringLiteral("calendar"), QStringLiteral("Календар"), navy, strip_);
  connect(calendar_, &QAbstractButton::clicked, this, [this] {
    // The second read sees the value just set: opening the calendar turns the all-tasks view off,
    // while closing it leaves that view as it is.
    m_.showCal.set(!m_.showCal());
    if (m_.showCal()) m_.showAll.set(false);
  });
  for (QWidget* tile :
       {static_cast<QWidget*>(record_), static_cast<QWidget*>(upload_), static_cast<QWidget*>(tasks_),
        static_cast<QWidget*>(search_), static_cast<QWidget*>(calendar_)})
    column->addWidget(tile, 0, Qt::AlignHCenter);
  // Takes the spare height, which pushes the dot and the settings button to the bottom.
  column->addStretch(1);

  auto* dot = new Dot(7, muted, strip_);
  dot_ = dot;
  column->addWidget(dot_, 0, Qt::AlignHCenter);
  auto* settings =
      new SymbolButton(QStringLiteral("gearshape"), ink2, {40, 34}, QStringLiteral("Налаштування"), strip_);
  connect(settings, &QAbstractButton::clicked, this, [this] { m_.settingsOpen.set(true); });
  column->addWidget(settings, 0, Qt::AlignHCenter);

  // The badge lies over the tasks tile's top-right corner and lets clicks through.
  badge_ = new QLabel(strip_);
  badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  badge_->setAlignment(Qt::AlignCenter);
  badge_->setFont(kitFont(9, QFont::Bold));
  badge_->setStyleSheet(
      QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 0 4px;").arg(navy.name()));
  // With a height of 16 the radius of 8 gives round ends, and a single digit gets a full circle.
  badge_->setMinimumSize(16, 16);
  badge_->hide();

  observeAll(&m_, this, [this] { refresh(); });
  // The badge shows the library's shared count, made off the main thread.
  OpenTaskCount& count = OpenTaskCount::of(m_);
  // Takes the count already known, so the badge is right at once; later values come through the
  // signal.
  open_ = count.value();
  connect(&count, &OpenTaskCount::counted, this, [this](int n) {
    open_ = n;
    refresh();
  });
  observe(m_.recorder.get(), {RecorderField::started}, this, [this] { refresh(); });
  // Must stay after all the widgets are made, since `refresh()` uses them without null checks.
  refresh();
}

void SideRail::refresh() {
  const bool recording = m_.recorder->started().has_value();
  record_->set(recording ? QStringLiteral("stop.fill") : QStringLiteral("record.circle"),
               recordTip(recording), recording);
  tasks_->set(QStringLiteral("checklist"), QStringLiteral("Усі задачі"), m_.showAll());
  calendar_->set(QStringLiteral("calendar"), QStringLiteral("Календар"), m_.showCal());
  // The cast holds because the constructor stores a `Dot` here; the field is a plain QWidget.
  static_cast<Dot*>(dot_)->setColor(hubDotColor(m_.hubOnline()));
  dot_->setToolTip(hubDotTip(m_.hubOnline()));
  const int open = open_;
  badge_->setVisible(open > 0);
  if (open > 0) {
    badge_->setText(QString::number(open));
    badge_->adjustSize();
    badge_->resize(std::max(16, badge_->sizeHint().width()), 16);
    badge_->raise();
  }
  if (open > 0) {
    // Its top-trailing corner 5 beyond the tile's: a longer number grows
    // inwards and stays inside the strip.
    const QRect tile = tasks_->geometry();
    // QRect::right() is left + width - 1, hence the + 1. With the tile at x 9, the badge's right
    // edge is 48 + 1 + 5 = 54: a badge 16 wide starts at 38, one 24 wide at 30, both within the
    // strip's 58.
    badge_->move(tile.right() + 1 + 5 - badge_->width(), tile.top() - 5);
  }
}

// The rail draws nothing of its own; what shows is its child widgets.
void SideRail::paintEvent(QPaintEvent*) {}

void SideRail::resizeEvent(QResizeEvent*) {
  // 38 above for the title bar, 16 below, 16 before and 8 after the strip.
  strip_->setGeometry(16, 38, width - 24, std::max(0, height() - 54));
  // Places the tiles now; otherwise `refresh()` could put the badge by the tasks tile's old
  // position.
  strip_->layout()->activate();
  refresh();
}

QAbstractButton* makeSideHideButton(SideHide hide, QWidget* parent) {
  auto* button = new SymbolButton(QStringLiteral("sidebar.left"), muted, {28, 28},
                                  QStringLiteral("Сховати панель, Ctrl+\\"), parent);
  // The lambda owns the callback, and with the button as context the connection ends when the
  // button is destroyed.
  QObject::connect(button, &QAbstractButton::clicked, button, [hide = std::move(hide)] { hide(true); });
  return button;
}

}  // namespace nork
