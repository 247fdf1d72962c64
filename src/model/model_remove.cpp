#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "hub/hub_client.h"
#include "model/model.h"

namespace nork {

namespace {

QString displayName(const Model& m, const QString& transcript) {
  return m.name(transcript);
}

Question meetingQuestion(const QString& name, const QString& detail) {
  return {QStringLiteral("Видалити зустріч «") + name + QStringLiteral("»?"), detail,
          QStringLiteral("Видалити зустріч"), QStringLiteral("Скасувати")};
}

// The local half of the shared removal, once the hub has let the meeting go.
void finishShared(Model& m, const QString& t) {
  if (m.card() && m.card()->t == t) m.card.set(std::nullopt);
  m.chatOpen.set(false);
  m.selected.set(std::nullopt);
  m.heard.set(std::nullopt);

  // The hub links go only once the files are in the box: a meeting left in
  // place keeps its link, so the sync sees its hub record gone and finishes
  // the removal instead of filing the meeting again as a new one.
  if (Done moved = moveToTrash(t); !moved) {
    dialogs().inform(moved.error());
    m.reload();
    return;
  }
  // Saved the way every writer of these stores saves them: an undecodable file
  // is kept aside before it is replaced.
  const QString key = fileNameOf(t);
  if (m.synced().contains(key)) {
    m.synced.update([&](SyncMap& map) { map.remove(key); });
    m.saveSynced();
  }
  m.pushed.remove(stemOf(t));
  m.savePushed();
  m.reload();
}

}  // namespace

void Model::removeAudio(const QString& transcript) {
  Dialogs& ask = dialogs();
  const Question question{
      QStringLiteral("Видалити аудіозапис?"),
      QStringLiteral("Аудіо годину лежатиме в карантині, потім зникне остаточно. Транскрибація, описи, "
                     "задачі й нотатки лишаються."),
      QStringLiteral("Видалити аудіо"), QStringLiteral("Скасувати")};
  if (!ask.confirm(question)) return;
  if (Done moved = moveAudioToTrash(transcript, audioFiles(transcript)); !moved) {
    ask.inform(moved.error());
    return;
  }
  tick.set(tick() + 1);
  reload();
}

void Model::remove(const QString& transcript) {
  if (globals().isKalyn) {
    removeShared(transcript);
    return;
  }
  Dialogs& ask = dialogs();
  const QString detail = QStringLiteral("Уся зустріч піде в карантин на ") + QString::number(trashDays) +
                         QStringLiteral(
                             " днів: аудіо, транскрибація, описи, задачі, нотатки й чат. Звідти її "
                             "можна відновити. Зустріч у вебі stev не зміниться.");
  if (!ask.confirm(meetingQuestion(displayName(*this, transcript), detail))) return;

  const QString folder = globals().folder;
  const QString report = pdfFile(transcript);
  if (Done moved = moveToTrash(transcript); !moved) {
    ask.inform(moved.error());
    return;
  }
  if (!report.isEmpty() && QFileInfo::exists(report) && staysInside(report, folder)) {
    const QString doc = globals().trashDir + "/" + stemOf(transcript) + "/doc";
    // The report is a copy that can be exported again; the meeting itself is
    // already safe in its box.
    ignoreFailure(makeFolder(doc), lcModel, "report box");
    ignoreFailure(moveItem(report, doc + "/" + fileNameOf(report)), lcModel, "report left in place");
  }
  if (chats().contains(transcript)) chats.update([&](ChatMap& map) { map.remove(transcript); });
  chatOpen.set(false);
  selected.set(std::nullopt);
  if (card() && card()->t == transcript) card.set(std::nullopt);
  reload();
}

namespace {

// The hub first: the local copy goes into the quarantine only once the hub has
// let the meeting go, so a refusal leaves everything as it was.
QCoro::Task<void> deleteSharedOnHub(QPointer<Model> self, QString transcript, qint64 hubId) {
  std::optional<QString> failure;
  // Built outside the co_await: a braced initialiser there trips GCC 12.
  QJsonObject body;
  body.insert(QLatin1String("id"), hubId);
  try {
    co_await hub(QStringLiteral("nork_meeting_delete"), body);
  } catch (const HubError& e) {
    failure = e.text();
  }
  if (!self) co_return;
  if (failure) {
    self->importError.set(QStringLiteral("Не вдалося видалити у вебі: ") + *failure);
    co_return;
  }
  finishShared(*self, transcript);
}

}  // namespace

void Model::removeShared(const QString& transcript) {
  if (!audioFiles(transcript).isEmpty()) {
    importError.set(QStringLiteral("Запис ще передається на сервер, видалити можна після цього"));
    return;
  }
  const QString detail = QStringLiteral("Вона зникне у вебі для всіх. Тут ") + QString::number(trashDays) +
                         QStringLiteral(
                             " днів лежатиме в карантині, звідти її можна повернути. Аудіо лишається "
                             "на сервері.");
  if (!dialogs().confirm(meetingQuestion(displayName(*this, transcript), detail))) return;

  const auto link = synced().constFind(fileNameOf(transcript));
  if (link == synced().constEnd()) {
    finishShared(*this, transcript);  // never filed on the hub
    return;
  }
  deleteSharedOnHub(this, transcript, link->id);
}

void Model::restore(const QString& box) {
  if (Done restored = restoreFromTrash(box); !restored) {
    dialogs().inform(restored.error());
    return;
  }
  reload();
}

}  // namespace nork
