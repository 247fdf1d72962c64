#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <ostream>

#include "core/meeting_id.h"
#include "library/transcript_turns.h"
#include "temp_home.h"

namespace nork {
[[maybe_unused]] static void PrintTo(const Turn& t, std::ostream* os) {
  *os << "{" << t.id << ", \"" << t.time.toStdString() << "\", "
      << (t.who ? '"' + t.who->toStdString() + '"' : "none") << ", \"" << t.text.toStdString() << "\", "
      << (t.topic ? "topic" : "") << "}";
}
[[maybe_unused]] static void PrintTo(const TLine& l, std::ostream* os) {
  *os << "{" << l.t << ", " << (l.who ? '"' + l.who->toStdString() + '"' : "none") << ", \""
      << l.text.toStdString() << "\"}";
}
}  // namespace nork

namespace {

using nork::TLine;
using nork::Turn;
constexpr std::nullopt_t none = std::nullopt;

class Transcripts : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    transcript = nork::transcriptFor("m");
  }
  void writeTranscript(const QByteArray& text) const {
    home.write("whisper/kalyn/Транскрибації/m.txt", text);
  }
  void writeShaped(const QByteArray& text) const {
    home.write("whisper/kalyn/Транскрибації/m · оформлено.md", text);
  }
  void writeSrt(const QByteArray& text) const { home.write("whisper/kalyn/srt/m.srt", text); }

  nork::test::TempHome home;
  QString transcript;
};

TEST(ParseTurns, SpeakerTopicAndPlainLines) {
  const QList<Turn> turns = nork::parseTurns(
      "[00:05] Спікер 1: Добрий день\n"
      "## Бюджет\n"
      "\n"
      "   [00:17]Спікер 2 :так: і ні  \n"
      "Без часу\n"
      "###\n"
      "[1:02:05] " +
      QString(41, u'ж') + ": довго\n");
  const QList<Turn> expected{
      {0, "00:05", "Спікер 1", "Добрий день", false},
      {1, "", none, "Бюджет", true},
      {2, "00:17", "Спікер 2 ", "так: і ні", false},
      {3, "", none, "Без часу", false},
      {4, "", none, "", true},
      {5, "", none, "[1:02:05] " + QString(41, u'ж') + ": довго", false},
  };
  EXPECT_EQ(turns, expected);
}

TEST(ParseTurns, CrlfLinesStillMatch) {
  const QList<Turn> turns = nork::parseTurns("[00:05] Спікер 1: Добрий день\r\n[00:09] Спікер 2: Так\r\n");
  ASSERT_EQ(turns.size(), 2);
  EXPECT_EQ(turns[1].who, "Спікер 2");
  EXPECT_EQ(turns[1].text, "Так");
}

TEST_F(Transcripts, HasSpeakersNeedsMoreThanHalf) {
  const QByteArray speaker = "[00:01] А: так\n";
  const QByteArray plain = "просто рядок\n";
  writeTranscript(speaker.repeated(3) + plain.repeated(3));
  EXPECT_FALSE(nork::hasSpeakers(transcript));
  writeTranscript(speaker.repeated(4) + plain.repeated(3));
  EXPECT_TRUE(nork::hasSpeakers(transcript));
  writeTranscript("## Тема\n" + speaker + plain);
  EXPECT_FALSE(nork::hasSpeakers(transcript));
  writeTranscript("");
  EXPECT_FALSE(nork::hasSpeakers(transcript));
  QFile::remove(home.file("whisper/kalyn/Транскрибації/m.txt"));
  EXPECT_FALSE(nork::hasSpeakers(transcript));

  // Only the first 3000 characters count: speaker turns after them do not.
  const QByteArray filler = QString(2990, u'ї').toUtf8() + "\n";
  writeTranscript(filler + speaker.repeated(50));
  EXPECT_FALSE(nork::hasSpeakers(transcript));
  // A letter with a combining accent is one character: the last turn lies
  // within 3000 characters though not within 3000 UTF-16 units.
  const QByteArray combining = QString("е\u0301").repeated(1490).toUtf8() + "\n";
  writeTranscript(speaker + combining + speaker);
  EXPECT_TRUE(nork::hasSpeakers(transcript));
}

// The transcript is read only as far as its first 3000 characters reach. Here
// they take more than 12 KB of characters of several bytes and code units, a
// read may end inside any of them, and the answer turns on the exact last
// character: the colon after "B" makes the second line a speaker turn.
TEST_F(Transcripts, HasSpeakersReadsExactlyThreeThousandCharacters) {
  // One character each: six bytes in three code units; eight bytes in two
  // surrogate pairs.
  const QString wides[] = {QString("е\u0301\u0301"), QString("👍🏽")};
  for (const QString& wide : wides) {
    for (int euros = 0; euros < 2; ++euros) {
      for (int letters = 0; letters < 3; ++letters) {
        for (const bool colonInside : {true, false}) {
          // 11 + filler + 1 + 10 characters: the colon is the 3000th or the 3001st.
          const int filler = colonInside ? 2978 : 2979;
          const QString text = "[00:01] A: " + QString(euros, u'€') + QString(letters, u'ї') +
                               wide.repeated(filler - euros - letters) + "\n[00:02] B: далі";
          writeTranscript(text.toUtf8());
          EXPECT_EQ(nork::hasSpeakers(transcript), colonInside)
              << wide.size() << " units, " << euros << " euro signs, " << letters << " letters";
        }
      }
    }
  }
}

TEST_F(Transcripts, ShapedAndSpeakerFiles) {
  const QString dotted = nork::transcriptFor("2025.03.07 нарада v1.2");
  EXPECT_EQ(nork::shapedFile(dotted),
            home.file("whisper/kalyn/Транскрибації/2025.03.07 нарада v1.2 · оформлено.md"));

  writeTranscript("[00:01] А: так\n");
  EXPECT_EQ(nork::speakerFile(transcript), transcript);
  writeTranscript("просто текст\n");
  EXPECT_EQ(nork::speakerFile(transcript), nork::shapedFile(transcript));
}

TEST_F(Transcripts, RawTimedFromSubtitles) {
  const struct {
    const char* name;
    QByteArray srt;
    QString raw;
  } cases[] = {
      {"cues of one and two lines",
       "1\n00:00:01,000 --> 00:00:02,000\nПривіт\n\n12\n00:01:02,500 --> 00:01:05,000\nперший\nдругий\n",
       "[00:00:01] Привіт\n[00:01:02] перший другий"},
      {"a cue without text is skipped",
       "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nТак\n", "[00:00:03] Так"},
      {"CRLF line ends",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nПривіт\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\nТак\r\n",
       "[00:00:01] Привіт\n[00:00:03] Так"},
      {"timing without an arrow", "1\n00:00:07,000\nТак\n", "[00:00:07] Так"},
      {"empty file", "", ""},
  };
  for (const auto& c : cases) {
    writeSrt(c.srt);
    EXPECT_EQ(nork::rawTimed(transcript), c.raw) << c.name;
  }

  QFile::remove(home.file("whisper/kalyn/srt/m.srt"));
  writeTranscript("текст наради");
  EXPECT_EQ(nork::rawTimed(transcript), "текст наради");
  QFile::remove(home.file("whisper/kalyn/Транскрибації/m.txt"));
  EXPECT_EQ(nork::rawTimed(transcript), "");
}

TEST_F(Transcripts, TimedLinesFromTheSpeakerFile) {
  writeTranscript("[00:05] Спікер 1: Добрий день\n## Бюджет\n[01:00:17] Спікер 2: так\n[:] Спікер 3: ні\n");
  writeSrt("1\n00:00:01,000 --> 00:00:02,000\nне береться\n");
  EXPECT_EQ(nork::timedLines(transcript),
            (QList<TLine>{{5, "Спікер 1", "Добрий день"}, {3617, "Спікер 2", "так"}}));

  // Without speakers in the transcript the shaped transcript carries them.
  writeTranscript("просто текст\n");
  writeShaped("## Вступ\n[00:02] Олена: почнемо\n[:] Спікер 1: так\n");
  EXPECT_EQ(nork::timedLines(transcript), (QList<TLine>{{2, "Олена", "почнемо"}}));
}

TEST_F(Transcripts, TimedLinesFallBackToSubtitles) {
  writeTranscript("просто текст\n");
  writeSrt(
      "12\n00:01:02,500 --> 00:01:05,000\nперший рядок\nдругий рядок\n\n13\n00:01:06,000 --> 00:01:07,000\n");
  EXPECT_EQ(nork::timedLines(transcript), (QList<TLine>{{62, none, "перший рядок другий рядок"}}));

  // A shaped transcript whose clocks have no digits gives no speaker lines.
  writeShaped("[:] Спікер 1: так\n");
  EXPECT_EQ(nork::timedLines(transcript), (QList<TLine>{{62, none, "перший рядок другий рядок"}}));

  // Without subtitles the transcript's own bracketed clocks are read, speakers and all.
  QFile::remove(home.file("whisper/kalyn/srt/m.srt"));
  writeTranscript("[00:03.5] А: так\nбез часу\n[00:04] два\n");
  EXPECT_EQ(nork::timedLines(transcript), (QList<TLine>{{3, none, "А: так"}, {4, none, "два"}}));

  QFile::remove(home.file("whisper/kalyn/Транскрибації/m.txt"));
  EXPECT_TRUE(nork::timedLines(transcript).isEmpty());
}

}  // namespace
