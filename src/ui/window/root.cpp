/*
 * Lays out the main window's content and swaps the widgets in it as the model changes. A change in
 * the model asks soon_, whose callback is refresh(): it works out which page and pane are due,
 * replaces those whose kind or key changed, opens or closes the sheets and ends in place(), which
 * sets geometry and stacking. Folding the sidebar and dragging files run beside that path, each
 * with a flag and an animation of its own, driving slide_ and the hint's opacity. The constructor
 * has to build the columns, pane, viewer layer and hint before its first refresh(), because
 * place() uses them without null checks.
 */
#include "ui/window/root.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/constants.h"
#include "core/globals.h"
#include "core/settings.h"
#include "model/model.h"
#include "ui/board/all_tasks.h"
#include "ui/board/task_card.h"
#include "ui/calendar/calendar_view.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/chat_view.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/task_merge.h"
#include "ui/meeting/viewer.h"
#include "ui/window/search_view.h"
#include "ui/window/settings_sheet.h"
#include "ui/window/sidebar.h"

namespace nork {

namespace {

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  QLabel* l = plainLabel(text, font, color, parent);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

// The text of an empty library, 150 below the top of the main area.
QWidget* emptyPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* box = new QVBoxLayout(page);
  box->setContentsMargins(0, 150, 0, 0);
  auto* text = textLabel(emptyLibraryText(globals().isKalyn), kitFont(15, QFont::DemiBold), Qt::white, page);
  // refresh() finds the label by this name to hide it while imports are pending; the two strings
  // must stay equal.
  text->setObjectName(QStringLiteral("emptyText"));
  box->addWidget(text, 0, Qt::AlignHCenter | Qt::AlignTop);
  box->addStretch(1);
  return page;
}

// The drop hint: navy over the window, the glass chip with the three lines.
class DropHint : public QWidget {
 public:
  explicit DropHint(QWidget* parent) : QWidget(parent) {
    // The hint covers the whole window and stays visible while it fades out, so mouse events have
    // to pass through it to the widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outer = new QVBoxLayout(this);
    chip_ = new Glass(0.14, this);
    auto* lines = new QVBoxLayout(chip_);
    lines->setContentsMargins(36, 26, 36, 26);
    lines->setSpacing(8);
    auto* icon = new QLabel(chip_);
    icon->setPixmap(symbolPixmap(QStringLiteral("arrow.down.doc"), 32, Qt::white, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    lines->addWidget(icon);
    lines->addWidget(textLabel(QStringLiteral("Покиньте файл, щоб завантажити"), kitFont(18, QFont::DemiBold),
                               Qt::white, chip_));
    lines->addWidget(textLabel(QStringLiteral("Аудіо, відео, TXT, PDF або Word"), kitFont(13),
                               faded(Qt::white, 0.8), chip_));
    outer->addWidget(chip_, 0, Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), faded(navy, 0.55));
  }

 private:
  Glass* chip_;
};

// The pane's background: white at 0.96.
class PaneBack : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), faded(Qt::white, 0.96));
  }
};

}  // namespace

Root::Root(Model& m, QWidget* parent) : QWidget(parent), m_(m), sideHidden_(settings::sideHidden.value()) {
  setAcceptDrops(true);
  const SideHide hide = [this](bool hidden) { setSideHidden(hidden); };
  pane_ = new PaneBack(this);
  paneShadow_ = new PaneShadow(true, this);
  paneShadow_->setAttribute(Qt::WA_TransparentForMouseEvents);
  sidebar_ = new Sidebar(m_, hide, this);
  rail_ = new SideRail(m_, hide, this);
  sidebar_->setVisible(!sideHidden_);
  rail_->setVisible(sideHidden_);

  // A short ease in place of a spring: the incoming column slides in from the
  // left edge and fades in while the outgoing one leaves the same way.
  sliding_ = new QVariantAnimation(this);
  sliding_->setDuration(260);
  sliding_->setEasingCurve(QEasingCurve::OutCubic);
  sliding_->setStartValue(0.0);
  sliding_->setEndValue(1.0);
  // Each step moves the page's left edge through place() and repaints only the strip the pictures
  // cross; the sidebar is the wider column, so its width covers both.
  connect(sliding_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    slide_ = v.toDouble();
    place();
    update(0, 0, Sidebar::width, height());
  });
  // Both real columns are hidden during the slide. Dropping the pictures makes paintEvent() stop
  // drawing them, and the column that sideHidden_ names takes over.
  connect(sliding_, &QVariantAnimation::finished, this, [this] {
    slide_ = 1;
    slidingIn_ = slidingOut_ = QPixmap();
    (sideHidden_ ? static_cast<QWidget*>(rail_) : sidebar_)->show();
    place();
    update(0, 0, Sidebar::width, height());
  });
  auto* toggle = new QShortcut(QKeySequence(QStringLiteral("Ctrl+\\")), this);
  connect(toggle, &QShortcut::activated, this, [this] { setSideHidden(!sideHidden_); });

  overlay_ = new ViewerHost(m_, false, this);
  hint_ = new DropHint(this);
  hintOpacity_ = new QGraphicsOpacityEffect(hint_);
  hintOpacity_->setOpacity(0);
  hint_->setGraphicsEffect(hintOpacity_);
  hint_->hide();
  fading_ = new QVariantAnimation(this);
  fading_->setDuration(150);
  fading_->setEasingCurve(QEasingCurve::OutCubic);
  connect(fading_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { hintOpacity_->setOpacity(v.toDouble()); });
  // Runs after fading in as well as out, so the hint is hidden only when no drag is over the
  // window.
  connect(fading_, &QVariantAnimation::finished, this, [this] {
    if (!dropping_) hint_->hide();
  });

  observeAll(&m_, this, [this] { soon_.ask(); });
  // Called directly, so that a page exists before the window is first shown or resized.
  refresh();
}

// Builds every page but the meeting page, which refresh() makes itself because it is kept and
// reused. The caller owns the result through page_ and deletes it when the area changes.
QWidget* Root::makePage(MainArea area) {
  switch (area) {
    case MainArea::search:
      return new SearchView(m_, this);
    case MainArea::calendar:
      return new CalendarView(m_, std::nullopt, std::nullopt, false, this);
    case MainArea::allTasks:
      return new AllTasks(m_, this);
    case MainArea::empty:
    case MainArea::meeting:
      break;
  }
  return emptyPage(this);
}

// Called only for a pane other than none. Pane::card needs a card in the model, since the optional
// is dereferenced here; `key` matters to the chat alone.
QWidget* Root::makePane(Pane pane, const QString& key) {
  if (pane == Pane::card) return new TaskCardPanel(m_, *m_.card());
  return new ChatView(m_, key);
}

void Root::refresh() {
  const std::optional<QString> selected = m_.selected();
  // Only the meeting area has a key. Typing on from "a" to "ab" in the search keeps the area and
  // the empty key, so the same SearchView stays.
  const MainArea area = mainAreaOf(m_.query(), m_.showCal(), m_.showAll(), selected.has_value());
  const QString key = area == MainArea::meeting ? *selected : QString();
  if (!page_ || area != area_ || key != pageKey_) {
    // The meeting page is only hidden, because meeting_ still points to it and shows the next
    // meeting; any other page is deleted. On the first run page_ is null and the delete does
    // nothing.
    if (page_ == meeting_ && meeting_) {
      meeting_->hide();
    } else {
      delete page_;
    }
    if (area == MainArea::meeting) {
      if (!meeting_) meeting_ = new Detail(m_, this);
      meeting_->setTranscript(key);
      page_ = meeting_;
    } else {
      // Away from the meeting page its views start afresh when it shows again.
      if (meeting_) meeting_->setTranscript(QString());
      page_ = makePage(area);
    }
    page_->show();
    area_ = area;
    pageKey_ = key;
  }
  // Recordings waiting in the sidebar are not an empty library.
  if (area == MainArea::empty)
    if (auto* text = page_->findChild<QLabel*>(QStringLiteral("emptyText")))
      text->setVisible(m_.pending().isEmpty());

  const bool card = m_.card().has_value();
  // A chat pane must come only with a meeting selected, because its key dereferences `selected`.
  const Pane pane = paneOf(card, m_.chatOpen(), selected.has_value(), selected && m_.isPending(*selected));
  // Each task gets a fresh card; a task is its meeting and its id.
  const QString paneKey = pane == Pane::card   ? m_.card()->t + QLatin1Char('\n') + m_.card()->id
                          : pane == Pane::chat ? *selected
                                               : QString();
  // The line break in a card's key keeps its two parts apart: "ab" with "c" and "a" with "bc"
  // would otherwise both read "abc" and leave the old card standing.
  if (pane != paneKind_ || paneKey != paneKey_) {
    delete paneContent_;
    // Cleared at once, as place() treats a non-null pointer as a live widget.
    paneContent_ = nullptr;
    if (pane != Pane::none) {
      paneContent_ = makePane(pane, paneKey);
      // The pane takes ownership here. setParent() leaves a widget hidden, so show() has to follow
      // it.
      paneContent_->setParent(pane_);
      paneContent_->show();
    }
    paneKind_ = pane;
    paneKey_ = paneKey;
  }
  pane_->setVisible(pane != Pane::none);
  paneShadow_->setVisible(pane != Pane::none);
  fitMinimum(m_.chatOpen() || card);
  refreshSheets();
  place();
}

// With a side minimum of 1300, a plain minimum of 900 and a screen 1200 wide, the result is 1200;
// on a screen 800 wide it stays at 900.
void Root::fitMinimum(bool side) {
  QSize least = rootMinimumSize(side, false);
  // The side panel's share gives way on a screen too narrow for it, so the
  // widened window can stay on the screen; the page's own minimum stays.
  if (const QScreen* screen = this->screen())
    least.setWidth(std::max(rootMinimumSize(false, false).width(),
                            std::min(least.width(), screen->availableGeometry().width())));
  setMinimumSize(least);
}

// Matches each sheet to its model field, in both directions: a set field opens the sheet, a
// cleared one closes it, and a sheet the user closes clears its field through `dismissed`. Without
// that last step the next refresh would open the sheet again.
void Root::refreshSheets() {
  const auto present = [this](QPointer<QDialog>& open, bool wanted, const std::function<QDialog*()>& make,
                              std::function<void()> dismissed) {
    if (wanted && !open) {
      open = make();
      // `make` may give no dialog; the field stays set, so the next refresh tries again.
      if (!open) return;
      open->setWindowModality(Qt::WindowModal);
      // The dialog deletes itself after closing, and the QPointer then turns null, which lets a
      // later refresh build a new one.
      open->setAttribute(Qt::WA_DeleteOnClose);
      connect(open, &QDialog::finished, this, std::move(dismissed));
      open->open();
    } else if (!wanted && open) {
      open->close();
    }
  };
  present(
      joinOpen_, m_.joinDraft().has_value(), [this] { return joinSheetFor(m_, this); },
      [this] { m_.joinDraft.set(std::nullopt); });
  present(
      settingsOpen_, m_.settingsOpen(), [this] { return settingsDialog(m_, settingsRows_, this); },
      [this] { m_.settingsOpen.set(false); });
}

// Records and saves the new side first, then swaps the columns, with the slide only when asked for
// and the window is visible. A call that changes nothing returns before touching the settings or a
// running slide.
void Root::setSideHidden(bool hidden, bool animated) {
  if (hidden == sideHidden_) return;
  sideHidden_ = hidden;
  settings::sideHidden.set(hidden);
  QWidget* in = hidden ? static_cast<QWidget*>(rail_) : sidebar_;
  QWidget* out = hidden ? static_cast<QWidget*>(sidebar_) : rail_;
  // An animation stopped before its end emits no finished(), so both branches below set the
  // pictures, slide_ and the columns' visibility themselves.
  sliding_->stop();
  if (animated && isVisible()) {
    // The columns hold glass, shadows and faded edges that are effects of
    // their own; an opacity effect over them drew buttons out of place. Their
    // pictures slide instead, and the real incoming column shows at the end.
    in->setGeometry(0, 0, in->width(), height());
    // place() sizes only the column in use, so the other may still have the height of an earlier
    // window size; both get the full height before their pictures are taken.
    out->setGeometry(0, 0, out->width(), height());
    slidingIn_ = in->grab();
    slidingOut_ = out->grab();
    in->hide();
    out->hide();
    slide_ = 0;
    sliding_->start();
  } else {
    slidingIn_ = slidingOut_ = QPixmap();
    slide_ = 1;
    in->show();
    out->hide();
  }
  place();
  update();
}

// The left edge of the page, moving between the two column widths. Halfway through hiding the
// sidebar it is 274 + (82 - 274) * 0.5 = 178.
int Root::leftWidth() const {
  const int to = sideHidden_ ? SideRail::width : Sidebar::width;
  const int from = sideHidden_ ? Sidebar::width : SideRail::width;
  return int(from + (to - from) * slide_);
}

// Safe to repeat at every animation step, since it derives all positions from the current state.
// The order of the raise() calls is the stacking: page at the bottom, then pane shadow, column,
// drop hint, and the viewer's layer on top.
void Root::place() {
  const int h = height();
  QWidget* in = sideHidden_ ? static_cast<QWidget*>(rail_) : sidebar_;
  in->setGeometry(0, 0, in->width(), h);
  in->raise();
  const int left = leftWidth();
  const int paneWidth = paneKind_ != Pane::none ? int(chatWidth) : 0;
  pane_->setGeometry(width() - paneWidth, 0, paneWidth, h);
  if (paneContent_) paneContent_->setGeometry(0, 0, paneWidth, h);
  paneShadow_->setGeometry(width() - paneWidth - PaneShadow::stripWidth, 0, PaneShadow::stripWidth, h);
  paneShadow_->raise();
  if (page_) {
    // The width stops at 0 when the column and the pane together are wider than the window.
    page_->setGeometry(left, 0, std::max(0, width() - left - paneWidth), h);
    page_->lower();
  }
  in->raise();
  hint_->setGeometry(rect());
  hint_->raise();
  overlay_->setGeometry(rect());
  overlay_->raise();
}

void Root::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBackdrop(p, QRectF(rect()));
  if (slidingIn_.isNull()) return;
  // grab() gives more pixels than the widget's size on a scaled screen, so the offsets use the
  // device-independent width. At slide_ 0.25 a 274 wide outgoing picture stands at -68.5 with
  // opacity 0.75, and an 82 wide incoming one at -61.5 with 0.25.
  const double outWidth = slidingOut_.deviceIndependentSize().width();
  const double inWidth = slidingIn_.deviceIndependentSize().width();
  p.setOpacity(1 - slide_);
  p.drawPixmap(QPointF(-outWidth * slide_, 0), slidingOut_);
  p.setOpacity(slide_);
  p.drawPixmap(QPointF(-inWidth * (1 - slide_), 0), slidingIn_);
}

void Root::resizeEvent(QResizeEvent*) {
  place();
}

void Root::setDropping(bool on) {
  if (on == dropping_) return;
  dropping_ = on;
  hint_->show();
  hint_->raise();
  fading_->stop();
  // Starts from the opacity reached so far, so a drag that leaves at 0.4 fades from 0.4 to 0
  // without a jump.
  fading_->setStartValue(hintOpacity_->opacity());
  fading_->setEndValue(on ? 1.0 : 0.0);
  fading_->start();
}

void Root::dragEnterEvent(QDragEnterEvent* event) {
  // A drag without links is not accepted, and the hint stays away.
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  setDropping(true);
}

void Root::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Root::dragLeaveEvent(QDragLeaveEvent*) {
  setDropping(false);
}

void Root::dropEvent(QDropEvent* event) {
  // Every dropped link goes to the import, which decides what each becomes.
  m_.importFiles(event->mimeData()->urls());
  event->acceptProposedAction();
  // Qt sends no leave event after a drop, so the hint has to be dismissed here too.
  setDropping(false);
}

}  // namespace nork
