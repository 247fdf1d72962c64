/*
 * Pins the texts, tables and colours that other code builds on to their literal values, so a
 * change to one of the values checked here has to be made twice. The rule texts are results rather
 * than constants: a small environment goes through computeGlobals, and what comes out is compared
 * with the pieces spelled out here. Tables are checked by position as well as content. Colours are
 * plain 0xRRGGBB numbers until colorHex makes a QColor of them.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/globals.h"
#include "library/library_records.h"
#include "ui/kit/colors.h"

namespace {

// The workspace comes from NORK_WORKSPACE alone: no saved one is given that could compete with it.
nork::Globals forWorkspace(const QString& ws) {
  nork::StartInput in;
  in.env = {{"NORK_HOME", "/h"}, {"NORK_WORKSPACE", ws}};
  return nork::computeGlobals(in);
}

const QString kRulesStart = QStringLiteral(
    "Нижче стенограма наради, зроблена автоматичним розпізнаванням мовлення, тому в ній є помилки й "
    "повтори. Пиши українською і лише те, що є в тексті, нічого не вигадуй. Сумнівні імена й цифри "
    "позначай (?). Цифри подавай як сказані на нараді, без документа.");
// Begins with its own blank because it is appended straight after a full stop, as the firm rule is
// too.
const QString kTaskTail = QStringLiteral(
    " Кожна задача: коротка назва з дієслова, що саме зробити, хто (якщо прозвучало), термін (якщо "
    "прозвучав, датою дд.мм.рррр). Нічого не вигадуй.");

TEST(RuleTexts, KalynHasNoFirmRule) {
  const auto g = forWorkspace("kalyn");
  EXPECT_EQ(g.firmRule, "");
  EXPECT_EQ(g.rules, kRulesStart);
  EXPECT_TRUE(g.rules.endsWith("без документа."));
  EXPECT_EQ(g.taskRules, kRulesStart + kTaskTail);
}

TEST(RuleTexts, StevAndOtherWorkspacesCarryTheFirmRule) {
  // The firm rule stands between the common start and the task tail, so rules ends with it while
  // taskRules goes on. The second id shows that the rule is not tied to stev.
  for (const char* ws : {"stev", "інша"}) {
    const auto g = forWorkspace(ws);
    EXPECT_EQ(g.firmRule, " Назву фірми пиши лише СТЕПОВИР, облікову систему лише ERP.");
    EXPECT_EQ(g.rules, kRulesStart + g.firmRule);
    EXPECT_TRUE(g.rules.endsWith("облікову систему лише ERP."));
    EXPECT_TRUE(g.taskRules.endsWith("Нічого не вигадуй."));
    // Exactly one blank where the two rule texts meet.
    EXPECT_TRUE(g.taskRules.contains("лише ERP. Кожна задача:"));
  }
  EXPECT_TRUE(forWorkspace("kalyn").taskRules.contains("без документа. Кожна задача:"));
}

TEST(Tables, VocabularyInDisplayOrder) {
  // Sizes are asserted before indexing: a shorter table ends the test here instead of being read
  // past its end.
  ASSERT_EQ(nork::taskStates.size(), 4);
  const QList<std::tuple<QString, QString, quint32>> states{{"new", "Не почато", 0x64748B},
                                                            {"progress", "В роботі", 0x17456A},
                                                            {"blocked", "Заблоковано", 0xDC2626},
                                                            {"done", "Виконано", 0x15803D}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(nork::taskStates[i].id, std::get<0>(states[i]));
    EXPECT_EQ(nork::taskStates[i].title, std::get<1>(states[i]));
    EXPECT_EQ(nork::taskStates[i].color, std::get<2>(states[i]));
  }
  ASSERT_EQ(nork::markKinds.size(), 3);
  EXPECT_EQ(nork::markKinds[0].kind, "task");
  EXPECT_EQ(nork::markKinds[0].title, "Задача");
  EXPECT_EQ(nork::markKinds[0].keyLabel, "Alt+Super+1");
  EXPECT_EQ(nork::markKinds[1].title, "Важливо");
  EXPECT_EQ(nork::markKinds[2].kind, "question");
  EXPECT_EQ(nork::markKinds[2].keyLabel, "Alt+Super+3");
  EXPECT_EQ(nork::MEET_KINDS, QStringList({"Нарада", "Синхрон", "Виїзд"}));
  ASSERT_EQ(nork::workspaces.size(), 2);
  EXPECT_EQ(nork::workspaces[0].name, "СТЕПОВИР");
  EXPECT_EQ(nork::workspaces[1].id, "kalyn");
  EXPECT_EQ(nork::workspaces[1].name, "Калинник (kalyn)");
  EXPECT_EQ(nork::tagColors,
            QList<quint32>({0x17456A, 0x15803D, 0xD9822B, 0xDC2626, 0x7C4DBD, 0x16917C, 0xC2416B, 0x64748B}));
  EXPECT_EQ(nork::unsplitTag, (nork::Tag{"unsplit", "Нерозділена", 0xDC2626}));
  EXPECT_EQ(nork::audioExts, QStringList({"m4a", "aac", "mp3", "wav", "aif", "aiff", "caf", "flac"}));
  EXPECT_EQ(nork::textExts, QStringList({"txt", "md", "srt", "vtt"}));
  EXPECT_EQ(nork::wordExts, QStringList({"doc", "docx", "rtf", "odt"}));
  EXPECT_EQ(nork::audioPrefix, "Аудіо · ");
  EXPECT_EQ(nork::generalTalk, "Загальне обговорення");
  EXPECT_EQ(nork::meetingSub, "Задачі з нарад");
  EXPECT_EQ(nork::ownerName, "Мирдан");
}

TEST(Colors, FromHex) {
  EXPECT_EQ(nork::colorHex(0xDC2626), nork::alarm);
  const QColor black = nork::colorHex(0);
  EXPECT_EQ(black.rgba(), qRgba(0, 0, 0, 255));
  // An invalid QColor also reads as opaque black, so the rgba check alone would not tell it from a
  // real colour; the spec does.
  EXPECT_EQ(black.spec(), QColor::Rgb);
  // Three different bytes, so that swapped channels would show.
  const QColor c = nork::colorHex(0x123456);
  EXPECT_EQ(c.red(), 0x12);
  EXPECT_EQ(c.green(), 0x34);
  EXPECT_EQ(c.blue(), 0x56);
  EXPECT_EQ(nork::page.name(), "#eef3f8");
  EXPECT_EQ(nork::navy2.name(), "#1f5a88");
  EXPECT_EQ(nork::amber.name(), "#d97706");
}

}  // namespace
