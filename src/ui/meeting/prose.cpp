/*
 * Turns Markdown-like text into a column of widgets. proseParse cuts the text into ProseLines,
 * lineView picks a heading, bullet or paragraph widget for each, proseInline turns the line's
 * Markdown into escaped rich text, and ProseLabel shows that text with breaks inside words too
 * wide for it. When a GapSave is given, lines that pass isGap are wrapped in a GapButton, whose
 * popover takes a note and hands it back together with the raw line. The widgets do not follow
 * later changes of the text: a new text needs a new call of proseLines or proseBody.
 */
#include "ui/meeting/prose.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "tasks/parse_due.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/tip.h"

namespace nork {

namespace {

// Compared with graphemes(), not with QString::size(), so an emoji or a letter with a combining
// mark counts once. At 260 a paragraph stays whole; at 261 it is split.
constexpr int longParagraph = 261;

// Cuts spaces and tabs only; a carriage return or other white space stays. The second loop stops
// at `from`, so a string of nothing but blanks gives an empty one.
QString trimSpaces(const QString& s) {
  qsizetype from = 0;
  qsizetype to = s.size();
  while (from < to && (s[from] == u' ' || s[from] == u'\t')) ++from;
  while (to > from && (s[to - 1] == u' ' || s[to - 1] == u'\t')) --to;
  return s.mid(from, to - from);
}

// Sets both text roles, since a widget may draw with either. The palette is changed as a copy and
// put back, which leaves its other roles alone.
void setColor(QWidget* w, const QColor& color) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::Text, color);
  w->setPalette(pal);
}

constexpr QChar breakHere(0x200B);  // zero-width space: a place a line may break

// The first text and every fitted text of a ProseLabel pass through here, so the two can be
// compared as whole strings.
QString paragraphHtml(const QString& html) {
  // Three points between wrapped lines.
  return QStringLiteral("<p style=\"margin:0; -qt-line-height-type:line-distance; line-height:3px\">") +
         html + QStringLiteral("</p>");
}

// `html` with a break place between the characters of every word wider than
// `width`: such a word breaks where the line ends; the others wrap whole.
// Tags take no room and an entity is one character.
QString breakWideWords(const QString& html, const QFontMetrics& metrics, int width) {
  // `shown` and `at` run in parallel: at[k] is the place in the html where the source of shown[k]
  // begins. Words are measured on `shown`, and breaks are inserted by `at`.
  struct Word {
    qsizetype from = 0;  // in html
    qsizetype to = 0;
    QString shown;
    QList<qsizetype> at;  // html place of each shown character
  };
  QList<Word> wide;
  Word word;
  // Ends the current word and keeps it only if it is too wide. Closing with no characters gathered
  // does nothing, so several separators in a row are harmless.
  const auto close = [&](qsizetype at) {
    word.to = at;
    if (!word.shown.isEmpty() && metrics.horizontalAdvance(word.shown) > width) wide.append(word);
    word = Word{};
  };
  for (qsizetype i = 0; i < html.size();) {
    const QChar c = html[i];
    if (c == u'<') {
      const qsizetype end = html.indexOf(u'>', i);
      const qsizetype next = end < 0 ? html.size() : end + 1;
      // Only a line break ends a word. Other tags may stand inside one: "a<b>b</b>" is measured as
      // the single word "ab". A tag without its ">" runs to the end of the html.
      if (QStringView(html).mid(i, next - i).startsWith(QLatin1String("<br"))) close(i);
      i = next;
      continue;
    }
    // A break place already in the text ends a word too, because the line can break there without
    // help.
    if (c.isSpace() || c == breakHere) {
      close(i);
      ++i;
      continue;
    }
    qsizetype next = i + 1;
    QString shown(c);
    if (c == u'&') {
      // Only the escapes of toHtmlEscaped occur; each is one character wide.
      const qsizetype end = html.indexOf(u';', i);
      // The longest escape in the table, "&quot;", has its ";" five places after the "&". With no
      // ";" close by, the "&" counts as a character by itself.
      if (end > i && end - i <= 8) {
        next = end + 1;
        static const QHash<QString, QString> known{
            {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}};
        shown = known.value(html.mid(i, next - i), QStringLiteral("&"));
      }
    }
    if (word.shown.isEmpty()) word.from = i;
    // Every shown unit gets the start of its source, so a break can fall before an entity but not
    // inside it. "x&lt;y" is shown as "x<y" with places 0, 1 and 5.
    for (qsizetype k = 0; k < shown.size(); ++k) word.at.append(i);
    word.shown += shown;
    i = next;
  }
  // The last word has no separator after it.
  close(html.size());
  // With nothing to break the html comes back unchanged, so the label's text stays equal and is
  // not set again.
  if (wide.isEmpty()) return html;

  QString out;
  qsizetype done = 0;
  for (const Word& w : wide) {
    // Boundaries are sought in the shown text, not in the html, which keeps surrogate pairs and
    // combining marks in one piece.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, w.shown);
    for (qsizetype k = graphemes.toNextBoundary(); k > 0 && k < w.shown.size();
         k = graphemes.toNextBoundary()) {
      const qsizetype place = w.at[k];
      // `done` is how far the html has been copied. In "a&amp;b" the places are 0, 1 and 6: the
      // first break goes in at 1, after "a", the second at 6, after the whole entity, and the
      // final append adds "b".
      if (place <= done || (k > 0 && w.at[k - 1] == place)) continue;
      out += QStringView(html).mid(done, place - done);
      out += breakHere;
      done = place;
    }
  }
  out += QStringView(html).mid(done);
  return out;
}

// A line of own rich text (every outside character was escaped by
// proseInline) that wraps to its width: a word wider than the line breaks
// between its characters instead of running past the edge.
class ProseLabel : public QLabel {
 public:
  ProseLabel(const QString& html, QWidget* parent) : QLabel(parent), html_(html) {
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    // No width is known yet, so the text goes in without break places; resizeEvent adds them.
    setText(paragraphHtml(html_));
  }

  // No word holds the line wider than one character.
  QSize minimumSizeHint() const override {
    // A larger minimum would let the layout hold the label at the width of its longest word, and
    // there would be no narrower width to break that word for.
    return {fontMetrics().maxWidth(), QLabel::minimumSizeHint().height()};
  }

  // The layout asks for heights before it resizes, so the label may still hold the text fitted to
  // another width. In that case the height is measured in a separate document, since a const query
  // must not change the label's text.
  int heightForWidth(int width) const override {
    const QString text = fitted(width);
    if (text == this->text()) return QLabel::heightForWidth(width);
    // The text this width will show once the label has it: laid out as the
    // label lays out its own.
    QTextDocument doc;
    doc.setDefaultFont(font());
    // A new document has a margin of its own, which would be added to the height.
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setHtml(text);
    const QMargins margins = contentsMargins();
    // Held at zero or more, because a negative text width turns wrapping off in QTextDocument and
    // the height would be that of unwrapped lines.
    doc.setTextWidth(std::max(0, width - margins.left() - margins.right()));
    // Rounded up, so that a fraction of a point does not cut the last line.
    return int(std::ceil(doc.size().height())) + margins.top() + margins.bottom();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // width() is already the new one here. An equal text is not set again, as setText asks for a
    // new layout and could start another round of resizing.
    const QString text = fitted(width());
    if (text != this->text()) setText(text);
    QLabel::resizeEvent(event);
  }

 private:
  QString fitted(int width) const {
    // The width and the font are the whole key, since html_ does not change after construction.
    // richLabel sets the font after the label is built, and the font in the key keeps a result
    // measured with an earlier font from being used.
    if (width == fittedWidth_ && font() == fittedFont_) return fittedText_;
    const QMargins margins = contentsMargins();
    // Measured bold: a strong word is the widest form a word takes here.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    fittedText_ =
        paragraphHtml(breakWideWords(html_, QFontMetrics(bold), width - margins.left() - margins.right()));
    fittedWidth_ = width;
    fittedFont_ = font();
    return fittedText_;
  }

  QString html_;
  // The layout asks for the same width many times over.
  mutable int fittedWidth_ = -1;
  mutable QFont fittedFont_;
  mutable QString fittedText_;
};

QLabel* richLabel(const QString& html, const QFont& font, const QColor& color, QWidget* parent) {
  auto* label = new ProseLabel(html, parent);
  label->setOpenExternalLinks(false);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setFont(font);
  setColor(label, color);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);  // wrapped lines take the height of the width they get
  label->setSizePolicy(policy);
  // Inside a gap line's button it would take the button's text colour.
  label->setForegroundRole(QPalette::WindowText);
  return label;
}

// Callers cast layout() back to QHBoxLayout, so the kind of layout must not change without them.
QWidget* row(QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* box = new QHBoxLayout(w);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);
  return w;
}

class Bar : public QWidget {
 public:
  explicit Bar(QWidget* parent) : QWidget(parent) {
    setFixedSize(3, 16);
    // The background fill uses the palette's Window colour, so the bar needs no paintEvent.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, navy);
    setPalette(pal);
  }
};

QWidget* headingRow(const ProseLine& line, QWidget* parent) {
  auto* outer = new QWidget(parent);
  outer->setObjectName(QStringLiteral("heading"));
  auto* box = new QHBoxLayout(outer);
  box->setContentsMargins(0, 8, 0, 0);
  box->setSpacing(8);
  box->addWidget(new Bar(outer), 0, Qt::AlignVCenter);
  box->addWidget(richLabel(proseInline(line.body), kitFont(15, QFont::DemiBold), navy, outer), 1,
                 Qt::AlignVCenter);
  return outer;
}

// Returns either `content` itself or a button that has taken it in. The caller must place and
// parent what comes back, not what it passed.
QWidget* marked(const ProseLine& line, QWidget* content, const GapSave& onGap, QWidget* parent) {
  if (!onGap || !isGap(line.raw)) return content;
  setColor(content, alarm);
  // Copied for the callback, which runs long after `line`, an element of a temporary list, is
  // gone.
  const QString raw = line.raw;
  return gapLine(
      raw, content, [onGap, raw](const QString& note) { onGap(raw, note); }, parent);
}

QWidget* lineView(const ProseLine& line, const GapSave& onGap, QWidget* parent) {
  // Headings leave here and never reach marked(), so a heading is not a gap line whatever its
  // text.
  if (line.form == ProseLine::heading) return headingRow(line, parent);
  // Made without a parent, because it may end up directly in the view or inside a GapButton; the
  // result of marked() gets its parent below.
  auto* text = richLabel(proseInline(line.body), kitFont(14), ink, nullptr);
  if (line.form == ProseLine::paragraph) {
    text->setObjectName(QStringLiteral("paragraph"));
    QWidget* view = marked(line, text, onGap, parent);
    view->setParent(parent);
    return view;
  }
  QWidget* bullet = row(parent);
  bullet->setObjectName(QStringLiteral("bullet"));
  auto* dot = plainLabel(QStringLiteral("•"), kitFont(14), navy, bullet);
  bullet->layout()->addWidget(dot);
  // The text may wrap to several lines; the dot stays beside the first.
  static_cast<QHBoxLayout*>(bullet->layout())->setAlignment(dot, Qt::AlignTop);
  QWidget* view = marked(line, text, onGap, bullet);
  view->setParent(bullet);
  static_cast<QHBoxLayout*>(bullet->layout())->addWidget(view, 1, Qt::AlignTop);
  return bullet;
}

// Wraps a rendered line and makes all of it pressable. The popover is built at the first press and
// kept, so a text with many gap lines makes no popovers that nobody opens.
class GapButton : public QAbstractButton {
 public:
  GapButton(const QString& raw, QWidget* content, std::function<void(const QString&)> save, QWidget* parent)
      : QAbstractButton(parent), raw_(raw), save_(std::move(save)) {
    setObjectName(QStringLiteral("gapLine"));
    setTip(this, QStringLiteral("Дописати контекст"));
    setCursor(Qt::PointingHandCursor);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    content->setParent(this);
    // A button's children would take its ButtonText role and draw in ink
    // instead of the colour the content was given.
    if (content->foregroundRole() == QPalette::ButtonText) content->setForegroundRole(QPalette::WindowText);
    // The whole line is the button: the text inside it takes no clicks.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (auto* label = qobject_cast<QLabel*>(content)) label->setTextInteractionFlags(Qt::NoTextInteraction);
    box->addWidget(content);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
  }

  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }
  bool hasHeightForWidth() const override { return true; }
  // The height comes from the content through the layout. With a ProseLabel inside, the question
  // ends in its heightForWidth, so a wrapped gap line gets its full height.
  int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

 protected:
  // QAbstractButton leaves painting to its subclasses. Drawing nothing leaves only the content
  // visible.
  void paintEvent(QPaintEvent*) override {}

 private:
  void open() {
    // build() sets note_ as well as popover_, so testing one pointer is enough for both.
    if (!popover_) build();
    popover_->popUp();
    note_->setFocus();
  }

  void build() {
    popover_ = new Popover(this);
    popover_->setObjectName(QStringLiteral("gapPopover"));
    popover_->setContentsMargins(14, 14, 14, 14);
    popover_->setFixedWidth(320);
    auto* box = new QVBoxLayout(popover_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    box->addWidget(
        plainLabel(QStringLiteral("Що тут уточнити?"), kitFont(13, QFont::DemiBold), navy, popover_));
    auto* quoted = plainLabel(raw_, kitFont(12), muted, popover_);
    quoted->setWordWrap(true);
    // Three lines and a point to spare: with a line spacing of 15 the quote is at most 46 high,
    // and the rest of a longer line is not shown.
    quoted->setMaximumHeight(3 * quoted->fontMetrics().lineSpacing() + 1);
    quoted->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->addWidget(quoted);
    // Two lines high, growing with its text up to five.
    note_ = new GrowingEdit(2, 5, popover_);
    note_->setObjectName(QStringLiteral("gapNote"));
    note_->setPlaceholderText(QStringLiteral("Наприклад: це сказав Тарх"));
    note_->setAccessibleName(note_->placeholderText());
    note_->setFont(kitFont(13));
    // Tab moves on to the button instead of going into the note.
    note_->setTabChangesFocus(true);
    box->addWidget(note_);
    auto* go = new Action(
        QStringLiteral("Уточнити"), true, [this] { submit(); }, popover_);
    box->addWidget(go, 0, Qt::AlignLeft);
  }

  // An empty or blank note leaves the popover open and saves nothing. The text is taken before
  // clear(), which would empty it.
  void submit() {
    const QString text = note_->toPlainText().trimmed();
    if (text.isEmpty()) return;
    note_->clear();
    popover_->close();
    // The owner may render the text anew, and this line with it: not from
    // inside the press of a button that belongs to the line.
    QTimer::singleShot(0, this, [save = save_, text] { save(text); });
  }

  QString raw_;
  std::function<void(const QString&)> save_;
  Popover* popover_ = nullptr;
  GrowingEdit* note_ = nullptr;
};

}  // namespace

// The finder starts at 0 and returns -1 past the end: "ab" stops at 1 and 2, which makes two. An
// empty text gives 0.
int graphemes(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

// The order of the tests decides: "#" first, then the bullet markers, then blank lines, and length
// last, so a long heading or bullet is never split. `raw` keeps the marker and `body` drops it:
// "## План" gives raw "## План" and body "План".
QList<ProseLine> proseParse(const QString& text) {
  QList<ProseLine> out;
  for (const QString& line : text.split(u'\n')) {
    const QString trimmed = trimSpaces(line);
    if (trimmed.startsWith(u'#')) {
      qsizetype at = 0;
      while (at < trimmed.size() && trimmed[at] == u'#') ++at;
      out.append({ProseLine::heading, trimmed, trimSpaces(trimmed.mid(at))});
    } else if (trimmed.startsWith(QLatin1String("- ")) || trimmed.startsWith(QLatin1String("* "))) {
      out.append({ProseLine::bullet, trimmed, trimmed.mid(2)});
    } else if (trimmed.isEmpty()) {
      continue;
    } else if (graphemes(trimmed) < longParagraph) {
      out.append({ProseLine::paragraph, trimmed, trimmed});
    } else {
      // Each sentence is its own `raw`, so the gap test and the saved clarification apply to that
      // sentence and not to the whole paragraph.
      for (const QString& sentence : sentences(trimmed)) out.append({ProseLine::bullet, sentence, sentence});
    }
  }
  return out;
}

// Qt parses the Markdown, then the blocks and fragments are walked and written out again with a
// small set of tags. Text from outside is escaped on the way, and a link's target is never read,
// so only its text remains.
QString proseInline(const QString& line) {
  QTextDocument doc;
  doc.setMarkdown(line, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectCommonMark |
                                                        QTextDocument::MarkdownNoHTML));
  QString html;
  QString plain;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (!html.isEmpty()) html += QStringLiteral("<br>");
    // A line such as "1. Бюджет" is parsed as a list, and its marker is not part of the fragments.
    // It is put back here, with the number for ordered lists and a dot for the others.
    if (QTextList* list = block.textList()) {
      const QString marker = list->format().style() == QTextListFormat::ListDecimal ||
                                     list->format().style() == QTextListFormat::ListLowerAlpha ||
                                     list->format().style() == QTextListFormat::ListUpperAlpha
                                 ? list->itemText(block)
                                 : QStringLiteral("•");
      html += marker.toHtmlEscaped() + u' ';
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      QString piece = fragment.text();
      piece.replace(QChar::LineSeparator, u' ');
      // Gathered without list markers, only to learn below whether any readable text came out.
      plain += piece;
      // Escaping must come before the tags are added, or they would be shown as text. The tags
      // nest outward from here: a bold italic piece becomes <b><i>…</i></b>.
      piece = piece.toHtmlEscaped();
      const QTextCharFormat f = fragment.charFormat();
      if (f.fontFixedPitch())
        piece =
            QStringLiteral("<code style=\"background-color:#eef2f7\">") + piece + QStringLiteral("</code>");
      if (f.fontStrikeOut()) piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
      if (f.fontItalic()) piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
      if (f.fontWeight() >= QFont::DemiBold) piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
      html += piece;
    }
  }
  // Nothing readable came out (a rule line, say): the line as it stands.
  if (plain.trimmed().isEmpty() && !line.trimmed().isEmpty()) return line.toHtmlEscaped();
  return html;
}

QWidget* proseLines(const QString& text, GapSave onGap, QWidget* parent) {
  auto* lines = new QWidget(parent);
  lines->setObjectName(QStringLiteral("proseLines"));
  lines->setFont(kitFont(14));
  auto* box = new QVBoxLayout(lines);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);
  // A callback is copied into every gap line it marks, so the lines do not depend on this
  // function's `onGap`. A text of blank lines gives a widget without rows.
  for (const ProseLine& line : proseParse(text)) box->addWidget(lineView(line, onGap, lines));
  return lines;
}

QWidget* proseBody(const QString& text, GapSave onGap, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QStringLiteral("prose"));
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
  auto* inner = new QWidget;
  inner->setAutoFillBackground(false);
  auto* box = new QVBoxLayout(inner);
  box->setContentsMargins(20, 20, 20, 20);
  box->addWidget(proseLines(text, std::move(onGap), inner));
  // The area stretches `inner` to its own height; this takes the surplus, so a short text stays at
  // the top.
  box->addStretch();
  area->setWidget(inner);
  inner->setAutoFillBackground(false);  // setWidget turns it on; the card shows through
  area->viewport()->setAutoFillBackground(false);
  return area;
}

// The way to GapButton from outside the anonymous namespace. marked(), which stands above the
// class, goes through it too.
QWidget* gapLine(const QString& raw, QWidget* content, std::function<void(const QString&)> save,
                 QWidget* parent) {
  return new GapButton(raw, content, std::move(save), parent);
}

// Cuts at white space that follows ".", "!" or "?" and precedes a capital letter or "«". Both
// conditions only look, so the mark and the capital are kept: "Готово. Далі тест." gives "Готово."
// and "Далі тест.", while "3.5" and "т. д." stay whole. A line break already in the paragraph also
// divides it.
QStringList sentences(const QString& paragraph) {
  static const QRegularExpression boundary(QStringLiteral("(?<=[.!?])\\s+(?=[А-ЯІЇЄҐA-Z«])"),
                                           QRegularExpression::UseUnicodePropertiesOption);
  if (!boundary.isValid()) return {paragraph};
  QString cut = paragraph;
  cut.replace(boundary, QStringLiteral("\n"));
  return cut.split(u'\n');
}

// The first line that is not blank goes only if it starts with "#", contains the kind's title in
// either case and is shorter than 40 characters; a longer heading is taken to say more than the
// title. Otherwise the text comes back exactly as given, leading blank lines included.
QString dropHead(const QString& text, Kind kind) {
  QStringList lines = text.split(u'\n');
  while (!lines.isEmpty() && trimSpaces(lines.constFirst()).isEmpty()) lines.removeFirst();
  if (lines.isEmpty()) return text;
  const QString& first = lines.constFirst();
  if (!first.startsWith(u'#') || !first.toLower().contains(kind.title().toLower()) || graphemes(first) >= 40)
    return text;
  lines.removeFirst();
  QString rest = lines.join(u'\n');
  // Only line ends are cut from both sides of the rest, so the indent of its first line survives.
  qsizetype from = 0;
  qsizetype to = rest.size();
  while (from < to && (rest[from] == u'\n' || rest[from] == u'\r')) ++from;
  while (to > from && (rest[to - 1] == u'\n' || rest[to - 1] == u'\r')) --to;
  return rest.mid(from, to - from);
}

}  // namespace nork
