/*
 * Carries one dictation from the key press to its result. begin() starts the microphone and the
 * level timer, finish() stops it, drops slips and silence, and packs the rest into a FlowTake, a
 * copy the background work can read without touching the session. There flowProcess() recognises
 * and edits the words, and complete() then delivers the text on the main thread and writes the
 * history record. Task recordings leave this path early: finish() hands their WAV to the host and
 * adds no record.
 */
#include "flow/dictation_session.h"

#include <QFile>
#include <QUuid>
#include <algorithm>
#include <cmath>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "core/async.h"
#include "core/log.h"
#include "flow/dict_modes.h"
#include "flow/edit_styles.h"
#include "flow/flow_history.h"
#include "flow/flow_mic.h"
#include "flow/flow_paths.h"
#include "flow/speech_server.h"
#include "flow/transcript_cleanup.h"
#include "flow/wav_writer.h"

namespace nork {

namespace {

const QString kNoEngine = QStringLiteral("Рушій розпізнавання недоступний");
const QString kNothing = QStringLiteral("Нічого не розпізнав");
constexpr int kPromptEntries = 80;

// The clip, readable by the user alone; a failed write is let go, the record
// names the file all the same.
void writeClip(const QString& name, const QByteArray& wav) {
  const QString path = flowAudioDir() + QLatin1Char('/') + name + QStringLiteral(".wav");
  // O_NOFOLLOW makes the open fail on a symbolic link under this name, and O_NONBLOCK keeps it
  // from hanging on a named pipe. The mode 0600 applies only when the file is created.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    qCDebug(lcFlow) << "clip not written:" << name;
    return;
  }
  qsizetype done = 0;
  // One write may take only part of the data, so the loop goes on from `done`. An interrupted call
  // is repeated; any other failure leaves a shortened clip.
  while (done < wav.size()) {
    const ssize_t n = ::write(fd, wav.constData() + done, size_t(wav.size() - done));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      qCDebug(lcFlow) << "clip cut short:" << name;
      break;
    }
    done += n;
  }
  ::close(fd);
}

// Pieces between spaces, as the history counts words.
int spaceWords(const QString& text) {
  return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

bool isBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Strips spaces and tabs only; line breaks at the ends stay.
QString trimBlanks(const QString& s) {
  qsizetype from = 0, to = s.size();
  while (from < to && isBlank(s[from])) ++from;
  while (to > from && isBlank(s[to - 1])) --to;
  return s.mid(from, to - from);
}

}  // namespace

QString flowDictionaryPrompt(const QStringList& dictionary) {
  QStringList words;
  for (const QString& entry : dictionary) {
    // An entry "норк → Nork" contributes "Nork"; one without an arrow is used whole. The arrow is
    // a single QChar, so arrow + 1 is where the replacement begins.
    const qsizetype arrow = entry.lastIndexOf(QStringLiteral("→"));
    const QString word = trimBlanks(arrow < 0 ? entry : entry.mid(arrow + 1));
    if (word.isEmpty()) continue;
    words.append(word);
    // Counted after the empty entries are dropped, so they do not use up the limit.
    if (words.size() == kPromptEntries) break;
  }
  if (words.isEmpty()) return {};
  return QStringLiteral("Словник: ") + words.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// At 16 000 Hz a tenth is 1600 samples: 5600 samples give (5600 + 800) / 1600 = 4 in whole
// numbers, hence 0.4 s.
double flowSecs(qsizetype samples) {
  // Tenths in whole numbers, so a half rounds up without a binary fraction in the way.
  const qsizetype tenth = FlowMic::rate / 10;
  return double((samples + tenth / 2) / tenth) / 10.0;
}

QString flowRecordingName(const QDateTime& at) {
  return at.toString(QStringLiteral("yyyyMMdd-HHmmss-")) +
         QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper();
}

// Runs off the main thread and may block on the speech server, the AI program and the host's
// copySelection(). It leaves a non-empty text's final "text", "words" and "status" to complete().
FlowOutcome flowProcess(const FlowTake& take, WhisperSrv& srv, FlowSessionHost& host) {
  FlowOutcome out;
  QJsonObject& r = out.record;
  r[QStringLiteral("id")] = take.name;
  r[QStringLiteral("at")] = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  r[QStringLiteral("secs")] = flowSecs(take.samples);
  r[QStringLiteral("app")] = take.app;
  r[QStringLiteral("mode")] = take.dictMode;
  r[QStringLiteral("cmd")] = take.dictMode == dictMode::command;
  r[QStringLiteral("audio")] = take.name + QStringLiteral(".wav");
  // The record starts as a failure, so the early return below already leaves a valid one;
  // complete() changes it to "ok" once there is text.
  r[QStringLiteral("status")] = QStringLiteral("error");
  r[QStringLiteral("text")] = QString();
  r[QStringLiteral("words")] = 0;

  const Done ready = srv.ensure(take.cfg.lang);
  // Recognition is tried only if the server is ready; otherwise its error takes the transcript's
  // place, and one check below covers both failures.
  const Result<QString> raw =
      ready ? srv.transcribe(take.wav, take.cfg.lang, take.prompt) : Result<QString>(Failure{ready.error()});
  if (!raw) {
    qCInfo(lcFlow).noquote() << "no transcript:" << raw.error();
    r[QStringLiteral("error")] = kNoEngine;
    return out;
  }
  r[QStringLiteral("raw")] = *raw;
  QString text = flowClean(*raw, take.secs, take.cfg);
  const QString& mode = take.dictMode;
  const bool styled = dictMode::isStyle(mode);
  // For a mode that is no style the search ends at end(). So does a style whose id is not in the
  // settings; `styled` then also keeps the polish away, and the text is only cleaned.
  const auto style = std::find_if(take.cfg.styles.begin(), take.cfg.styles.end(), [&](const FlowStyle& s) {
    return styled && s.id == dictMode::styleId(mode);
  });
  if (take.card) {
    // The card's revision works on the spoken words as they are.
  } else if (style != take.cfg.styles.end()) {
    // One or two words are left as they are, without asking the AI.
    if (flowWords(text) >= 3) text = flowStyleText(*style, text);
  } else if (mode == dictMode::command) {
    const QString selection = host.copySelection();
    // Unlike the style and polish edits, a failed command does not fall back to the spoken words:
    // the text becomes empty and complete() reports a failure.
    text =
        flowAI(flowCommand, flowCommandInput(text, selection), QStringLiteral("haiku")).value_or(QString());
  } else if (mode != dictMode::brevus && take.cfg.ai && !styled && flowWords(text) >= 4) {
    text = flowPolishText(text);
  }
  out.text = text;
  return out;
}

FlowSession::FlowSession(const FlowCfg& cfg, BarModel& bar, FlowCapture& capture,
                         std::shared_ptr<WhisperSrv> srv, FlowSessionHost& host, FlowAfter after,
                         QObject* parent)
    : QObject(parent),
      cfg_(cfg),
      bar_(bar),
      c_(capture),
      srv_(std::move(srv)),
      host_(host),
      after_(std::move(after)) {}

FlowSession::~FlowSession() {
  for (QFuture<void>& write : writes_) write.waitForFinished();
}

void FlowSession::begin(bool handsFree) {
  // The voice assistant is stopped before the microphone starts.
  if (c_.dictMode() == dictMode::brevus) host_.brevusStop();
  // A microphone that cannot start leaves the capture state and the bar untouched.
  if (const std::optional<QString> error = host_.micStart()) {
    host_.flash(*error, 4);
    return;
  }
  c_.begin(handsFree, QDateTime::currentDateTime());
  bar_.hands.set(handsFree);
  bar_.since.set(c_.t0());
  // Dictating into a card the user is not looking at would revise it unseen.
  if (host_.cardShown() && !host_.cardFocused()) host_.cardOrderOut();
  target_ = host_.front();
  // Into the card, the text belongs to the program the card came from.
  if (!host_.cardShown()) c_.setApp(target_ ? host_.nameOf(*target_) : QString());

  // The start time identifies this capture: when the timer fires after 0.2 s, a different t0 means
  // a newer capture is running, and the cue for this one is dropped.
  const QDateTime stamp = c_.t0();
  after_(0.2, this, [this, stamp] {
    // A tap shorter than this gives no cue.
    if (!c_.on() || c_.t0() != stamp || !(c_.hands() || c_.down())) return;
    if (cfg_.sound) host_.play(QStringLiteral("Tink"));
    bar_.mode.set(barScreen::listen);
  });
  // Raising the number ends any older chain of level timers, so two quick captures do not both
  // update the bar.
  level(++gen_);
}

void FlowSession::level(int gen) {
  if (!c_.on() || gen != gen_) return;
  bar_.level.set(host_.micLevel());
  after_(0.05, this, [this, gen] { level(gen); });
}

void FlowSession::micFailed(const QString& message) {
  host_.flash(message, 4);
  if (!c_.on()) return;
  // What was heard before the loss is still a dictation; a capture cut off
  // before that ends as one that never began.
  if (host_.micStop().size() * 20 >= qsizetype(FlowMic::rate) * 7) {
    // finish() returns at once unless the capture is still on, so c_.end() must not come before it
    // here.
    finish();
    return;
  }
  c_.end();
  ++gen_;
  bar_.mode.set(barScreen::main);
}

void FlowSession::stopCapture() {
  host_.micStop();
}

void FlowSession::finish() {
  // A second call for the same capture does nothing.
  if (!c_.on()) return;
  c_.end();
  const QList<float> frames = host_.micStop();
  if (cfg_.sound) host_.play(QStringLiteral("Pop"));

  // In whole samples: 0.35 s is 5600 of them.
  if (frames.size() * 20 < qsizetype(FlowMic::rate) * 7) {
    bar_.mode.set(barScreen::main);
    host_.flash(QStringLiteral("Затисніть і говоріть"), 1.8);
    return;
  }
  float peak = 0;
  for (float s : frames) peak = std::max(peak, std::abs(s));
  // The loudest absolute sample decides; a peak exactly at the limit still counts as silence.
  if (peak <= flowSilentPeak) {
    bar_.mode.set(barScreen::main);
    host_.flash(QStringLiteral("Нічого не почув — перевірте мікрофон"), 1.8);
    return;
  }
  // Busy lasts until complete() clears it, or the task branch below does.
  c_.setBusy(true);
  bar_.mode.set(barScreen::busy);

  FlowTake take;
  // A copy: settings changed while the work runs do not affect this take.
  take.cfg = cfg_;
  take.enter = c_.enter();
  take.app = c_.app();
  take.card = host_.cardShown();
  // An open card overrides the chosen mode, so even a task or command key then revises the card.
  take.dictMode = take.card ? QString(dictMode::refine) : c_.dictMode();
  take.samples = frames.size();
  take.secs = double(frames.size()) / FlowMic::rate;
  take.name = flowRecordingName(QDateTime::currentDateTime());
  take.wav = wavData(frames);

  if (take.dictMode == dictMode::task) {
    c_.setBusy(false);
    bar_.mode.set(barScreen::main);
    // Finished writes are removed here, so the list holds little more than the clips still on
    // their way.
    writes_.removeIf([](const QFuture<void>& write) { return write.isFinished(); });
    writes_.append(asyncRun([name = take.name, wav = take.wav] { writeClip(name, wav); }));
    host_.taskStart(take.wav);
    return;
  }
  take.prompt = flowDictionaryPrompt(cfg_.dictionary);

  // The closure owns its copy of the take and a share of the speech server. The clip is written
  // first, so it is attempted even when recognition fails later.
  const auto processed = asyncRun([take, srv = srv_, host = &host_] {
    writeClip(take.name, take.wav);
    return flowProcess(take, *srv, *host);
  });
  onResultReady(processed, this, [this, take](const FlowOutcome& outcome) { complete(take, outcome); });
}

// Takes the outcome by value because it finishes the record before storing it.
void FlowSession::complete(const FlowTake& take, FlowOutcome outcome) {
  c_.setBusy(false);
  bar_.mode.set(barScreen::main);
  QJsonObject& r = outcome.record;
  const QString& text = outcome.text;
  if (text.isEmpty()) {
    // An error set by flowProcess() is kept; this one covers a transcript that cleanup or the AI
    // edit left empty.
    if (!r.contains(QStringLiteral("error"))) r[QStringLiteral("error")] = kNothing;
    flowHistAdd(r);
    host_.flash(QStringLiteral("Не вийшло — запис збережено в Nork"), 3);
    return;
  }
  // Return is passed on only when pasting; the command's card always gets false for it.
  if (take.dictMode == dictMode::brevus)
    host_.brevus(text);
  else if (take.card)
    host_.cardRevise(text);
  else if (take.dictMode == dictMode::command)
    host_.cardShow(text, QStringLiteral("Nork AI · Команда"), false, target_);
  else
    host_.paste(text, take.enter);
  r[QStringLiteral("text")] = text;
  r[QStringLiteral("words")] = spaceWords(text);
  r[QStringLiteral("status")] = QStringLiteral("ok");
  flowHistAdd(r);
}

}  // namespace nork
