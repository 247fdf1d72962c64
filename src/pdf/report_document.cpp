/*
 * Assembles a meeting's report as a single HTML string with its style sheet inline. pdfHtml goes
 * through the requested sections, skips those without a body, and sends the others to the Markdown
 * converter, the table builders or a plain line-by-line loop. The header, stamp and tiles are then
 * put in front of the collected body. One `now` feeds the stamp, the tiles and the deadline
 * colours, so all of them agree on what day it is. Class names in the sheet are shared with the
 * HTML written here and by the converters, so a rename has to be made on both sides.
 */
#include "pdf/report_document.h"

#include <QSet>
#include <optional>

#include "library/day_groups.h"
#include "pdf/markdown_html.h"
#include "pdf/report_tables.h"
#include "pdf/section_bodies.h"
#include "tasks/parse_due.h"

namespace nork {

const QString& reportCss() {
  // The raw string starts with a line break after its opening bracket, and mid(1) at its end drops
  // that one character. The text is built once, on first use.
  static const QString css = QStringLiteral(R"css(
*{-webkit-print-color-adjust:exact;box-sizing:border-box}
body{font:10.5pt/1.5 -apple-system,'Helvetica Neue',sans-serif;color:#0f172a;margin:0}
.top{background:linear-gradient(120deg,#17456a,#1f5a88 70%,#2a6a9c);color:#fff;padding:18px 22px 16px;border-radius:4px}
.top h1{font-size:19pt;line-height:1.18;font-weight:700;margin:0 0 4px}.top div{font-size:9.5pt;opacity:.85}
.stamp{font-size:8pt;color:#64748b;margin:6px 2px 10px}
.tiles{display:flex;gap:8px;margin-bottom:6px}.tile{flex:1;background:#eef3f8;border-left:3px solid #17456a;border-radius:4px;padding:7px 10px}
.tl{font-size:7.5pt;color:#64748b;text-transform:uppercase;letter-spacing:.04em}.tv{font-size:12.5pt;font-weight:700;color:#17456a}
h2{color:#fff;background:#17456a;font-size:11.5pt;font-weight:600;margin:18px 0 8px;padding:6px 12px;border-radius:4px;break-after:avoid}
h3{color:#17456a;font-size:10.5pt;font-weight:700;margin:12px 0 4px;padding-left:8px;border-left:3px solid #2a6a9c;break-after:avoid}
.lead{background:#eef3f8;border-left:4px solid #17456a;border-radius:4px;padding:9px 12px;margin:6px 0 8px;font-size:11pt}
p{margin:5px 0}ul{margin:4px 0;padding-left:16px}li{margin:3px 0;break-inside:avoid}li::marker{color:#17456a}
b{color:#17456a}.num{font-weight:700;color:#b45309}
p.tr{margin:2px 0;font-size:9pt}
.person{border:1px solid #d7e1ea;border-radius:4px;margin:0 0 8px;break-inside:avoid}
.phead{display:flex;justify-content:space-between;background:#eef3f8;padding:5px 10px;font-size:10pt;color:#17456a}.phead span{font-weight:700}
table{width:100%;border-collapse:collapse}td{padding:5px 10px;border-top:1px solid #e7edf3;vertical-align:top;font-size:9.5pt}
.tdet{color:#475569;font-size:8.8pt;margin-top:1px}
td.due{white-space:nowrap;width:24mm;text-align:right;font-weight:700}
.late{color:#dc2626}.soon{color:#b45309}.ok{color:#15803d}.none{color:#64748b}
table.grid{table-layout:fixed;border:1px solid #d7e1ea}table.grid thead{display:table-header-group}
table.grid th{background:#17456a;color:#fff;font-size:8.5pt;font-weight:600;text-align:left;padding:6px 8px}
table.grid td{padding:6px 8px;border:1px solid #e1e8ef;font-size:9pt;line-height:1.35;overflow-wrap:anywhere}
.keep{break-inside:avoid;page-break-inside:avoid}
.grp{font-size:10.5pt;font-weight:700;margin:10px 0 5px;padding-left:8px;border-left:3px solid;break-after:avoid}.grp.yes{color:#15803d;border-color:#15803d}.grp.no{color:#dc2626;border-color:#dc2626}
.newpage{break-before:page;page-break-before:always}.newpage h2{margin-top:0}
table.grid{break-inside:avoid;page-break-inside:avoid;margin-top:-1px}
table.grid td.prob{background:#eef3f8}table.grid td.due{width:auto;text-align:left}table.grid td.who{font-weight:600}
table.grid td.miss{color:#dc2626;font-weight:600}
)css")
                                 .mid(1);
  return css;
}

namespace {

// Only the value is escaped; the label goes in as it is and must be valid HTML text.
QString tile(const QString& label, const QString& value) {
  return QStringLiteral(R"(<div class="tile"><div class="tl">)") + label +
         QStringLiteral(R"(</div><div class="tv">)") + escHtml(value) + QStringLiteral("</div></div>");
}

// The four figures come from the formed tasks, whichever sections were chosen for printing.
QString tiles(const ReportHead& head, const TranscriptPath& txt, const QDate& today) {
  const QList<MeetItem> tasks = formedTasks(txt);
  QSet<QString> people;
  std::optional<QDate> nearest;
  for (const MeetItem& task : tasks) {
    // All tasks without a person share the one "—" entry: tasks of Anna, Anna, nobody and nobody
    // count as two people.
    people.insert(task.who.isEmpty() ? QStringLiteral("—") : task.who);
    const std::optional<QDate> due = parseDue(task.due, today);
    // Past deadlines are passed over and today still counts. With today the 10th and deadlines on
    // the 8th, 12th and 20th, the tile shows the 12th. A deadline that parseDue cannot read does
    // not take part.
    if (due && *due >= today && (!nearest || *due < *nearest)) nearest = due;
  }
  return tile(QStringLiteral("Тип"), head.kind) +
         tile(QStringLiteral("Задач"), QString::number(tasks.size())) +
         tile(QStringLiteral("Людей"), QString::number(people.size())) +
         tile(QStringLiteral("Найближчий дедлайн"),
              nearest ? nearest->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—"));
}

// Differs from pdfSectionTitle for one section only, because the problems section prints the task
// tables too. The title itself stays unchanged, as pdfSectionFrom matches it exactly.
QString heading(PdfSection section) {
  return section == PdfSection::Problems ? QStringLiteral("Задачі й проблеми") : pdfSectionTitle(section);
}

}  // namespace

QString pdfHtml(const ReportHead& head, const TranscriptPath& txt, const QList<PdfSection>& sections,
                const QString& fileName, const QDateTime& now) {
  const QDate today = now.date();
  QString body;
  for (PdfSection section : sections) {
    // For tasks and problems this text serves only as the test that there is something to print;
    // their builders read the meeting again from `txt`.
    const std::optional<QString> text = pdfBody(txt, section);
    if (!text) continue;
    QString html;
    switch (section) {
      case PdfSection::Tasks:
        // The problems section carries the task tables as well.
        if (sections.contains(PdfSection::Problems)) continue;
        html = tasksHtml(txt, today);
        break;
      case PdfSection::Problems:
        html = problemsHtml(txt, today);
        break;
      case PdfSection::Short:
        html = mdHtml(*text, true);
        break;
      case PdfSection::Transcript:
        // The transcript is printed as it is written: "#", "- " or "**" in speech is not read as
        // Markdown. An empty line still makes a paragraph of its own.
        for (const QString& line : text->split(u'\n'))
          html += QStringLiteral(R"(<p class="tr">)") + escHtml(line) + QStringLiteral("</p>");
        break;
      default:
        html = mdHtml(*text, false);
        break;
    }
    // Problems start on a fresh page only when another section was already printed. As the first
    // section they stay under the tiles, which avoids a first page with nothing but the header.
    const bool newPage = section == PdfSection::Problems && !body.isEmpty();
    body += QStringLiteral("<section") + (newPage ? QStringLiteral(R"( class="newpage")") : QString()) +
            QStringLiteral("><h2>") + heading(section) + QStringLiteral("</h2>") + html +
            QStringLiteral("</section>");
  }
  // This format yields only digits and punctuation, which is why the stamp goes in below without
  // escaping while the file name beside it is escaped.
  const QString stamp = now.toString(QStringLiteral("d.MM.yyyy, HH:mm"));
  // A word longer than a line breaks where it must instead of running off the
  // page: only the grid tables wrap so in the sheet above.
  return QStringLiteral(R"(<!doctype html><meta charset="utf-8"><style>)") + u'\n' + reportCss() +
         QStringLiteral(R"(</style><div class="top"><h1>)") + escHtml(head.name) +
         QStringLiteral("</h1><div>") + escHtml(rowParts(txt).when) + QStringLiteral(" · учасники: ") +
         escHtml(head.participants.join(QStringLiteral(", "))) + QStringLiteral("</div></div>\n") +
         QStringLiteral(R"(<div class="stamp">)") + escHtml(fileName) + QStringLiteral(" · створено ") +
         stamp + QStringLiteral(R"(</div><div class="tiles">)") + tiles(head, txt, today) +
         QStringLiteral("</div>") + body;
}

}  // namespace nork
