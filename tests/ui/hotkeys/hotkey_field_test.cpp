// The recorder of a hot-key slot as the user meets it: click the key cap,
// press a combination; what is stored and grabbed, the warning for a key that
// would stop typing, Escape, leaving the settings, "Як було", and the settings
// sheet that shows the three recorders.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include "core/defaults.h"
#include "core/dialogs.h"
#include "fake_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "model/model.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/hotkeys/hotkey_field.h"
#include "ui/kit/look.h"
#include "ui/window/settings_sheet.h"

namespace nork {
namespace {

// X keycodes of a PC keyboard.
constexpr quint32 keyA = 38, keyB = 56, keyV = 55, keyBackslash = 51, keyEscape = 9, key2 = 11;

// Finds the descendants of w by their C++ type. dynamic_cast needs no Q_OBJECT macro in T, whereas
// findChildren<T*>() goes by the meta-object and, for a class without the macro, would match its
// nearest base that has one. The result keeps the order of findChildren, which the tests rely on
// when they take the first field or compare the caps as a list.
template <typename T>
QList<T*> allOf(const QWidget& w) {
  QList<T*> found;
  for (QObject* o : w.findChildren<QObject*>())
    if (auto* t = dynamic_cast<T*>(o)) found << t;
  return found;
}

// The service behind the hot keys and the toast handler are shared by the whole process, so each
// test swaps in its own and puts things back afterwards. What the program would grab shows up in
// `service`, what it would tell the user in `toasts`.
class HotKeyFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake has to be in place before a slot is registered, or the grab would go to another
    // service.
    HotKeys::useService(&service);
    previousToast = installToast([this](const QString& text, double) { toasts << text; });
  }
  void TearDown() override {
    // The slots are let go while the fake is still installed. It is a member of the fixture and
    // dies with it, so neither a slot nor the registry may go on using it after this.
    for (const QString& name : HotKeys::slotNames()) HotKeys::unregister(name);
    HotKeys::useService(nullptr);
    // The handler installed in SetUp captures this, so it must not outlive the fixture.
    installToast(previousToast);
  }

  // A field in a window of its own, on screen, with the slot grabbed as at launch.
  std::unique_ptr<QWidget> shown(const QString& name, HotKeyField*& field) {
    // Registering comes before the field is built, so a test starts with the slot's key already
    // held, and a key set beforehand is the one that gets grabbed.
    HotKeys::registerSlot(name);
    auto window = std::make_unique<QWidget>();
    // The window owns the field through the parent link. The pointer handed back is good only
    // while the caller keeps the returned window.
    field = new HotKeyField(name, window.get());
    // In a layout, as in the settings sheet, so a warning gets its room.
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(field);
    // The stretch takes the spare height, so the field sits at the top and has room below it to
    // grow into.
    column->addStretch(1);
    window->resize(440, 120);
    window->show();
    window->activateWindow();
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return the window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  // A key press as the X platform delivers it: to the focused window, with the
  // key's position as its scan code.
  static void press(QWidget* window, int key, Qt::KeyboardModifiers mods, quint32 scanCode,
                    const QString& text) {
    // The scan code is the point of building the event by hand: the recorder stores a key by its
    // position, and the events QTest makes carry none. The zeros after it are the native virtual
    // key and native modifiers.
    QKeyEvent event(QEvent::KeyPress, key, mods, scanCode, 0, 0, text);
    // The event goes to the native window, which passes it to the widget in focus. windowHandle()
    // is null for a child widget or a window not yet created, so pass a top-level window that has
    // been shown. Delivery is synchronous, which is why the event may live on the stack and
    // results can be checked right after the call.
    QApplication::sendEvent(window->windowHandle(), &event);
  }

  // Opens the settings anew on each call, so it reads what was written and not what the field
  // remembers. A slot without an entry gives an empty string.
  static QString stored(const QString& name) { return openDefaults()->value("hk." + name).toString(); }

  // Declared first, so it is built before the other members and before SetUp, and destroyed after
  // them.
  test::TempHome home;
  test::FakeHotKeys service;
  Toast previousToast;
  QStringList toasts;
};

TEST_F(HotKeyFieldTest, ANewCombinationIsStoredGrabbedAndShown) {
  HotKeyField* field = nullptr;
  auto window = shown("clip", field);
  EXPECT_EQ(field->capText(), "Shift+Super+V");
  EXPECT_EQ(field->cap()->toolTip(), "Клікніть і натисніть потрібне поєднання або одну клавішу");
  EXPECT_FALSE(field->resetButton()->isVisible());
  // The service knows the clip slot by the id 100 and the shot slot by 200.
  ASSERT_TRUE(service.holds(100));

  QTest::mouseClick(field->cap(), Qt::LeftButton);
  EXPECT_TRUE(field->recording());
  EXPECT_EQ(field->capText(), "Натисніть клавішу…");
  EXPECT_FALSE(service.holds(100)) << "the slot's own key must reach the field";

  // Shift alone starts a combination and records nothing.
  press(window.get(), Qt::Key_Shift, Qt::ShiftModifier, 50, "");
  EXPECT_TRUE(field->recording());
  press(window.get(), Qt::Key_B, Qt::ShiftModifier | Qt::MetaModifier, keyB, "B");

  EXPECT_FALSE(field->recording());
  // The stored code is not the X keycode: position 56 goes in and 11 comes out. The mask 768
  // stands for Shift and Super together, the modifiers pressed above.
  EXPECT_EQ(stored("clip"), R"({"code":11,"label":"Shift+Super+B","mods":768})");
  EXPECT_EQ(field->capText(), "Shift+Super+B");
  EXPECT_TRUE(field->warning().isEmpty());
  // Exactly one grab, with the slot's own id: the new key replaced the old one and was not added
  // beside it.
  ASSERT_EQ(service.held.size(), 1);
  EXPECT_EQ(service.held[0].id, 100u);
  EXPECT_EQ(service.held[0].code, 11u);
  EXPECT_TRUE(field->resetButton()->isVisible());
  EXPECT_TRUE(toasts.isEmpty());
}

// The cases run in turn on one field, so each starts from the key and the warning the previous one
// left. For example "ф alone" sets the warning and "ґ alone" right after it must clear it.
TEST_F(HotKeyFieldTest, AKeyThatWouldStopTypingIsTakenWithAWarning) {
  const QString warning =
      "Одна звичайна літера/цифра більше не друкуватиметься — її забере Nork. Краще ґ, §, F-клавіша або з "
      "Ctrl/Alt/Super.";
  // Shift does not spare a letter from the warning, while Ctrl, Alt or Super does. With Ctrl held
  // the text is a control character, "\x02" for B, so the label has to come from the key. Escape
  // cancels only when pressed alone: with Super it is recorded, and its label shows "?" for the
  // key.
  const struct {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 scanCode;
    QString text;
    QString label;
    bool warned;
  } cases[] = {
      {"ф alone", 0x424, Qt::NoModifier, keyA, "ф", "Ф", true},
      {"ґ alone", 0x490, Qt::NoModifier, keyBackslash, "ґ", "Ґ", false},
      {"shift + ф", 0x424, Qt::ShiftModifier, keyA, "Ф", "Shift+Ф", true},
      {"a digit", Qt::Key_2, Qt::NoModifier, key2, "2", "2", true},
      {"alt + ф", 0x424, Qt::AltModifier, keyA, "ф", "Alt+Ф", false},
      {"ctrl + B", Qt::Key_B, Qt::ControlModifier, keyB, "\x02", "Ctrl+B", false},
      {"super + escape", Qt::Key_Escape, Qt::MetaModifier, keyEscape, "\x1b", "Super+?", false},
  };
  HotKeyField* field = nullptr;
  auto window = shown("shot", field);
  for (const auto& c : cases) {
    QTest::mouseClick(field->cap(), Qt::LeftButton);
    // ASSERT, because without a recording in progress the key press would say nothing about the
    // case.
    ASSERT_TRUE(field->recording()) << c.what;
    press(window.get(), c.key, c.mods, c.scanCode, c.text);
    EXPECT_FALSE(field->recording()) << c.what;
    EXPECT_EQ(HotKeys::label("shot"), c.label) << c.what;
    EXPECT_EQ(field->capText(), c.label) << c.what;
    EXPECT_EQ(field->warning(), c.warned ? warning : QString()) << c.what;
    bool visible = false;
    // Looks for the warning among the labels on screen, since warning() alone could agree while
    // the user sees nothing, or still sees the last case's text.
    for (QLabel* l : allOf<QLabel>(*field)) visible = visible || (l->text() == warning && l->isVisible());
    EXPECT_EQ(visible, c.warned) << c.what;
  }
}

// Recording lets go of the slot's key, so each way out without a new key has to grab the old one
// again. Otherwise the hot key would stay dead after a recording the user gave up.
TEST_F(HotKeyFieldTest, EscapeHidingAndASecondClickKeepTheOldKeyGrabbed) {
  // Set before shown() registers the slot, and different from the default, so a return to the
  // default by mistake would be noticed.
  HotKeys::set("clip", HotKey{11, hotKeyControl, "Ctrl+B"});
  const QString before = stored("clip");
  HotKeyField* field = nullptr;
  auto window = shown("clip", field);
  EXPECT_EQ(field->capText(), "Ctrl+B");

  QTest::mouseClick(field->cap(), Qt::LeftButton);
  press(window.get(), Qt::Key_Escape, Qt::NoModifier, keyEscape, "\x1b");
  EXPECT_FALSE(field->recording());
  EXPECT_EQ(stored("clip"), before);
  EXPECT_EQ(field->capText(), "Ctrl+B");
  EXPECT_TRUE(service.holds(100));

  // The first click starts the recording and the second one gives it up.
  QTest::mouseClick(field->cap(), Qt::LeftButton);
  QTest::mouseClick(field->cap(), Qt::LeftButton);
  EXPECT_FALSE(field->recording());
  EXPECT_TRUE(service.holds(100));

  QTest::mouseClick(field->cap(), Qt::LeftButton);
  EXPECT_FALSE(service.holds(100));
  // Hiding the window hides the field with it, and no key or click reaches the field to end the
  // recording.
  window->hide();  // the settings close while recording
  EXPECT_FALSE(field->recording());
  EXPECT_TRUE(service.holds(100));
  EXPECT_EQ(stored("clip"), before);
}

TEST_F(HotKeyFieldTest, NoShortcutOfTheProgramFiresWhileAKeyIsRecorded) {
  HotKeyField* field = nullptr;
  auto window = shown("clip", field);
  int fired = 0;
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), window.get());
  QObject::connect(shortcut, &QShortcut::activated, [&] { ++fired; });
  QTest::mouseClick(field->cap(), Qt::LeftButton);
  // keyClick offers the key to the shortcuts before the widget, which an event sent straight to
  // the window handle skips, so press() would prove nothing here. It carries no scan code, so the
  // test asks only that the recording ended and not what was stored.
  QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(field->recording());
  // Once recorded, the program's keys work again.
  QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(fired, 1);
}

TEST_F(HotKeyFieldTest, ATakenKeyIsStoredShownAndToldAbout) {
  // The fake turns down code 9 with the answer that another program has it.
  service.refuse = {{9, hotKeyTaken}};  // the position of V
  HotKeyField* field = nullptr;
  auto window = shown("shot", field);
  // Drops whatever registering the slot may have said, so that the list below holds only what the
  // recording told.
  toasts.clear();
  QTest::mouseClick(field->cap(), Qt::LeftButton);
  press(window.get(), Qt::Key_V, Qt::ShiftModifier | Qt::MetaModifier, keyV, "V");
  EXPECT_EQ(field->capText(), "Shift+Super+V");
  EXPECT_EQ(HotKeys::label("shot"), "Shift+Super+V");
  // The choice is stored and shown although nothing is grabbed for it: the user is told to change
  // it, and the old key does not come back.
  EXPECT_FALSE(service.holds(200));
  EXPECT_EQ(toasts,
            QStringList{"Shift+Super+V зайнята іншою програмою — «Скрін» не запустити клавішею. Змініть у "
                        "Налаштуваннях"});
}

TEST_F(HotKeyFieldTest, AsItWasBringsTheDefaultBackAndGoes) {
  HotKeys::set("clip", HotKey{11, hotKeyControl, "Ctrl+B"});
  HotKeyField* field = nullptr;
  auto window = shown("clip", field);
  ASSERT_TRUE(field->resetButton()->isVisible());
  EXPECT_EQ(field->resetButton()->text(), "Як було");
  QTest::mouseClick(field->resetButton(), Qt::LeftButton);
  EXPECT_EQ(field->capText(), "Shift+Super+V");
  EXPECT_FALSE(field->resetButton()->isVisible());
  // Reset removes the entry instead of writing the default into it, so an untouched slot and a
  // reset one look the same in the settings.
  EXPECT_FALSE(openDefaults()->contains("hk.clip"));
  ASSERT_EQ(service.held.size(), 1);
  // Code 9 is the default's V. The single grab shows that the Ctrl+B one, code 11, was let go.
  EXPECT_EQ(service.held[0].code, 9u);
}

TEST_F(HotKeyFieldTest, TheSettingsSheetShowsTheThreeRecordersUnderKeys) {
  home.installGlobals("stev");
  test::ScriptedDialogs dialogs;
  Model m;
  // Only the middle slot gets a key of its own, so the caps below prove two things: the sheet
  // shows chosen keys as well as defaults, and the order is shot, shotclip, clip.
  HotKeys::set("shotclip", HotKey{96, hotKeyControl, "Ctrl+F5"});
  setLook(*qApp);
  SettingsSheet sheet(m);
  sheet.resize(900, 900);
  sheet.show();
  const QList<HotKeyField*> fields = allOf<HotKeyField>(sheet);
  ASSERT_EQ(fields.size(), 3);
  QStringList caps;
  for (HotKeyField* f : fields) caps << f->capText();
  EXPECT_EQ(caps, (QStringList{"Shift+Super+2", "Ctrl+F5", "Shift+Super+V"}));
  QStringList texts;
  for (QLabel* l : allOf<QLabel>(sheet)) texts << l->text();
  for (const char* t :
       {"Клавіші", "Скрін", "Скрін одразу в буфер", "Буфер Nork",
        "Клікніть на клавішу й натисніть свою: поєднання (Ctrl+ґ, Shift+Super+2) або одну клавішу "
        "(ґ, §, F5)."})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
  // A picture of the sheet is saved only when the variable names a directory; a plain run writes
  // nothing.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SHOTS"); !dir.isEmpty())
    sheet.grab().save(dir + "/settings-hot-keys.png");
}

// A key whose position has no place among the stored ones (a media key) is
// no hot key: the user is told so, not that another program holds it, and
// the slot keeps its key.
TEST_F(HotKeyFieldTest, AKeyThatCannotBeStoredKeepsTheOldKey) {
  HotKeyField* field = nullptr;
  auto window = shown("clip", field);
  // Taken as it is, even if empty: no entry may appear for a key that was turned down.
  const QString before = stored("clip");
  toasts.clear();
  QTest::mouseClick(field->cap(), Qt::LeftButton);
  press(window.get(), Qt::Key_LaunchMail, Qt::NoModifier, 163, "");
  EXPECT_FALSE(field->recording());
  EXPECT_EQ(field->warning(), "Ця клавіша не може бути гарячою — лишається Shift+Super+V");
  EXPECT_EQ(field->capText(), "Shift+Super+V");
  EXPECT_EQ(stored("clip"), before);
  EXPECT_TRUE(service.holds(100));
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join('\n').toStdString();
  // The label is found by the text the field reports, so a warning that exists only inside the
  // field stops the test here. A wrapped label shows whole when its height is at least
  // heightForWidth of its width.
  QLabel* warning = nullptr;
  for (QLabel* l : allOf<QLabel>(*field))
    if (l->text() == field->warning()) warning = l;
  ASSERT_TRUE(warning);
  // The window's layout makes room for the warning on its next turn.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return warning->isVisible() && warning->height() >= warning->heightForWidth(warning->width()); },
      5000))
      << "every line of it";
}

// The sheet's line naming the keys follows a key recorded below it, without
// the sheet being opened again; a long warning shows whole.
TEST_F(HotKeyFieldTest, TheSheetFollowsARecordedKeyAndShowsTheWarningWhole) {
  home.installGlobals("stev");
  test::ScriptedDialogs dialogs;
  Model m;
  setLook(*qApp);
  SettingsSheet sheet(m);
  sheet.resize(900, 900);
  sheet.show();
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  auto* line = sheet.findChild<QLabel*>("hotKeyLine");
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->text().contains("Shift+Super+2")) << line->text().toStdString();
  // value(0) gives null on an empty list where an index would be out of range, so the ASSERT below
  // can report it.
  HotKeyField* shot = allOf<HotKeyField>(sheet).value(0);
  ASSERT_TRUE(shot);
  QTest::mouseClick(shot->cap(), Qt::LeftButton);
  ASSERT_TRUE(shot->recording());
  press(&sheet, 0x424, Qt::NoModifier, keyA, "ф");
  EXPECT_EQ(HotKeys::label("shot"), "Ф");
  // No events are processed between the key press and this check, so the line has to change during
  // the press itself.
  EXPECT_TRUE(line->text().contains("Ф")) << line->text().toStdString();
  EXPECT_FALSE(line->text().contains("Shift+Super+2")) << line->text().toStdString();
  QLabel* warning = nullptr;
  for (QLabel* l : allOf<QLabel>(*shot))
    if (l->text() == shot->warning()) warning = l;
  ASSERT_TRUE(warning);
  ASSERT_TRUE(QTest::qWaitFor([&] { return warning->isVisible(); }, 5000));
  // The label may turn visible before the layout has given it its final height, so pending events
  // run before it is measured.
  QCoreApplication::processEvents();
  EXPECT_GE(warning->height(), warning->heightForWidth(warning->width())) << "every line of it";
}

// In the settings window, sized once to its content, a plain letter's
// warning gets all its lines: the window grows and the grey hint below the
// recorders stays clear of it.
TEST_F(HotKeyFieldTest, APlainLettersWarningGrowsTheSettingsWindowClearOfTheHint) {
  home.installGlobals("stev");
  test::ScriptedDialogs dialogs;
  Model m;
  setLook(*qApp);
  const std::unique_ptr<QDialog> window(settingsDialog(m, SettingsRows{}, nullptr));
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Measured after the window is on screen and before any warning, as the height to outgrow.
  const int before = window->height();
  HotKeyField* shot = allOf<HotKeyField>(*window).value(0);
  ASSERT_TRUE(shot);
  QLabel* hint = nullptr;
  for (QLabel* l : allOf<QLabel>(*window))
    if (l->text() == QString::fromUtf8(hotKeyTexts::instruction)) hint = l;
  ASSERT_TRUE(hint);
  QTest::mouseClick(shot->cap(), Qt::LeftButton);
  ASSERT_TRUE(shot->recording());
  press(window.get(), 0x424, Qt::NoModifier, keyA, "ф");
  ASSERT_FALSE(shot->warning().isEmpty());
  QLabel* warning = nullptr;
  for (QLabel* l : allOf<QLabel>(*shot))
    if (l->text() == shot->warning()) warning = l;
  ASSERT_TRUE(warning);
  // The warning and the hint may have different parents, so their own geometries cannot be
  // compared. Both are mapped into the window's coordinates first.
  const auto inWindow = [&](const QWidget* w) {
    return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // All four conditions must hold at the same moment: the warning is visible, has room for
        // its lines, does not touch the hint, and the hint ends inside the window. Polling covers
        // the turns of the event loop the layout needs.
        return warning->isVisible() && warning->height() >= warning->heightForWidth(warning->width()) &&
               !inWindow(warning).intersects(inWindow(hint)) && inWindow(hint).bottom() < window->height();
      },
      5000))
      << "warning " << inWindow(warning).y() << "+" << warning->height() << " of "
      << warning->heightForWidth(warning->width()) << ", hint at " << inWindow(hint).y() << ", window "
      << window->height();
  // The conditions above could also be met by squeezing other rows; this one demands that the
  // window itself became taller.
  EXPECT_GT(window->height(), before);
}

}  // namespace
}  // namespace nork
