// The guided tour of the bar: eight cards beside it, each lighting the tile it
// talks about; ending it, finished or skipped, is kept in flow.json.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "core/log.h"
#include "core/settings.h"
#include "flow/dict_modes.h"
#include "flow/flow_keys.h"
#include "hotkeys/hotkey_registry.h"
#include "ui/bar/bar_chips.h"
#include "ui/bar/bar_palette.h"
#include "ui/bar/flow.h"
#include "ui/bar/tour_card.h"
#include "ui/kit/boxes.h"
#include "ui/kit/look.h"

namespace nork {

// Builds the whole list anew on each call. showTour, tourView and tourSnapshotTest each ask for
// it, so the cards name the bindings as they stand at that moment. The order of the list is the
// order of the tour, and tourStep_ is an index into it.
QList<TourStep> Flow::tourSteps() const {
  // The keys the steps name, from the bindings as they are now.
  std::optional<QString> dictKey, dictMouse, taskKey;
  for (const FlowBind& b : cfg_.binds)
    if (b.dictMode == dictMode::plain && !isFlowMouseName(b.key)) {
      dictKey = flowKeyName(b.key);  // the first such binding decides, named or not
      break;
    }
  // The mouse has its own search, so the dictation card can name a key and a button together. If
  // flowKeyName gives no name, the optional stays empty and that entry is left out of the card.
  for (const FlowBind& b : cfg_.binds)
    if (isFlowMouseName(b.key) && b.dictMode == dictMode::plain) {
      dictMouse = flowKeyName(b.key);
      break;
    }
  // Unlike the two searches above, this one takes a key or a mouse button, whichever task binding
  // comes first.
  for (const FlowBind& b : cfg_.binds)
    if (b.dictMode == dictMode::task) {
      taskKey = flowKeyName(b.key);
      break;
    }
  QStringList dictKeys;
  if (dictKey) dictKeys << *dictKey;
  if (dictMouse) dictKeys << *dictMouse;
  QStringList taskKeys;
  if (taskKey) taskKeys << *taskKey;

  // The first field of a step goes to bar_.hl. showTour also compares it with "help" to decide
  // whether the keys panel opens, so that value must stay the same in both places.
  return {
      {"",
       "hand.wave.fill",
       QStringLiteral("Це NORK"),
       QStringLiteral(
           "Бар живе біля краю екрана: наведіть мишку — він розгорнеться. Тримайте й перетягуйте, куди "
           "зручно. За хвилину покажу головне."),
       {}},
      {"mic", "mic.fill", QStringLiteral("Диктування"),
       QStringLiteral(
           "Затисніть клавішу й говоріть. Відпустили — текст уже там, де курсор, у будь-якій програмі. "
           "Двічі натиснути — без утримання, ще раз — стоп."),
       dictKeys},
      {"task", "checklist", QStringLiteral("Швидка задача"),
       QStringLiteral(
           "Затисніть три клавіші й скажіть: хто, що й до коли. Відкриється вікно бота Хабу — перевірте "
           "й натисніть «Створити»."),
       taskKeys},
      {"rec",
       "person.2.wave.2.fill",
       QStringLiteral("Нарада"),
       QStringLiteral("Записує нараду зі звуком. Запис зʼявиться в головному вікні NORK."),
       {QStringLiteral("Alt+Super+.")}},
      {"screen",
       "rectangle.dashed.badge.record",
       QStringLiteral("Запис екрана"),
       QStringLiteral("Весь екран або одне вікно, можна з камерою-кружечком."),
       {}},
      {"shot",
       "camera.viewfinder",
       QStringLiteral("Скрін"),
       QStringLiteral(
           "Виділіть область на будь-якому екрані, домалюйте стрілку чи рамку — і в буфер, у папку або "
           "коротким посиланням."),
       {HotKeys::label(QStringLiteral("shot")),
        HotKeys::label(QStringLiteral("shotclip")) + QStringLiteral(" — одразу в буфер")}},
      {"",
       "doc.on.clipboard",
       QStringLiteral("Буфер NORK"),
       QStringLiteral("Усе, що ви копіювали — тексти й картинки. Знайдіть потрібне й вставте ще раз."),
       {HotKeys::label(QStringLiteral("clip"))}},
      {"help",
       "keyboard",
       QStringLiteral("Клавіші — завжди під рукою"),
       QStringLiteral(
           "Поруч із баром — список усіх клавіш. Клік по клавіші — інша клавіша, по опису — інша дія, "
           "«＋ Додати свою» — нова. Навчання можна пройти знову звідти ж."),
       {}},
  };
}

// The step is set before showTour, which takes a negative tourStep_ for an ended tour.
void Flow::startTour() {
  if (!cfg_.widget) return;
  tourStep_ = 0;
  showTour();
}

// The returned block holds a builder that the settings sheet runs later, so the builder keeps a
// QPointer to the controller instead of a bare this.
QList<SettingsBlock> Flow::settingsBlocks() {
  const QPointer<Flow> self(this);
  const auto button = [self](const SheetContext& sheet) -> QWidget* {
    auto* again = new QPushButton(QStringLiteral("🎓 Пройти навчання знову"));
    again->setFont(kitFont(11));
    again->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The close function is copied out of the sheet context, because the click comes long after
    // the builder's reference to that context has gone.
    QObject::connect(again, &QPushButton::clicked, again, [self, close = sheet.close] {
      // The sheet goes first, so the tour does not show under it.
      if (close) close();
      // The timer hangs on qApp and not on the button, which may be destroyed with the sheet
      // before the 300 ms are over. That is why self is checked again when it fires.
      QTimer::singleShot(300, qApp, [self] {
        if (self) self->startTour();
      });
    });
    return again;
  };
  return {{QStringLiteral("tourButton"), QStringLiteral("Програма"), SheetColumn::left, 32, button}};
}

// Draws the card for the current tourStep_. A step outside the list, or a bar that is not on the
// screen, ends the tour through endTour, which also records it as done: with eight steps both -1
// and 8 end it.
void Flow::showTour() {
  const QList<TourStep> steps = tourSteps();
  if (tourStep_ < 0 || tourStep_ >= steps.size() || !panel_ || !panel_->isVisible()) {
    endTour();
    return;
  }
  const TourStep& step = steps.at(tourStep_);
  // The bar is brought to its main screen and opened before the card is placed, since these
  // changes can alter the bar's size and so the spot beside it.
  bar_.hl.set(step.hl);
  bar_.mode.set(barScreen::main);
  bar_.open.set(true);
  // showHelp hides the panel while cfg_.help is false, so the setting is turned on first. It is
  // saved, and the panel therefore stays enabled after the tour.
  if (step.hl == QLatin1String("help")) {
    cfg_.help = true;
    saveFlowCfg(cfg_);
    showHelp();
  } else if (helpPanel_) {
    // Hides the panel for this step but leaves cfg_.help alone, so the user's choice is not
    // changed.
    helpPanel_->hide();
  }
  if (!tourPanel_) {
    tourPanel_ = new FlowPanel(QStringLiteral("Nork · навчання"));
    tourPanel_->setObjectName(QStringLiteral("flowTour"));
    column(tourPanel_, {})->setSizeConstraint(QLayout::SetFixedSize);
  }
  // takeAt hands over the layout item but not its widget, so the two are disposed of separately:
  // the widget by deleteLater, the item by delete.
  while (QLayoutItem* old = tourPanel_->layout()->takeAt(0)) {
    if (QWidget* w = old->widget()) {
      // Out of the panel at once; a button of it may still be in its click.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete old;
  }
  tourPanel_->layout()->addWidget(tourView(tourStep_));
  tourPanel_->adjustSize();
  // The wait lets the bar settle first: syncState moves it from a later turn of the event loop
  // when its content changes size. The card is placed before it is shown, so it does not appear at
  // an old position.
  after_(0.45, this, [this] {
    placeTour();
    if (tourPanel_) tourPanel_->showFront();
    // A toast says something new: the card must not cover it.
    if (tipPanel_ && tipPanel_->isVisible()) {
      placeTip();
      tipPanel_->raise();
    }
  });
}

// Has no range check of its own: going back from step 0 gives -1, and showTour turns that into the
// end of the tour.
void Flow::tourGo(int by) {
  tourStep_ += by;
  showTour();
}

// The one way out, for a finished tour, a skipped one and one that showTour could not show. The
// step becomes -1, which also stops showHelp from placing the tour card again.
void Flow::endTour() {
  tourStep_ = -1;
  bar_.hl.set(QString());
  if (tourPanel_) tourPanel_->hide();
  cfg_.tour = true;
  saveFlowCfg(cfg_);
  // A failed write here is only logged, since the flow settings were handed to saveFlowCfg just
  // before.
  if (!settings::barTour.set(true)) qCDebug(lcFlow) << "the ended tour is not kept in the settings";
  bar_.hover(false);
}

// Works in three steps whose order matters: a spot near the bar, then a move off the help panel,
// then a clamp to the screen. The clamp comes last, so on a small screen staying visible wins over
// not overlapping.
void Flow::placeTour() {
  if (!tourPanel_) return;
  placeNear(tourPanel_);
  QRect r = tourPanel_->geometry();
  if (helpPanel_ && helpPanel_->isVisible() && helpPanel_->geometry().intersects(r)) {
    // With the bar at the right edge, a help panel starting at x = 1000 and a card 300 wide, the
    // card goes to 1000 - 300 - 10 = 690 and a gap of 10 pixels remains. The other branches add 1
    // because QRect's right() and bottom() name the last pixel inside the rectangle.
    const QRect h = helpPanel_->geometry();
    // Beside the help panel, away from the bar's edge.
    if (cfg_.edge == QLatin1String("right"))
      r.moveLeft(h.left() - r.width() - 10);
    else if (cfg_.edge == QLatin1String("top"))
      r.moveTop(h.bottom() + 1 + 10);
    else if (cfg_.edge == QLatin1String("bottom"))
      r.moveTop(h.top() - r.height() - 10);
    else
      r.moveLeft(h.right() + 1 + 10);
  }
  const QScreen* screen = panel_ && panel_->screen() ? panel_->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    // On an area from 0 to 1920 a card 300 wide can start between 10 and 1610. The maximum is
    // taken last, so a card too wide for the area keeps its left edge in view; the next line does
    // the same for the top.
    r.moveLeft(std::max(area.left() + 10, std::min(r.left(), area.right() + 1 - r.width() - 10)));
    r.moveTop(std::max(area.top() + 10, std::min(r.top(), area.bottom() + 1 - r.height() - 10)));
  }
  tourPanel_->setGeometry(r);
}

// Makes a card without a parent, so the caller must put it into a layout. The index is clamped for
// the lookup alone; the card receives n as it was given.
QWidget* Flow::tourView(int n) {
  const QList<TourStep> steps = tourSteps();
  const int count = int(steps.size());
  // Fixed when the card is built: with eight steps, n = 7 makes the next button end the tour
  // instead of going on.
  const bool last = n >= count - 1;
  auto* card = new TourCard(steps.at(std::clamp(n, 0, count - 1)), n, count);
  // These connections have no receiver object that would break them when the controller goes, so
  // each lambda checks the pointer itself.
  const QPointer<Flow> self(this);
  QObject::connect(card, &TourCard::skipped, [self] {
    if (self) self->endTour();
  });
  QObject::connect(card, &TourCard::back, [self] {
    if (self) self->tourGo(-1);
  });
  QObject::connect(card, &TourCard::next, [self, last] {
    if (!self) return;
    if (last)
      self->endTour();
    else
      self->tourGo(1);
  });
  return card;
}

// Saves the help card and each tour card as a PNG and then quits the program. The exit code is 0
// when no save failed, 1 when one did and 2 when the folder is missing.
void Flow::tourSnapshotTest(const QString& folder) {
  // The pictures go into a folder that is there; a mistyped one is said, not
  // left unnoticed by a run that wrote nothing.
  if (folder.isEmpty() || !QDir(folder).exists()) {
    std::fputs(QStringLiteral("--tour-snapshot: теки «%1» немає\n").arg(folder).toUtf8().constData(), stderr);
    // QCoreApplication::exit does nothing until the event loop runs, so the call is put off to its
    // first turn.
    after_(0, this, [] { QCoreApplication::exit(2); });
    return;
  }
  QList<QPair<QString, QWidget*>> views{{QStringLiteral("help"), helpView()}};
  for (int i = 0; i < int(tourSteps().size()); ++i)
    views.append({QStringLiteral("tour-%1").arg(i), tourView(i)});
  // The windows delete themselves on close, so the list holds guarded pointers; one that has gone
  // by the time of the grab is passed over and not counted as failed.
  QList<QPair<QString, QPointer<QWidget>>> windows;
  for (const auto& [name, view] : views) {
    auto* window = new QWidget(nullptr, Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAutoFillBackground(true);
    QPalette grey = window->palette();
    grey.setColor(QPalette::Window, BP::unavailable());
    window->setPalette(grey);
    column(window, {view}, 0, {12, 12, 12, 12})->setSizeConstraint(QLayout::SetFixedSize);
    window->move(-5000, 0);
    window->show();
    windows.append({name, window});
  }
  // The second of waiting gives the windows time to be laid out and shown before they are grabbed.
  after_(1.0, this, [folder, windows] {
    int failed = 0;
    for (const auto& [name, window] : windows)
      if (window && !window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG")) {
        std::fputs(QStringLiteral("--tour-snapshot: не вдалося записати %1.png у «%2»\n")
                       .arg(name, folder)
                       .toUtf8()
                       .constData(),
                   stderr);
        ++failed;
      }
    QCoreApplication::exit(failed ? 1 : 0);
  });
}

}  // namespace nork
