#include "ui/bar/flow.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <utility>

#include "core/log.h"
#include "flow/flow_audio.h"
#include "flow/screen_files.h"
#include "flow/trigger_machine.h"
#include "hotkeys/fixed_hotkeys.h"
#include "quicktask/task_dictation.h"
#include "recorder/recorder.h"
#include "ui/bar/bar_view.h"
#include "ui/bar/flow_panel.h"

namespace nork {

Flow::Flow(FlowAfter after, Recorder* recorder, FlowNeeds needs, FlowSeams seams)
    : after_(std::move(after)),
      needs_(std::move(needs)),
      bar_(after_),
      recorder_(recorder),
      callSeams_(withRealCalls(std::move(seams.calls))),
      srv_(seams.srv ? std::move(seams.srv) : std::make_shared<WhisperSrv>()) {
  ReadFlowCfg read = readFlowCfg();
  cfg_ = std::move(read.cfg);
  cfgStale_ = read.stale;
  if (seams.dictation) {
    standIn_ = seams.dictation(*this);
    dictation_ = standIn_.get();
  }
  makeTaskDictation();
}

Flow::~Flow() {
  endWarmUp();
  delete panel_;
  delete tipPanel_;
  delete helpPanel_;
  delete tourPanel_;
}

Recorder* Flow::recorder() const {
  return recorder_;
}

void Flow::start() {
  if (started_) return;
  started_ = true;
  if (std::exchange(cfgStale_, false)) saveFlowCfg(cfg_);
  if (!makeFlowAudioDir()) qCDebug(lcFlow) << "no folder for dictation clips";
  flowCleanupAudio();
  // Videos an earlier run could not file, because it was killed or ended first.
  for (const QString& name : fileLeftoverVideos()) qCDebug(lcFlow) << "filed a left video" << name;
  makeDictation();
  // The sound server's connection is made now, in the background, so a press
  // only opens a stream on it.
  mic_.connect();
  // Loading the speech model takes a while; have it ready for the first dictation.
  srv_->resume();
  warmUp_.reset(QThread::create(
      [srv = srv_, lang = cfg_.lang] { ignoreFailure(srv->ensure(lang), lcFlow, "warm up speech"); }));
  warmUp_->start();
  // X11 needs no trust prompt: synthetic input works wherever XTest does.
  const QPointer<Flow> self(this);
  bar_.act = [self](const QString& id) {
    if (self) self->act(id);
  };
  bar_.edge.set(cfg_.edge);
  bar_.at.set(cfg_.at);
  bar_.cams.set(!QMediaDevices::videoInputs().isEmpty());
  makePanel();
  setBarView(new BarView(bar_, tiles()));

  const auto every = [this](int ms, void (Flow::*work)()) {
    auto* timer = new QTimer(this);
    timer->setInterval(ms);
    connect(timer, &QTimer::timeout, this, work);
    timer->start();
    return timer;
  };
  if (!followKeys()) keysTimer_ = every(12, &Flow::keys);
  followCalls();
  followState();
}

void Flow::stop() {
  if (!started_) return;
  started_ = false;
  following_ = false;
  endWarmUp();
  for (QTimer** timer : {&keysTimer_, &callsTimer_}) delete std::exchange(*timer, nullptr);
  for (FlowPanel* shown : {panel_.data(), tipPanel_.data(), helpPanel_.data(), tourPanel_.data()})
    if (shown) shown->hide();
}

QList<DeskKey> Flow::hotKeys() {
  return {{callHotKeyId, [this] { callRecord(); }}};
}

void Flow::endWarmUp() {
  if (!warmUp_) return;
  srv_->cancel();
  warmUp_->wait();
  warmUp_.reset();
}

}  // namespace nork
