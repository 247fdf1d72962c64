// The launch of the application, in the order in which its parts depend on
// each other.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "ai/notify.h"
#include "app/app.h"
#include "app/desk_tools.h"
#include "app/menus.h"
#include "app/snapshots/switches.h"
#include "app/window_views.h"
#include "clipboard/clip.h"
#include "core/async.h"
#include "core/stored_files.h"
#include "hotkeys/fixed_hotkeys.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "platform/private_folders.h"
#include "portable/portable.h"
#include "recorder/recorder.h"
#include "recorder/recording_names.h"
#include "ui/bar/flow.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/clipboard/clip_settings.h"
#include "ui/kit/login_dialog.h"
#include "ui/kit/qt_dialogs.h"
#include "ui/kit/toast.h"
#include "ui/quicktask/task_panel.h"
#include "ui/screenshot/shot.h"
#include "updater/updater.h"

namespace nork {

namespace {

// The buttons of a new-transcript notification write that description.
NotificationCategory newTranscriptCategory() {
  return {QStringLiteral("new"),
          {{Kind(Kind::Short).id(), QStringLiteral("Короткий опис")},
           {Kind(Kind::Long).id(), QStringLiteral("Довгий опис")},
           {Kind(Kind::Problems).id(), QStringLiteral("Проблеми")}}};
}

// A recording finished at launch waits for its transcript like one just
// stopped, without taking the selection.
void listRecovered(Model& m, const QStringList& names) {
  for (const QString& name : names) {
    const QString base = QFileInfo(name).completeBaseName();
    const QDateTime start = QDateTime::fromString(base.left(15), QStringLiteral("yyyyMMdd HHmmss"));
    if (!start.isValid() || recordingBase(start) != base) continue;
    const QString stem = recordingStem(start);
    m.importing.update([&](QList<Importing>& rows) {
      if (std::none_of(rows.cbegin(), rows.cend(), [&](const Importing& r) { return r.id == stem; }))
        rows.append(Importing{stem, QStringLiteral("Запис"), name});
    });
  }
  m.reload();
}

}  // namespace

void App::launch() {
  // A switch that renders a view to a picture runs alone and ends the program.
  const CommandLine line = readCommandLine(QCoreApplication::arguments());
  if (line.picture) {
    line.picture->run({*m_, *tools_});
    return;
  }
  // Folders a crashed run left with meeting texts and audio in them go; off
  // the main thread, as they may be large.
  asyncRun([] { removeLeftoverPrivateFolders(); });
  // The login prompt and the toast get real windows, unless a test scripted its own.
  const LoginPrompt loginWindow = [this](const Alert& alert) {
    return askLoginWindow(alert, window_.get(), [this] { requestQuit(); });
  };
  if (LoginPrompt scripted = installLoginPrompt(loginWindow)) installLoginPrompt(std::move(scripted));
  const QPointer<Flow> bar(&tools_->flow());
  const Toast barToast = [bar](const QString& text, double seconds) {
    if (bar) bar->notice(text, seconds);
  };
  if (Toast scripted = installToast(barToast)) installToast(std::move(scripted));
  // The menu bar belongs to the window, so the window object comes first; it
  // is dressed and shown only after the menus are in place.
  window_ = std::make_unique<QMainWindow>();
  installMenu(window_.get(), {[this] { hideAll(); }, [this] { requestQuit(); }});
  openWindow();
  installQuitPaths();
  installHooks();
  installHotKey();
  // Temporary files of saves that a kill cut short. Anything this run writes
  // is newer and stays: file times come from a clock that may lag a tick
  // behind, hence the margin, far less than a start takes.
  const QDateTime started = QDateTime::currentDateTime().addMSecs(-100);
  (void)QtConcurrent::run([started] { removeAllSaveLeftovers(started); });
  // Stale temporaries go and finished files move up before anything lists the
  // audio folder; the joins and mixes of broken recordings run on meanwhile,
  // and a reload lists what they made.
  recovery_ = Recorder::recoverLater();
  onResultReady(recovery_, this, [this](const QStringList& made) {
    if (!made.isEmpty()) listRecovered(*m_, made);
  });
  startBar();
  // In portable mode this process transcribes and uploads its own recordings;
  // one that waits because the speech program or model is missing says which.
  connect(&Portable::shared(), &Portable::recognitionWaits, this,
          [this](const QString& gap, const QString& transcript) {
            center_->post({QStringLiteral("Запис чекає на розпізнавання"),
                           gap,
                           QString(),
                           {{QStringLiteral("txt"), transcript}}});
          });
  Portable::shared().start();
  center_->setCategories({newTranscriptCategory()});
  setNotifier(center_.get());
  markFirstRun();
  m_->autoJobs = new ModelAutoJobs(*m_);
  m_->reload();
  tellRefusedAudio();
  m_->pingHub();  // runs on by itself; nobody waits for it

  checkTimer_ = new QTimer(this);
  checkTimer_->setInterval(checkInterval_);
  connect(checkTimer_, &QTimer::timeout, this, &App::check);
  checkTimer_->start();
  for (const SwitchCall& call : line.onLaunch) call.run({*m_, *tools_, window_->centralWidget()});
}

DeskNeeds App::deskNeeds() {
  const QPointer<App> self(this);
  return DeskNeeds{
      .openMain = [] { raiseMainWindow(); },
      .openSettings =
          [self] {
            raiseMainWindow();
            if (self) self->m_->settingsOpen.set(true);
          },
      .quit = [self] { return self && self->requestQuit(); },
      // The live panel and the meeting page list the new file at once.
      .filed =
          [self] {
            if (self) self->m_->tick.set(self->m_->tick() + 1);
          },
  };
}

// The desk tools, the floating bar first, once the hot keys are in and the
// recorder has begun restoring an interrupted recording.
void App::startBar() {
  tools_->start();
  barStarted_ = true;
}

void App::installHooks() {
  const QPointer<App> self(this);
  m_->resizeForChat = [self](bool widen) {
    if (self) self->resize(widen);
  };

  HotKeyTargets targets;
  targets.delegate = this;
  // The recorder outlives no App: both go with the process, yet the closures
  // hold the App weakly as every hook does.
  targets.toggle = [self] {
    if (self) self->m_->recorder->toggle();
  };
  targets.mark = [self](const QString& kind) {
    if (self) self->m_->recorder->mark(kind);
  };
  targets.nextSection = [self] {
    if (self) self->m_->recorder->nextSection();
  };
  targets.setSpeaker = [self](const QString& name) {
    if (self) self->m_->recorder->setSpeaker(name);
  };
  targets.recorderStem = [self] { return self ? self->m_->recorder->stem : QString(); };
  targets.participants = [self](const QString& transcript) {
    return self ? self->m_->participants(transcript) : QStringList();
  };
  targets.tools = tools_->hotKeys();
  hotKeyAction = makeHotKeyDispatcher(std::move(targets));

  m_->recorder->onState = [self](bool recording) {
    if (self) self->livePanel(recording);
  };
  m_->recorder->onFinished = [self](const Recorder::Finished& finished) {
    if (self) self->m_->trackRecording(finished.stem, finished.name);
  };
}

}  // namespace nork
