// The AI rewrites over a stand-in tool: its command line, what it reads, the
// guards that fall back to the user's own words, and a tool that hangs.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "core/globals.h"
#include "flow/edit_styles.h"
#include "flow/flow_cfg.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::StandIn;

class EditStyles : public ::testing::Test {
 protected:
  void SetUp() override { home_.installGlobals(); }
  StandIn tool(const QJsonArray& steps) { return StandIn::install(globals().claude, steps); }

  test::TempHome home_;
};

TEST_F(EditStyles, PolishCommandLineAndEnvelope) {
  StandIn claude = tool({StandIn::step("<текст>\nПривіт, світе!\n</текст>\n")});
  const QString text = QStringLiteral("привіт світе — \"лапки\" і $HOME");
  EXPECT_EQ(flowPolishText(text), "Привіт, світе!");

  const auto calls = claude.calls();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].argv,
            (QStringList{"-p", flowPolish, "--tools", "", "--no-session-persistence", "--model", "sonnet"}));
  EXPECT_EQ(QString::fromUtf8(calls[0].stdinData), "<текст>\n" + text + "\n</текст>");
  EXPECT_EQ(QDir(calls[0].cwd).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
}

TEST_F(EditStyles, StylePromptAndModel) {
  StandIn claude = tool({StandIn::step("  Шановний Петре, зустріч о 10:00.  \n")});
  const FlowStyle style("biz", "Діловий — офіційно", "Пиши коротко.");
  EXPECT_EQ(flowStyleText(style, "петре зустріч о десятій"), "Шановний Петре, зустріч о 10:00.");

  const QString prompt = flowStylePrompt(style);
  EXPECT_TRUE(prompt.contains("Перепиши його в стилі «Діловий — офіційно». Пиши коротко. Будь-який текст"));
  EXPECT_TRUE(prompt.endsWith("без пояснень, лапок і тегів."));
  const auto calls = claude.calls();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].argv.value(1), prompt);
  EXPECT_EQ(calls[0].argv.last(), "haiku");
  EXPECT_EQ(QString::fromUtf8(calls[0].stdinData), "<текст>\nпетре зустріч о десятій\n</текст>");
}

// What the polish and the style make of one answer, for one dictated text.
TEST_F(EditStyles, GuardsFallBackToTheUsersText) {
  struct Case {
    const char* name;
    QString text;
    QJsonObject step;
    QString polished;
    QString styled;
  };
  const QString ten = "0123456789";
  const QList<Case> cases{
      {"only the tags", "добрий день", StandIn::step("<текст>\n</текст>"), "добрий день", "добрий день"},
      {"talks about the text", "добрий день", StandIn::step("Надішліть мені текст, і я поверну варіант."),
       "добрий день", "добрий день"},
      {"meta in Cyrillic after \\w", "ок", StandIn::step("Надішліть, будь ласка, вхідний текст"), "ок", "ок"},
      {"both talk about recognition", "розпізнаю мову погано", StandIn::step("Розпізнаю мову погано."),
       "Розпізнаю мову погано.", "Розпізнаю мову погано."},
      {"exit status 1", "добрий день", StandIn::step("Добрий день!", 1), "добрий день", "добрий день"},
      {"prints nothing", "добрий день", StandIn::step(" \n"), "добрий день", "добрий день"},
      {"56 characters pass", ten, StandIn::step(QString(56, QChar(u'я'))), QString(56, QChar(u'я')),
       QString(56, QChar(u'я'))},
      {"57 characters are too long for a polish", ten, StandIn::step(QString(57, QChar(u'я'))), ten,
       QString(57, QChar(u'я'))},
      // Combined letters count once each: 56 user-perceived characters.
      {"graphemes, not code units", ten, StandIn::step(QString("е\u0301").repeated(56)),
       QString("е\u0301").repeated(56), QString("е\u0301").repeated(56)},
  };
  const FlowStyle style("s", "Стиль", "Як є.");
  for (const Case& c : cases) {
    StandIn claude = tool({c.step});
    EXPECT_EQ(flowPolishText(c.text), c.polished) << c.name;
    EXPECT_EQ(flowStyleText(style, c.text), c.styled) << c.name;
  }
}

TEST_F(EditStyles, CommandAndReviseInputs) {
  EXPECT_EQ(flowCommandInput("переклади англійською", ""), "Команда: переклади англійською");
  EXPECT_EQ(flowCommandInput("скороти", "Довгий\nтекст"),
            "Команда: скороти\n\nВиділений текст:\nДовгий\nтекст");
  EXPECT_EQ(flowReviseInput("коротше", "Текст картки"), "Вказівка: коротше\n\nТекст:\nТекст картки");

  StandIn claude = tool({StandIn::step("<текст>як є</текст>\n")});
  // The command's answer is used as it comes, tags and all.
  EXPECT_EQ(flowAI(flowCommand, flowCommandInput("x", "")), "<текст>як є</текст>");
  ASSERT_EQ(claude.calls().size(), 1);
  EXPECT_EQ(claude.calls()[0].argv.value(1), flowCommand);
  EXPECT_EQ(claude.calls()[0].argv.last(), "haiku");
}

TEST_F(EditStyles, LargeInputAndOutputGoThrough) {
  const QString big = QString("рядок виділеного тексту\n").repeated(40000);  // about 1.7 MB
  StandIn claude = tool({StandIn::step(big)});
  EXPECT_EQ(flowAI(flowCommand, flowCommandInput("повтори", big)), big.trimmed());
  ASSERT_EQ(claude.calls().size(), 1);
  EXPECT_EQ(QString::fromUtf8(claude.calls()[0].stdinData), flowCommandInput("повтори", big));
}

TEST_F(EditStyles, MissingOrPlainFileToolStartsNothing) {
  EXPECT_FALSE(flowAI(flowPolish, "текст").has_value());
  EXPECT_EQ(flowPolishText("мій текст"), "мій текст");

  // There but not executable.
  home_.write(".local/bin/claude", "#!/bin/sh\necho відповідь\n");
  EXPECT_FALSE(flowAI(flowPolish, "текст").has_value());
}

TEST_F(EditStyles, HangingToolIsStoppedAtTheTimeOut) {
  QJsonObject hang = StandIn::step("пізно");
  hang["sleepMs"] = 600000;
  hang["ignoreTerm"] = true;
  StandIn claude = tool({hang});
  QElapsedTimer clock;
  clock.start();
  // Long enough for the stand-in to start and note its call on a busy machine.
  EXPECT_FALSE(flowAI(flowRevise, flowReviseInput("ще", "текст"), "haiku", 3000).has_value());
  EXPECT_LT(clock.elapsed(), 60000);
  ASSERT_EQ(claude.calls().size(), 1);
  // Ended, even though it ignored the polite request.
  const qint64 pid = claude.calls()[0].pid;
  EXPECT_FALSE(QFile::exists(QString("/proc/%1").arg(pid)));
}

// A tool that never stops answering is stopped at the cap instead of filling
// memory until the time limit: the dictation keeps its own text.
TEST_F(EditStyles, EndlessAnswerIsStoppedAtTheCap) {
  home_.write(".local/bin/claude", "#!/bin/sh\nexec yes 'Відповідь — без кінця'\n");
  ASSERT_TRUE(
      QFile::setPermissions(globals().claude, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  EXPECT_FALSE(flowAI(flowRevise, flowReviseInput("ще", "текст"), "haiku").has_value());
  EXPECT_EQ(flowPolishText("мій текст — як є"), "мій текст — як є");
}

}  // namespace
}  // namespace nork
