// The registry of the three changeable keys: what is stored and read back,
// grabs withdrawn before they are made again, the toast for a taken key, and
// the combination a key press describes.
#include <QKeyEvent>

#include "core/defaults.h"
#include "core/dialogs.h"
#include "fake_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "temp_home.h"

namespace nork {
namespace {

// HotKeys keeps its state in static members, so the fixture swaps in a fake service and a
// recording toast before each test and puts everything back afterwards.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    HotKeys::useService(&service);
    // installToast returns the toast it replaces; it is kept for TearDown. The recorded text ends
    // with the duration, so one comparison covers both.
    previousToast = installToast([this](const QString& text, double seconds) {
      toasts << QStringLiteral("%1 (%2 с)").arg(text).arg(seconds);
    });
  }
  void TearDown() override {
    // The slots are released while the fake service is still in use. Switching the service first
    // would leave grabs made by the fake to be withdrawn through another one, and the next test
    // would inherit them.
    for (const QString& name : HotKeys::slotNames()) HotKeys::unregister(name);
    HotKeys::useService(nullptr);
    installToast(previousToast);
  }

  // Writes the raw text past HotKeys::set, so that malformed values can be stored too. sync()
  // writes it out for the settings object that the next reader opens.
  static void store(const QString& name, const QString& json) {
    const auto defaults = openDefaults();
    defaults->setValue("hk." + name, json);
    defaults->sync();
  }
  static QVariant stored(const QString& name) { return openDefaults()->value("hk." + name); }

  test::TempHome home;
  test::FakeHotKeys service;
  Toast previousToast;
  QStringList toasts;
};

TEST_F(Registry, LabelsFallBackToTheDefaultForAnythingButAWholeStoredKey) {
  EXPECT_EQ(HotKeys::label("clip"), "Shift+Super+V");
  EXPECT_EQ(HotKeys::label("shot"), "Shift+Super+2");
  EXPECT_EQ(HotKeys::label("shotclip"), "Ctrl+`");

  // A stored key counts only as a whole. In the third case the label "Super+B" is fine, but the
  // code is text, so the default label is shown and not a mix of both.
  const struct {
    const char* what;
    QString json;
    QString label;
  } cases[] = {
      {"a whole key", R"({"code":11,"mods":256,"label":"Super+B"})", "Super+B"},
      {"no label", R"({"code":11,"mods":256})", "Shift+Super+V"},
      {"a text code", R"({"code":"11","mods":256,"label":"Super+B"})", "Shift+Super+V"},
      {"a fraction", R"({"code":11.5,"mods":256,"label":"Super+B"})", "Shift+Super+V"},
      {"not JSON", "Super+B", "Shift+Super+V"},
      {"a list", "[11,256,\"Super+B\"]", "Shift+Super+V"},
  };
  for (const auto& c : cases) {
    store("clip", c.json);
    EXPECT_EQ(HotKeys::label("clip"), c.label) << c.what;
    EXPECT_EQ(HotKeys::label("shot"), "Shift+Super+2") << c.what;
  }
}

TEST_F(Registry, SetStoresRegistersAndNoKeyBringsTheDefaultBack) {
  HotKeys::set("shot", HotKey{11, hotKeyControl, "Ctrl+B"});
  // The exact text can be compared because QJsonObject keeps its keys sorted: code, label, mods.
  // 4096 is 0x1000, the bit for Ctrl.
  EXPECT_EQ(stored("shot").toString(), R"({"code":11,"label":"Ctrl+B","mods":4096})");
  ASSERT_TRUE(HotKeys::registered("shot"));
  ASSERT_EQ(service.held.size(), 1);
  EXPECT_EQ(service.held[0].id, 200u);
  EXPECT_EQ(service.held[0].code, 11u);
  EXPECT_EQ(service.held[0].mods, hotKeyControl);

  // No key means the default: the stored value is removed, not overwritten, and the default
  // combination is grabbed at once, code 19 with Shift and Super.
  HotKeys::set("shot", std::nullopt);
  EXPECT_FALSE(stored("shot").isValid());
  ASSERT_EQ(service.held.size(), 1) << "the custom key's grab is withdrawn";
  EXPECT_EQ(service.held[0].code, 19u);
  EXPECT_EQ(service.held[0].mods, hotKeyShift | hotKeyCommand);
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(Registry, RegisteringTwiceHoldsOneGrabAndUnregisterLetsItGo) {
  EXPECT_EQ(HotKeys::registerSlot("clip"), 0);
  // The second call replaces the first grab, so one withdrawal is enough to free the key.
  EXPECT_EQ(HotKeys::registerSlot("clip"), 0);
  EXPECT_EQ(service.held.size(), 1);
  HotKeys::unregister("clip");
  // Withdrawing a slot that holds nothing is allowed and changes nothing.
  HotKeys::unregister("clip");
  EXPECT_TRUE(service.held.isEmpty());
  EXPECT_FALSE(HotKeys::registered("clip"));
  EXPECT_EQ(HotKeys::registerSlot("нема"), -1);
}

TEST_F(Registry, ATakenKeyIsToldForSixSecondsAndLeavesTheSlotWithoutAGrab) {
  // The fake refuses by key code whatever the modifiers, so both Shift+Super+V and the later
  // Ctrl+V, each with code 9, are taken.
  service.refuse = {{9, hotKeyTaken}};
  EXPECT_EQ(HotKeys::registerSlot("clip"), hotKeyTaken);
  EXPECT_FALSE(HotKeys::registered("clip"));
  EXPECT_EQ(toasts, QStringList{"Shift+Super+V зайнята іншою програмою — «Буфер Nork» не запустити клавішею. "
                                "Змініть у Налаштуваннях (6 с)"});

  // Stored all the same; the next attempt tries again.
  HotKeys::set("clip", HotKey{9, hotKeyControl, "Ctrl+V"});
  EXPECT_EQ(HotKeys::label("clip"), "Ctrl+V");
  // set() tries to register right after storing, so the refused Ctrl+V brings a second toast.
  EXPECT_EQ(toasts.size(), 2);
  service.refuse.clear();
  EXPECT_EQ(HotKeys::registerSlot("clip"), 0);
}

TEST_F(Registry, WithoutADisplayNothingIsGrabbedAndNobodyIsBlamed) {
  service.up = false;
  // An unavailable service is not a taken key: the result is returned, but a toast blaming another
  // program would be wrong here.
  EXPECT_EQ(HotKeys::registerSlot("shot"), hotKeyUnavailable);
  EXPECT_FALSE(HotKeys::registered("shot"));
  EXPECT_TRUE(toasts.isEmpty());
}

// X keycodes of a PC keyboard.
constexpr quint32 keyV = 55, keyB = 56, keyA = 38, keyBackslash = 51, keyF5 = 71, keySpace = 65, key2 = 11;

TEST(HotKeyFrom, APressBecomesItsPositionModifiersAndLabel) {
  // The code comes from the scan code alone, so ф and A share position 0. The bits add up: 0x100
  // Super, 0x200 Shift, 0x800 Alt, 0x1000 Ctrl, all four giving 0x1B00. The label prefers the
  // typed text in upper case, falls back to the key's name for a control character, and ends in
  // "?" when neither helps. A missing position is 0xFFFF, because 0 is a real one.
  const struct {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers mods;
    quint32 scanCode;
    QString text;
    quint32 code, bits;
    QString label;
  } cases[] = {
      {"shift + super + V", Qt::Key_V, Qt::ShiftModifier | Qt::MetaModifier, keyV, "V", 9, 0x300,
       "Shift+Super+V"},
      {"ctrl + the key of ґ", 0x490, Qt::ControlModifier, keyBackslash, "ґ", 42, 0x1000, "Ctrl+Ґ"},
      {"ctrl + B types a control character", Qt::Key_B, Qt::ControlModifier, keyB, "\x02", 11, 0x1000,
       "Ctrl+B"},
      {"all four + F5", Qt::Key_F5,
       Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, keyF5, "", 96, 0x1B00,
       "Ctrl+Alt+Shift+Super+F5"},
      {"the space bar", Qt::Key_Space, Qt::NoModifier, keySpace, " ", 49, 0, "Пробіл"},
      {"ф alone", 0x424, Qt::NoModifier, keyA, "ф", 0, 0, "Ф"},
      {"shift + 2 types @", Qt::Key_At, Qt::ShiftModifier, key2, "@", 19, 0x200, "Shift+@"},
      {"no characters", Qt::Key_unknown, Qt::AltModifier, keyB, "", 11, 0x800, "Alt+?"},
      {"no position", Qt::Key_unknown, Qt::NoModifier, 250, "", 0xFFFF, 0, "?"},
  };
  for (const auto& c : cases) {
    // The scan code is the X keycode of the position; the two zeros after it are the native
    // virtual key and native modifiers, which these cases leave unset.
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.mods, c.scanCode, 0, 0, c.text);
    const HotKey key = HotKeys::from(event);
    EXPECT_EQ(key.code, c.code) << c.what;
    EXPECT_EQ(key.mods, c.bits) << c.what;
    EXPECT_EQ(key.label, c.label) << c.what;
  }
}

TEST(HotKeyFrom, StoredKeysKeepTheirForm) {
  const HotKey key{9, 0x300, "Shift+Super+V"};
  // 768 is 0x300, Shift 0x200 plus Super 0x100. Keys already stored on disk depend on these names
  // and numbers.
  EXPECT_EQ(key.toJson(), R"({"code":9,"label":"Shift+Super+V","mods":768})");
  EXPECT_EQ(HotKey::fromJson(key.toJson()), key);
  // The code is unsigned, so a negative number is refused instead of wrapping to a huge position.
  EXPECT_FALSE(HotKey::fromJson(R"({"code":-1,"mods":0,"label":"x"})").has_value());
}

}  // namespace
}  // namespace nork
