#include "ui/bar/flow.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <utility>

#include "core/log.h"
#include "flow/flow_audio.h"
#include "flow/screen_files.h"
#include "recorder/recorder.h"
#include "ui/bar/bar_view.h"
#include "ui/bar/flow_panel.h"

namespace nork {

Flow::Flow(FlowAfter after, FlowLinks links) : bar(after), links(std::move(links)), after_(std::move(after)) {
  ReadFlowCfg read = readFlowCfg();
  cfg = std::move(read.cfg);
  cfgStale_ = read.stale;
}

Flow::~Flow() {
  endWarmUp();
  delete panel;
  delete tipPanel;
  delete helpPanel;
  delete tourPanel;
}

void Flow::start(Recorder* recorder_, std::function<void()> open) {
  if (started_) return;
  started_ = true;
  recorder = recorder_;
  openMain = std::move(open);
  if (std::exchange(cfgStale_, false)) saveFlowCfg(cfg);
  if (!makeFlowAudioDir()) qCDebug(lcFlow) << "no folder for dictation clips";
  flowCleanupAudio();
  // Videos an earlier run could not file, because it was killed or ended first.
  for (const QString& name : fileLeftoverVideos()) qCDebug(lcFlow) << "filed a left video" << name;
  makeDictation();
  // Loading the speech model takes a while; have it ready for the first dictation.
  srv->resume();
  warmUp_.reset(QThread::create(
      [srv = srv, lang = cfg.lang] { ignoreFailure(srv->ensure(lang), lcFlow, "warm up speech"); }));
  warmUp_->start();
  // X11 needs no trust prompt: synthetic input works wherever XTest does.
  const QPointer<Flow> self(this);
  bar.act = [self](const QString& id) {
    if (self) self->act(id);
  };
  bar.edge.set(cfg.edge);
  bar.at.set(cfg.at);
  bar.cams.set(!QMediaDevices::videoInputs().isEmpty());
  makePanel();
  setBarView(new BarView(bar));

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
  for (FlowPanel* shown : {panel.data(), tipPanel.data(), helpPanel.data(), tourPanel.data()})
    if (shown) shown->hide();
}

void Flow::endWarmUp() {
  if (!warmUp_) return;
  srv->cancel();
  warmUp_->wait();
  warmUp_.reset();
}

}  // namespace nork
