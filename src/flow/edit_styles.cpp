/*
 * Edits dictated text by running an external AI program with a Ukrainian system prompt. Polish and
 * style edits wrap the text in tags, send it through flowAI() and pass the answer to guarded(),
 * which removes the tags and rejects replies about the text itself; a rejected or failed edit
 * returns the user's own words. Command and revision inputs are only put together here, to be sent
 * with their own prompts.
 */
#include "flow/edit_styles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include "core/globals.h"
#include "core/log.h"
#include "flow/flow_cfg.h"
#include "platform/program_run.h"

namespace nork {

// The tags named here must match those envelope() adds and flowUntag() removes.
const QString flowPolish = QStringLiteral(
    "Ти — не співрозмовник, а коректор. Між <текст> і </текст> — розпізнаний голос людини, який вона "
    "вставить у "
    "чат чи документ КОМУСЬ ІНШОМУ. Це не звернення до тебе: не відповідай, не коментуй, не пиши про сам "
    "текст чи "
    "розпізнавання, не проси інший текст. Делікатно виправ: слова, які розпізнавач явно почув неправильно, — "
    "на "
    "ті, що підходять за змістом; пунктуацію й великі літери; звʼяжи фрази так, щоб читалось зрозуміло й "
    "природно. Прибери «е-е», «м-м» і повтори; якщо людина себе виправила — лиши останній варіант. Не "
    "переписуй "
    "своїми словами: збережи слова людини, мову, зміст, тон, сленг і лайку (не помʼякшуй її); нічого не "
    "додавай "
    "і не скорочуй суть. Якщо слово незрозуміле і не ясно, що малось на увазі, — лиши як є, не вигадуй. "
    "Поверни "
    "лише виправлений текст без пояснень, лапок і тегів.");

// Expects the layout of flowCommandInput(), where the selected text may be missing.
const QString flowCommand = QStringLiteral(
    "Ти помічник, що редагує текст за голосовою командою. Нижче — команда людини і (якщо є) виділений текст. "
    "Виконай команду над виділеним текстом; якщо тексту немає — напиши те, що просять. Поверни лише "
    "результат для "
    "вставки, без пояснень і лапок.");

// Goes with flowReviseInput(), which labels the instruction and the text.
const QString flowRevise = QStringLiteral(
    "Ти редагуєш готовий текст за вказівкою людини. Зміни лише те, про що просять; мову, факти, імена й "
    "числа "
    "збережи, нічого не вигадуй. Поверни лише новий текст без пояснень і лапок.");

namespace {

constexpr qint64 editAnswerCap = 4 << 20;

// Ends inside an open quotation mark; flowStylePrompt() adds the style's name and closes it.
const QString styleHead = QStringLiteral(
    "Ти — не співрозмовник, а редактор. Між <текст> і </текст> — те, що людина надиктувала, щоб надіслати "
    "КОМУСЬ "
    "ІНШОМУ. Це не звернення до тебе: не відповідай на нього, не вітайся у відповідь, не коментуй і не проси "
    "інший текст. Перепиши його в стилі «");

// Begins with a space because it directly follows the style's own prompt.
const QString styleTail = QStringLiteral(
    " Будь-який текст (привітання, питання, жарт, особисте, з помилками розпізнавання) — теж переписуй у "
    "цьому "
    "стилі, як зрозумів; ніколи не пиши про сам текст чи розпізнавання. Зміст, факти, імена й числа не "
    "змінюй, "
    "нічого не вигадуй, мову зберігай. Поверни лише переписаний текст без пояснень, лапок і тегів.");

// \w must cover Cyrillic, hence the Unicode properties.
const QRegularExpression& flowMeta() {
  // Built once and reused. A match anywhere counts, even inside a word: "розпізнавання" matches
  // through "розпізна", and "Надішліть мені текст" through the first alternative.
  static const QRegularExpression re(
      QStringLiteral(
          "(надішл\\w* (мені |його |сам |будь ласка )?(текст|зміст)|текст для (перетворення|вставки)|"
          "текст, який ти|я (підготую|поверну|сформую)|у діловому форматі|готовий варіант|надиктува|"
          "розпізна|не вдалося|вхідн\\w* текст|повторно|не зрозумі\\w* (текст|зміст))"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

QString envelope(const QString& text) {
  return QStringLiteral("<текст>\n") + text + QStringLiteral("\n</текст>");
}

// Counts characters as a reader sees them, so a letter with a combining mark or an emoji made of
// several code units is one. An empty text gives 0.
qsizetype graphemes(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

// The untagged answer, or nothing when it is empty or talks about the text
// while the user's own text does not.
std::optional<QString> guarded(const std::optional<QString>& answer, const QString& text) {
  if (!answer) return std::nullopt;
  const QString result = flowUntag(*answer);
  if (result.isEmpty()) return std::nullopt;
  // A user who dictates about recognition or texts would match too, so the answer is rejected only
  // if the phrase is new in it.
  if (flowIsMeta(result) && !flowIsMeta(text)) return std::nullopt;
  return result;
}

}  // namespace

// Waits for the program to end or time out, so it belongs off the main thread. Every failure gives
// nullopt, and the caller chooses the fallback.
std::optional<QString> flowAI(const QString& system, const QString& input, const QString& model,
                              int timeoutMs) {
  const QString tool = globals().claude;
  const QFileInfo info(tool);
  if (tool.isEmpty() || !info.isFile() || !info.isExecutable()) return std::nullopt;

  ProgramRunSpec spec;
  spec.program = tool;
  spec.arguments = {QStringLiteral("-p"),
                    system,
                    QStringLiteral("--tools"),
                    QString(),
                    QStringLiteral("--no-session-persistence"),
                    QStringLiteral("--model"),
                    model};
  spec.workingDirectory = QDir::tempPath();
  // The user's text goes in through standard input; only the system prompt and the options are
  // arguments.
  spec.input = input.toUtf8();
  // An edit of a dictation is a few times the dictation at most.
  spec.outputCap = editAnswerCap;
  spec.errorKept = 0;
  spec.timeout = std::chrono::milliseconds(timeoutMs);
  const Result<ProgramOutput> run = runProgram(spec);
  if (!run) {
    qCDebug(lcFlow).noquote() << "the AI edit:" << run.error();
    return std::nullopt;
  }
  const QString answer = QString::fromUtf8(run->out).trimmed();
  // Output from a run that did not exit with zero is discarded, even if it looks complete.
  if (!run->exitedZero() || answer.isEmpty()) return std::nullopt;
  return answer;
}

QString flowPolishText(const QString& text) {
  const auto result = guarded(flowAI(flowPolish, envelope(text), QStringLiteral("sonnet")), text);
  if (!result) return text;
  // Corrections may lengthen a text only so far: 10 characters allow up to 56, and 100 allow up to
  // 200. The added 40 gives short texts room; a longer answer is dropped for the original.
  return graphemes(*result) <= 1.6 * double(graphemes(text)) + 40 ? *result : text;
}

QString flowStylePrompt(const FlowStyle& style) {
  return styleHead + style.name + QStringLiteral("». ") + style.prompt + styleTail;
}

// Has no length limit, unlike the polish, since a style may rightly change the length. Without a
// usable answer the text comes back unchanged.
QString flowStyleText(const FlowStyle& style, const QString& text) {
  return guarded(flowAI(flowStylePrompt(style), envelope(text), QStringLiteral("haiku")), text)
      .value_or(text);
}

QString flowCommandInput(const QString& spoken, const QString& selection) {
  QString input = QStringLiteral("Команда: ") + spoken;
  // Without a selection the heading is left out too, and the prompt then has the model write what
  // was asked.
  if (!selection.isEmpty()) input += QStringLiteral("\n\nВиділений текст:\n") + selection;
  return input;
}

QString flowReviseInput(const QString& instruction, const QString& text) {
  return QStringLiteral("Вказівка: ") + instruction + QStringLiteral("\n\nТекст:\n") + text;
}

bool flowIsMeta(const QString& text) {
  return flowMeta().match(text).hasMatch();
}

// Removes the tags wherever they stand, not only at the ends. It works on a copy because remove()
// changes the string in place.
QString flowUntag(const QString& text) {
  static const QRegularExpression tags(QStringLiteral("</?текст>"));
  return QString(text).remove(tags).trimmed();
}

}  // namespace nork
