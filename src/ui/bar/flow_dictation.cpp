// The controller's dictation: the session with the controller's microphone,
// speech server, toast and sounds, pasting through the clipboard; also the
// dictation that the protocol's note fields and the quick task ask for.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <utility>

#include "flow/dict_modes.h"
#include "flow/dictation_session.h"
#include "flow/flow_paste.h"
#include "platform/clipboard_source.h"
#include "platform/paste_desk.h"
#include "platform/sounds.h"
#include "quicktask/task_dictation.h"
#include "ui/bar/flow.h"
#include "ui/kit/field_dictation.h"

namespace nork {

namespace {

// Text dictated for one of the program's own fields goes in at its cursor.
bool insertInto(QWidget* field, const QString& text) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    line->insert(text);
  } else if (auto* edit = qobject_cast<QTextEdit*>(field)) {
    edit->insertPlainText(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
    plain->insertPlainText(text);
  } else {
    return false;
  }
  return true;
}

class FlowSessionBridge : public FlowSessionHost {
 public:
  explicit FlowSessionBridge(Flow& flow) : flow_(flow) {}

  std::optional<QString> micStart() override {
    // A session not started for a field pastes wherever the keyboard is.
    if (!forField_) field = nullptr;
    return flow_.mic().start();
  }
  QList<float> micStop() override {
    flow_.mic().stop();
    return flow_.mic().frames();
  }
  float micLevel() const override { return flow_.mic().level(); }
  std::optional<PasteWindow> front() const override { return pasteDesk().front(); }
  void flash(const QString& text, double seconds) override { flow_.flash(text, seconds); }
  void play(const QString& sound) override { playSound(sound); }

  bool cardShown() const override { return flow_.cardShown(); }
  bool cardFocused() const override { return flow_.cardFocused(); }
  void cardOrderOut() override { flow_.cardOrderOut(); }
  void cardShow(const QString& text, const QString& title, bool enter,
                std::optional<PasteWindow> target) override {
    flow_.cardShow(text, title, enter, target);
  }
  void cardRevise(const QString& instruction) override { flow_.cardRevise(instruction); }
  void brevus(const QString& text) override { flow_.brevus(text); }
  void brevusStop() override { flow_.brevusStop(); }

  void taskStart(const QByteArray& wav) override { flow_.startTask(wav); }
  void paste(const QString& text, bool enter) override {
    if (QWidget* into = std::exchange(field, nullptr); into && insertInto(into, text)) return;
    flowPaste(text, enter);
  }
  QString copySelection() override { return flowCopySelection(); }

  QPointer<QWidget> field;
  bool forField_ = false;

 private:
  Flow& flow_;
};

class FlowFieldDictation : public FieldDictation {
 public:
  FlowFieldDictation(Flow& flow, FlowSessionBridge& host, FlowSession& session)
      : flow_(flow), host_(host), session_(session) {}

  void startInto(QWidget* field) override {
    // A second press on the microphone ends the dictation.
    if (flow_.capture().on()) {
      session_.finish();
      return;
    }
    if (flow_.capture().busy()) return;
    flow_.capture().choose(dictMode::plain, false);
    host_.field = field;
    host_.forField_ = true;
    session_.begin(true);
    host_.forField_ = false;
  }

 private:
  Flow& flow_;
  FlowSessionBridge& host_;
  FlowSession& session_;
};

// There from the bar's making: until its dictation is made, the quick task's
// requests find nothing recording and start nothing.
class FlowTaskDictation : public TaskDictation {
 public:
  explicit FlowTaskDictation(Flow& flow) : flow_(flow) {}

  bool on() const override { return flow_.dictation() && flow_.capture().on(); }
  bool busy() const override { return flow_.dictation() && flow_.capture().busy(); }
  QString mode() const override { return flow_.capture().dictMode(); }
  // Through the bar's own "task" tile, so the start is logged like a press.
  void startTask() override {
    if (flow_.dictation() && !flow_.capture().on()) flow_.act(QStringLiteral("task"));
  }
  void finish() override {
    if (flow_.dictation()) flow_.dictation()->finish();
  }

 private:
  Flow& flow_;
};

}  // namespace

struct FlowDictationRig {
  explicit FlowDictationRig(Flow& flow, FlowAfter after)
      : flow_(flow),
        host(flow),
        session(flow.cfg(), flow.bar(), flow.capture(), flow.srv(), host, std::move(after)),
        field(flow, host, session) {
    installFieldDictation(&field);
    flow.mic().onFailure([this](const QString& message) { session.micFailed(message); });
  }
  ~FlowDictationRig() {
    if (fieldDictation() == &field) installFieldDictation(nullptr);
    flow_.mic().onFailure(nullptr);
  }

  Flow& flow_;
  FlowSessionBridge host;
  FlowSession session;
  FlowFieldDictation field;
};

void Flow::makeDictation() {
  if (dictationRig_ || standIn_) return;
  // The clipboard is watched from the main thread; a copy of the selection
  // waits for it from another one.
  clipboardSource();
  dictationRig_ = std::make_shared<FlowDictationRig>(*this, after_);
  dictation_ = &dictationRig_->session;
}

void Flow::makeTaskDictation() {
  taskDictation_ = std::make_unique<FlowTaskDictation>(*this);
}

TaskDictation& Flow::taskDictation() {
  return *taskDictation_;
}

void Flow::startTask(const QByteArray& wav) {
  needs_.startTask(wav);
}

}  // namespace nork
