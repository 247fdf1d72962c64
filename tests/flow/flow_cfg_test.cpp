// The bar's settings file: strict decoding, the defaults of a first start, the
// migrations that bring older files up to date, and what happens to a file
// that does not decode.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "flow/flow_cfg.h"
#include "flow/flow_paths.h"
#include "temp_home.h"

namespace nork {
namespace {

// Writes each binding as key=mode, with "+enter" when set, such as "ctrl_cmd=plain+enter". The how
// field is left out, so a test that depends on it has to check it separately.
QStringList keysOf(const QList<FlowBind>& binds) {
  QStringList out;
  for (const FlowBind& b : binds) out << b.key + "=" + b.dictMode + (b.enter ? "+enter" : "");
  return out;
}

// Keeps the list's order, so comparing ids also checks where each style stands.
QStringList idsOf(const QList<FlowStyle>& styles) {
  QStringList out;
  for (const FlowStyle& s : styles) out << s.id;
  return out;
}

// A complete file whose migrations have all run, with a user's own values.
QJsonObject userFile() {
  // The unknown key "extra" must be ignored, not refused. The second binding has no "how", and the
  // only style is the user's own, so a load has all four default styles to put back. The tests
  // that spoil this file rely on there being two bindings and one style.
  return QJsonDocument::fromJson(R"({
    "on": false, "lang": "en", "ai": false, "bv1": true, "qt1": true, "aiOn2": true,
    "sound": false, "calls": false, "widget": true, "edge": "top", "at": 0.8,
    "dictionary": ["Норк", "кубер → Kubernetes"], "camShape": "square", "camX": 0.2, "camY": 0.4,
    "help": false, "tour": true, "extra": {"ignored": 1},
    "binds": [{"key": "mouse5", "mode": "style:мій стиль", "enter": true, "how": "toggle"},
              {"key": "ctrl_opt", "mode": "plain", "enter": false}],
    "styles": [{"id": "мій стиль", "name": "Мій — стиль", "prompt": "Пиши «коротко»"}]
  })")
      .object();
}

class FlowCfgFile : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals(); }

  // Replaces whatever the file held and creates its folder first, as a new home may have none. The
  // file is closed on return, so a load right after sees all the bytes. A failed ASSERT here
  // leaves only this helper; the test itself goes on.
  void writeFile(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(flowCfgFile()).path());
    QFile f(flowCfgFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // A file that cannot be opened reads as empty, the same as a file with no bytes.
  QByteArray fileBytes() {
    QFile f(flowCfgFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Gives bare file names, so a caller must put the folder in front before opening or removing
  // one. Without the folder the list is empty.
  QStringList brokenCopies() {
    return QDir(QFileInfo(flowCfgFile()).path()).entryList({"flow.json.broken-*"}, QDir::Files);
  }

  // Each test gets its own fixture and so its own home; settings and broken copies never carry
  // over.
  test::TempHome home;
};

TEST_F(FlowCfgFile, FirstStartWritesTheDefaultsAtOnce) {
  const FlowCfg cfg = loadFlowCfg();
  // This is the list after the migrations: ctrl_cmd_opt has become a task, mouse4 was appended,
  // and no assistant binding came since its script is absent.
  EXPECT_EQ(keysOf(cfg.binds),
            QStringList({"ctrl_cmd=plain+enter", "ctrl_opt=plain", "ropt=plain", "ctrl_cmd_opt=task",
                         "ctrl_opt_shift=style:friendly", "ctrl_cmd_shift=cmd", "mouse4=plain+enter"}));
  EXPECT_EQ(cfg.binds.last().how, QString("auto"));
  EXPECT_EQ(cfg.binds.first().how, std::nullopt);
  EXPECT_EQ(idsOf(cfg.styles), QStringList({"pro", "friendly", "short", "task"}));
  // The length and the line breaks pin the prompt's text, so any edit that changes them must
  // update these numbers. Six breaks make seven lines.
  EXPECT_EQ(PRO_PROMPT.size(), 474);
  EXPECT_EQ(PRO_PROMPT.count('\n'), 6);
  // The word must hold the letter apostrophe U+02BC; an ordinary typed apostrophe would not match.
  EXPECT_TRUE(PRO_PROMPT.contains(QString::fromUtf8("ОБОВ\u02BCЯЗКОВИЙ")));
  EXPECT_TRUE(cfg.on && cfg.ai && cfg.sound && cfg.calls && cfg.widget);
  // The markers are optionals, so this demands one that is present and true. An absent marker
  // would make its migration run again at the next load.
  EXPECT_EQ(cfg.bv1, true);
  EXPECT_EQ(cfg.qt1, true);
  EXPECT_EQ(cfg.aiOn2, true);
  EXPECT_EQ(cfg.lang, "uk");
  EXPECT_EQ(cfg.edge, "left");
  EXPECT_EQ(cfg.at, 0.35);
  EXPECT_EQ(cfg.camShape, "circle");
  EXPECT_EQ(cfg.help, std::nullopt);
  EXPECT_EQ(cfg.tour, std::nullopt);

  // On disk: pretty, the same record, without the absent optionals.
  const QByteArray bytes = fileBytes();
  EXPECT_TRUE(bytes.contains("\n    \"on\": true")) << bytes.constData();
  // Decoding gives an optional, so this fails both when the file is refused and when a value is
  // lost in writing.
  EXPECT_EQ(decodeFlowCfg(bytes), cfg);
  const QJsonObject obj = QJsonDocument::fromJson(bytes).object();
  EXPECT_FALSE(obj.contains("help"));
  EXPECT_FALSE(obj.contains("tour"));
  EXPECT_FALSE(obj["binds"].toArray().first().toObject().contains("how"));
  // A second load finds the markers set and must not append the bindings again.
  EXPECT_EQ(loadFlowCfg(), cfg);
}

TEST_F(FlowCfgFile, AssistantBindingOnlyWhenItsScriptIsThereAtTheFirstLoad) {
  home.write("zur-hub/nork-win/norkv/brevus_cli.py", "print('так')\n");
  // The assistant comes last because its migration runs after the one that appends mouse4.
  EXPECT_EQ(loadFlowCfg().binds.last(), FlowBind("rcmd", "brevus", false));

  // Once the marker is set, a script that appears later adds nothing.
  QFile::remove(flowCfgFile());
  // With the script gone too, the next load is a first start that sets the marker without adding a
  // binding.
  QFile::remove(brevusCLI());
  loadFlowCfg();
  home.write("zur-hub/nork-win/norkv/brevus_cli.py", "print('так')\n");
  EXPECT_EQ(keysOf(loadFlowCfg().binds).filter("brevus"), QStringList());
}

TEST_F(FlowCfgFile, UserFileDecodesWithItsOwnValues) {
  writeFile(QJsonDocument(userFile()).toJson());
  const FlowCfg cfg = loadFlowCfg();
  EXPECT_FALSE(cfg.on);
  // It stays off because aiOn2 is already set; the migration that turns ai on runs only when that
  // marker is absent.
  EXPECT_FALSE(cfg.ai);
  EXPECT_EQ(cfg.lang, "en");
  EXPECT_EQ(cfg.edge, "top");
  EXPECT_EQ(cfg.at, 0.8);
  EXPECT_EQ(cfg.dictionary, QStringList({"Норк", "кубер → Kubernetes"}));
  EXPECT_EQ(cfg.camShape, "square");
  EXPECT_EQ(cfg.camX, 0.2);
  EXPECT_EQ(cfg.camY, 0.4);
  // A stored false must stay apart from an absent value, which would be nullopt.
  EXPECT_EQ(cfg.help, false);
  EXPECT_EQ(cfg.tour, true);
  // Neither mouse4 nor a task binding is added, since the markers say those migrations have run.
  // The missing "how" of the second binding decodes as nullopt.
  EXPECT_EQ(cfg.binds, QList<FlowBind>({{"mouse5", "style:мій стиль", true, QString("toggle")},
                                        {"ctrl_opt", "plain", false}}));
  // The default styles come back in front of the user's own.
  EXPECT_EQ(idsOf(cfg.styles), QStringList({"pro", "friendly", "short", "task", "мій стиль"}));
  EXPECT_EQ(cfg.styles.last().name, "Мій — стиль");
  EXPECT_TRUE(brokenCopies().isEmpty());
}

// One wrong or missing key anywhere, also inside one binding or style, and
// nothing of the file is used.
TEST_F(FlowCfgFile, OneBadKeyMakesTheWholeFileTheDefaults) {
  // Built by hand as a plain FlowCfg plus what the migrations do to it: three markers, mouse4 at
  // the end, and the fourth binding, index 3, turned from style:pro into a task.
  const FlowCfg defaults = [] {
    FlowCfg c;
    c.bv1 = c.qt1 = c.aiOn2 = true;
    c.binds.append(defaultMouseBind());
    c.binds[3] = {"ctrl_cmd_opt", "task", false};
    return c;
  }();
  const struct {
    const char* what;
    // Damages one thing in an otherwise good file, so a refusal can only come from that change.
    std::function<void(QJsonObject&)> spoil;
  } cases[] = {
      {"camShape missing", [](QJsonObject& o) { o.remove("camShape"); }},
      {"dictionary missing", [](QJsonObject& o) { o.remove("dictionary"); }},
      {"on as a number", [](QJsonObject& o) { o["on"] = 1; }},
      {"at as a text", [](QJsonObject& o) { o["at"] = "0.5"; }},
      {"at null", [](QJsonObject& o) { o["at"] = QJsonValue::Null; }},
      {"edge as a number", [](QJsonObject& o) { o["edge"] = 2; }},
      {"a number in the dictionary",
       [](QJsonObject& o) {
         o["dictionary"] = QJsonArray{"слово", 3};
       }},
      {"binds as an object", [](QJsonObject& o) { o["binds"] = QJsonObject{}; }},
      {"a binding without enter",
       [](QJsonObject& o) {
         // Qt's JSON arrays and objects are values, so this is a copy. The edit has to be put back
         // level by level, binding into array and array into object, or the file would stay
         // intact.
         QJsonArray binds = o["binds"].toArray();
         QJsonObject b = binds[1].toObject();
         b.remove("enter");
         binds[1] = b;
         o["binds"] = binds;
       }},
      {"a binding's how as a flag",
       [](QJsonObject& o) {
         QJsonArray binds = o["binds"].toArray();
         QJsonObject b = binds[0].toObject();
         b["how"] = true;
         binds[0] = b;
         o["binds"] = binds;
       }},
      {"a style without prompt",
       [](QJsonObject& o) {
         QJsonArray styles = o["styles"].toArray();
         QJsonObject s = styles[0].toObject();
         s.remove("prompt");
         styles[0] = s;
         o["styles"] = styles;
       }},
      {"a marker as a text", [](QJsonObject& o) { o["qt1"] = "так"; }},
      {"tour as a number", [](QJsonObject& o) { o["tour"] = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(flowCfgFile());
    // Copies left by the case before would break the count of exactly one below.
    for (const QString& copy : brokenCopies()) QFile::remove(QFileInfo(flowCfgFile()).path() + "/" + copy);
    QJsonObject obj = userFile();
    c.spoil(obj);
    const QByteArray spoiled = QJsonDocument(obj).toJson();
    writeFile(spoiled);

    EXPECT_EQ(loadFlowCfg(), defaults);
    // The user's file is kept aside before the defaults replace it.
    const QStringList copies = brokenCopies();
    // Must be an ASSERT: first() on an empty list is not allowed.
    ASSERT_EQ(copies.size(), 1);
    QFile kept(QFileInfo(flowCfgFile()).path() + "/" + copies.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte, so nothing the user wrote is lost or reformatted.
    EXPECT_EQ(kept.readAll(), spoiled);
    // The defaults must also be on disk, not just returned, so the next load finds a file that
    // decodes.
    EXPECT_EQ(decodeFlowCfg(fileBytes()), defaults);
  }
}

// Covers both ways to leave out an optional key: help and how are removed, tour is null. All three
// must read as nullopt without the file being refused.
TEST_F(FlowCfgFile, OptionalKeysMayBeAbsentOrNull) {
  QJsonObject obj = userFile();
  obj.remove("help");
  obj["tour"] = QJsonValue::Null;
  QJsonArray binds = obj["binds"].toArray();
  QJsonObject b = binds[0].toObject();
  b.remove("how");
  binds[0] = b;
  obj["binds"] = binds;
  const auto cfg = decodeFlowCfg(QJsonDocument(obj).toJson());
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->help, std::nullopt);
  EXPECT_EQ(cfg->tour, std::nullopt);
  EXPECT_EQ(cfg->binds[0].how, std::nullopt);
  // Valid JSON whose top level is not an object is refused, and so is text that breaks off early.
  EXPECT_FALSE(decodeFlowCfg("[]"));
  EXPECT_FALSE(decodeFlowCfg("{\"on\": true"));
}

// Migrations on the record itself: what each one changes and that each saves.
TEST(FlowCfgUpgrade, StylesAndMigrations) {
  const auto prompt = [](const QString& text) { return text; };
  // Shares its id with a default but has its own name and prompt, so a check can tell the kept
  // style from a restored one.
  const FlowStyle myTask("task", "Моя задача", prompt("Коротко — і все"));
  struct Case {
    const char* what;
    std::function<void(FlowCfg&)> before;
    // Whether the script exists is passed in, so these cases need no files.
    bool brevusHere;
    std::function<void(const FlowCfg&)> check;
    // How often the save callback must run: once for each migration whose marker was absent.
    // Repairs to the styles alone do not save.
    int saves;
  };
  // Marks every migration as done; a case then resets just the marker it is about, which keeps the
  // others from adding bindings or saves.
  const auto allRun = [](FlowCfg& c) { c.bv1 = c.qt1 = c.aiOn2 = true; };
  const Case cases[] = {
      {"an empty style list gets the four defaults",
       [&](FlowCfg& c) {
         allRun(c);
         c.styles.clear();
       },
       false, [](const FlowCfg& c) { EXPECT_EQ(c.styles, defaultFlowStyles()); }, 0},
      {"missing defaults come back in front of a kept default",
       [&](FlowCfg& c) {
         allRun(c);
         c.styles = {myTask};
       },
       false,
       [&](const FlowCfg& c) {
         EXPECT_EQ(idsOf(c.styles), QStringList({"pro", "friendly", "short", "task"}));
         EXPECT_EQ(c.styles.last(), myTask);
       },
       0},
      {"the first pro prompt is forced back, a second pro keeps its own",
       [&](FlowCfg& c) {
         allRun(c);
         // Friendly, short and task are missing and go in front, which moves these two from
         // positions 0 and 1 to 3 and 4, where the check looks for them.
         c.styles = {{"pro", "Мій про", "мій"}, {"pro", "Другий", "свій"}};
       },
       false,
       [](const FlowCfg& c) {
         EXPECT_EQ(c.styles[3].prompt, PRO_PROMPT);
         EXPECT_EQ(c.styles[3].name, "Мій про");
         EXPECT_EQ(c.styles[4].prompt, "свій");
       },
       0},
      {"aiOn2 false: ai as stored, no mouse binding",
       [&](FlowCfg& c) {
         allRun(c);
         // A stored false counts as present, so the migration does not run. Only an absent marker
         // starts it.
         c.aiOn2 = false;
         c.ai = false;
       },
       false,
       [](const FlowCfg& c) {
         EXPECT_FALSE(c.ai);
         EXPECT_FALSE(keysOf(c.binds).join(' ').contains("mouse"));
       },
       0},
      {"aiOn2 absent with a mouse5 binding: ai on, no mouse4",
       [&](FlowCfg& c) {
         allRun(c);
         c.aiOn2.reset();
         c.ai = false;
         // A binding on another mouse button is enough to keep mouse4 from being added.
         c.binds = {{"mouse5", "plain", false}};
       },
       false,
       [](const FlowCfg& c) {
         EXPECT_TRUE(c.ai);
         EXPECT_EQ(c.aiOn2, true);
         EXPECT_EQ(keysOf(c.binds), QStringList({"mouse5=plain"}));
       },
       1},
      {"aiOn2 absent without a mouse binding: mouse4 appended",
       [&](FlowCfg& c) {
         allRun(c);
         c.aiOn2.reset();
         c.binds = {{"ctrl_opt", "plain", false}};
       },
       false, [](const FlowCfg& c) { EXPECT_EQ(c.binds.last(), defaultMouseBind()); }, 1},
      {"qt1 absent: only the first ctrl_cmd_opt becomes a task",
       [&](FlowCfg& c) {
         allRun(c);
         c.qt1.reset();
         c.binds = {{"ctrl_cmd_opt", "style:pro", true}, {"ctrl_cmd_opt", "cmd", true}};
       },
       false,
       [](const FlowCfg& c) {
         // The first match loses both its mode and its enter, while the second with the same key
         // stays as it was.
         EXPECT_EQ(c.binds,
                   QList<FlowBind>({{"ctrl_cmd_opt", "task", false}, {"ctrl_cmd_opt", "cmd", true}}));
       },
       1},
      {"qt1 absent without ctrl_cmd_opt: one is appended",
       [&](FlowCfg& c) {
         allRun(c);
         c.qt1.reset();
         c.binds = {{"ctrl_opt", "plain", false, QString("toggle")}};
       },
       false, [](const FlowCfg& c) { EXPECT_EQ(c.binds.last(), FlowBind("ctrl_cmd_opt", "task", false)); },
       1},
      {"bv1 absent without the script: marker only",
       [&](FlowCfg& c) {
         allRun(c);
         c.bv1.reset();
       },
       false,
       [](const FlowCfg& c) {
         EXPECT_EQ(c.bv1, true);
         // The bindings equal those of a new record, so ctrl_cmd_opt is still style:pro here: qt1
         // was already set.
         EXPECT_EQ(c.binds, FlowCfg().binds);
       },
       1},
      {"bv1 absent with the script but a brevus binding already",
       [&](FlowCfg& c) {
         allRun(c);
         c.bv1.reset();
         // The assistant is already bound to another key, so rcmd must not be added and the list
         // stays at one.
         c.binds = {{"mouse5", "brevus", false}};
       },
       true, [](const FlowCfg& c) { EXPECT_EQ(c.binds.size(), 1); }, 1},
      {"all three absent: each saves in turn", [](FlowCfg&) {}, true,
       [](const FlowCfg& c) {
         // A new record has six bindings at positions 0 to 5, so position 6 onwards holds what the
         // migrations appended, in the order they ran.
         EXPECT_EQ(keysOf(c.binds).mid(6), QStringList({"mouse4=plain+enter", "rcmd=brevus"}));
         EXPECT_EQ(c.binds[3], FlowBind("ctrl_cmd_opt", "task", false));
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlowCfg cfg;
    c.before(cfg);
    // Holds copies of the record, so each entry keeps the state at its own save even as later
    // migrations change it.
    QList<FlowCfg> saved;
    upgradeFlowCfg(cfg, c.brevusHere, [&](const FlowCfg& s) { saved << s; });
    c.check(cfg);
    EXPECT_EQ(saved.size(), c.saves);
    // Cases with no save have no last entry to read. In the others the last save must equal the
    // final record, or a change would be missing from disk.
    if (!saved.isEmpty()) {
      EXPECT_EQ(saved.last(), cfg);
    }
  }
}

// The order is aiOn2, bv1, qt1. Each save carries only the markers set so far, so a run that stops
// between two saves leaves the rest to be done at the next load.
TEST(FlowCfgUpgrade, MigrationsSaveInOrderEachWithItsOwnState) {
  FlowCfg cfg;
  QList<FlowCfg> saved;
  upgradeFlowCfg(cfg, true, [&](const FlowCfg& s) { saved << s; });
  ASSERT_EQ(saved.size(), 3);
  EXPECT_TRUE(saved[0].aiOn2 && !saved[0].bv1 && !saved[0].qt1);
  EXPECT_TRUE(saved[1].bv1 && !saved[1].qt1);
  EXPECT_EQ(saved[1].binds.last(), FlowBind("rcmd", "brevus", false));
  // The second save still has the old mode at index 3; it becomes a task only with the third.
  EXPECT_EQ(saved[1].binds[3].dictMode, "style:pro");
  EXPECT_EQ(saved[2].binds[3].dictMode, "task");
}

}  // namespace
}  // namespace nork
