/*
 * Checks the tag bar and its new-tag form against the model of the shared placing fixture, which
 * also supplies the problem counts, the recorded dialog questions and the pictures. Tests work in
 * both directions: they change the library or the open filter and read the chips, or click chips,
 * menu actions and the form and read the model. The bar follows model changes without a refresh
 * call in between. Open filters are a set of tag ids in which "unsplit" stands beside the real
 * ones.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/constants.h"
#include "core/settings.h"
#include "placing_fixture.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/tag_chip.h"
#include "ui/window/block_head.h"
#include "ui/window/new_tag.h"
#include "ui/window/tag_bar.h"

namespace {

using nork::Library;
using nork::NewTag;
using nork::Placement;
using nork::Tag;
using nork::TagBar;
using nork::TagChip;
using nork::TextSet;

class TagBarTest : public nork::test::Placing {
 protected:
  // GoogleTest calls only the most derived SetUp, so the base's has to be called here, and first.
  void SetUp() override {
    Placing::SetUp();
    list({"2025-03-07 09-15 — Нарада", "2025-03-08 10-00 — Звіт", "2025-03-09 11-00 — План"});
  }
  // Puts two of the three tags on the first meeting and leaves T3 on none. Placements are keyed by
  // file name with its extension, not by path.
  void withTags() {
    m->lib.update([](Library& l) {
      l.tags = {{"T1", "Фінанси", 0x15803D}, {"T2", "Клієнти", 0xD9822B}, {"T3", "Склад", 0x7C4DBD}};
      l.items.insert("2025-03-07 09-15 — Нарада.txt", Placement{{}, {"T1", "T2"}, {}, {}, {}});
    });
  }
  // Gives null while no form is open. The form goes away with its popover, so look it up again
  // after each opening.
  NewTag* form(TagBar& bar) const { return bar.adding() ? bar.adding()->findChild<NewTag*>() : nullptr; }
};

TEST_F(TagBarTest, AnEmptyLibraryShowsTheHeadAlone) {
  TagBar bar(*m);
  EXPECT_FALSE(bar.chipsShown());
  EXPECT_EQ(bar.head()->plus()->toolTip(), "Новий тег");
}

TEST_F(TagBarTest, ProblemsAloneShowTheUnsplitChipWithTheirCount) {
  problems = {{meeting("2025-03-07 09-15 — Нарада"), 3}, {meeting("2025-03-09 11-00 — План"), 1}};
  TagBar bar(*m);
  ASSERT_TRUE(bar.chipsShown());
  EXPECT_TRUE(bar.chips().isEmpty());
  ASSERT_TRUE(bar.unsplitChip()->isVisibleTo(&bar));
  // The chip counts meetings, not problems: 3 and 1 problems in two files read as 2, not 4.
  EXPECT_EQ(bar.unsplitChip()->text(), "Нерозділена · 2");
  EXPECT_EQ(bar.unsplitChip()->tag().color, 0xDC2626u);
  EXPECT_EQ(bar.unsplitChip()->toolTip(), "Лише неправильно оформлені зустрічі");
  bar.unsplitChip()->click();
  EXPECT_EQ(m->openTags(), TextSet{"unsplit"});
  EXPECT_TRUE(bar.unsplitChip()->on());
  bar.unsplitChip()->click();
  EXPECT_TRUE(m->openTags().isEmpty());
}

TEST_F(TagBarTest, ChipsFollowTheLibraryOrderAndToggleTheFilter) {
  withTags();
  TagBar bar(*m);
  EXPECT_FALSE(bar.unsplitChip()->isVisibleTo(&bar));  // no problems
  ASSERT_EQ(bar.chips().size(), 3);
  EXPECT_EQ(bar.chips()[0]->text(), "Фінанси");
  EXPECT_EQ(bar.chips()[2]->text(), "Склад");
  // The pointer is kept to check further down that the same widget survives a rename.
  TagChip* first = bar.chip("T1");
  bar.chip("T1")->click();
  bar.chip("T2")->click();
  EXPECT_EQ(m->openTags(), TextSet({"T1", "T2"}));
  EXPECT_TRUE(bar.chip("T1")->on());
  EXPECT_FALSE(bar.chip("T3")->on());
  // Only the meeting with both tags stays listed.
  EXPECT_EQ(m->visible(), QStringList{meeting("2025-03-07 09-15 — Нарада")});
  bar.chip("T2")->click();
  EXPECT_EQ(m->openTags(), TextSet{"T1"});

  // A renamed tag keeps its chip; a reordered list reorders the chips.
  m->lib.update([](Library& l) {
    // The rename comes before the move, while index 0 is still T1. Moving index 2 to the front
    // then gives T3, T1, T2.
    l.tags[0].name = "Гроші";
    l.tags.move(2, 0);
  });
  EXPECT_EQ(bar.chip("T1"), first);
  EXPECT_EQ(first->text(), "Гроші");
  EXPECT_EQ(bar.chips()[0]->tag().id, "T3");
}

TEST_F(TagBarTest, AnOrdinaryWheelScrollsTheRowSideways) {
  m->lib.update([](Library& l) {
    for (int i = 0; i < 12; ++i)
      l.tags.append(Tag{QString("T%1").arg(i), QString("Тег номер %1").arg(i), 0x17456A});
  });
  TagBar bar(*m);
  // The picture is taken before the scroll checks, because the bar has a range to scroll only once
  // it is laid out narrower than its twelve chips.
  shot(bar, "tag_bar_wide", 200);
  auto* area = bar.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->horizontalScrollBar()->maximum(), 0);
  const QPointF at(20, 5);
  // The event turns only the vertical wheel, one notch down, yet the horizontal bar has to move.
  QWheelEvent down(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(area->viewport(), &down);
  EXPECT_GT(area->horizontalScrollBar()->value(), 0);
}

TEST_F(TagBarTest, FoldedBarCountsTheSelectionWhichStaysInForce) {
  withTags();
  m->openTags.set({"T1", "T2", "unsplit"});
  {
    TagBar bar(*m);
    EXPECT_EQ(bar.head()->fold()->note(), "");
    bar.head()->fold()->click();
    EXPECT_FALSE(bar.chipsShown());
    // The selected problem filter counts along with the two tags, which makes 3.
    EXPECT_EQ(bar.head()->fold()->note(), "· вибрано 3");
    EXPECT_EQ(bar.head()->fold()->toolTip(), "Розгорнути");
    m->openTags.set({});
    EXPECT_EQ(bar.head()->fold()->note(), "");
  }
  // The fold is stored, so the new bar below starts folded without a click.
  EXPECT_EQ(nork::settings::foldTags.stored(), true);
  m->openTags.set({"T1"});
  TagBar again(*m);
  EXPECT_TRUE(again.folded());
  EXPECT_EQ(again.head()->fold()->note(), "· вибрано 1");
  // Only one of the three meetings has T1, so a single visible meeting shows that the folded bar
  // still filters.
  EXPECT_TRUE(m->visible().size() == 1);
}

TEST_F(TagBarTest, NewTagTrimsTheNameTakesTheChosenColourAndCloses) {
  TagBar bar(*m);
  bar.head()->plus()->click();
  NewTag* f = form(bar);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->color(), nork::tagColors.first());
  EXPECT_EQ(f->nameField()->placeholderText(), "Назва");
  ASSERT_EQ(f->dots().size(), 8);
  EXPECT_TRUE(f->dots()[0]->chosen());

  // A blank name does nothing and the form stays open.
  f->nameField()->setText(" \n\t ");
  EXPECT_FALSE(f->create());
  EXPECT_TRUE(m->lib().tags.isEmpty());
  EXPECT_TRUE(bar.adding()->isVisible());

  f->dots()[4]->click();
  // Choosing is exclusive: picking the fifth circle must clear the first, which was chosen at the
  // start.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f->dots()[i]->chosen(), i == 4) << i;
  f->nameField()->setText("  Проєкт");
  EXPECT_TRUE(f->create());
  ASSERT_EQ(m->lib().tags.size(), 1);
  EXPECT_EQ(m->lib().tags[0].name, "Проєкт");
  EXPECT_EQ(m->lib().tags[0].color, 0x7C4DBDu);
  EXPECT_EQ(m->lib().tags[0].id.size(), 36);
  EXPECT_TRUE(m->lib().items.isEmpty());  // no meeting to tag
  expectSaved();
  // Objects given to deleteLater are destroyed only when their event is delivered, and no event
  // loop runs here, so it is delivered by hand. After this f must not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(bar.adding(), nullptr);
  ASSERT_EQ(bar.chips().size(), 1);
  EXPECT_EQ(bar.chips()[0]->text(), "Проєкт");

  // Two tags may share a name; a fresh form starts with the first colour.
  bar.head()->plus()->click();
  ASSERT_NE(form(bar), nullptr);
  // The fifth colour picked in the earlier form must not carry over.
  EXPECT_EQ(form(bar)->color(), nork::tagColors.first());
  form(bar)->nameField()->setText("Проєкт");
  EXPECT_TRUE(form(bar)->create());
  EXPECT_EQ(m->lib().tags.size(), 2);
  EXPECT_EQ(m->lib().tags[1].color, nork::tagColors.first());
}

TEST_F(TagBarTest, NewTagForAMeetingPutsTheTagOnIt) {
  QWidget anchor;
  const QString t = meeting("2025-03-08 10-00 — Звіт");
  nork::Popover* popover = nork::openNewTag(*m, &anchor, t);
  auto* f = popover->findChild<NewTag*>();
  ASSERT_NE(f, nullptr);
  f->nameField()->setText("Терміново");
  EXPECT_TRUE(f->create());
  ASSERT_EQ(m->lib().tags.size(), 1);
  // The placement holds the tag's id, not its name, so tags that share a name stay apart.
  EXPECT_EQ(m->placement(t).tags, QStringList{m->lib().tags[0].id});
  expectSaved();
}

TEST_F(TagBarTest, DeletingASelectedTagDropsItEverywhere) {
  withTags();
  m->openTags.set({"T1", "T3"});
  TagBar bar(*m);
  QMenu unsplit;
  bar.fillMenu(unsplit, "unsplit");
  // "unsplit" is a filter and not a tag of the library, so there is nothing to delete and its menu
  // stays empty.
  EXPECT_TRUE(unsplit.isEmpty());

  QMenu menu;
  bar.fillMenu(menu, "T1");
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_EQ(menu.actions()[0]->text(), "Видалити тег");
  // Triggering the action runs the deletion without showing the menu. The tag must then be gone
  // from the filter, the meeting and the chips, while T3 stays selected and T2 stays on the
  // meeting.
  menu.actions()[0]->trigger();
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_EQ(m->openTags(), TextSet{"T3"});
  EXPECT_EQ(m->lib().items.value("2025-03-07 09-15 — Нарада.txt").tags, QStringList{"T2"});
  EXPECT_EQ(bar.chip("T1"), nullptr);
  EXPECT_EQ(bar.chips().size(), 2);
  expectSaved();
}

TEST_F(TagBarTest, ChipSizesAndColours) {
  const Tag tag{"T", "Склад", 0x16917C};
  const QColor c = nork::colorHex(0x16917C);
  struct Case {
    bool on, small;
    double points;
    QMargins padding;
    QColor text, background;
  };
  // All four pairs of the two switches. "On" swaps coloured text on a faint ground for white on
  // the full colour; "small" changes only font size and padding, so the two do not affect each
  // other.
  const QList<Case> cases = {
      {false, false, 11, {8, 3, 8, 3}, c, nork::faded(c, 0.12)},
      {true, false, 11, {8, 3, 8, 3}, Qt::white, c},
      {false, true, 10, {6, 1, 6, 1}, c, nork::faded(c, 0.12)},
      {true, true, 10, {6, 1, 6, 1}, Qt::white, c},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "on " << k.on << " small " << k.small);
    const nork::ChipLook look = nork::tagChipLook(tag, k.on, k.small);
    EXPECT_EQ(look.font, nork::kitFont(k.points, QFont::DemiBold));
    EXPECT_EQ(look.padding, k.padding);
    EXPECT_EQ(look.text, k.text);
    EXPECT_EQ(look.background, k.background);
  }
  // A chip with no action lets the click through to what it sits on.
  TagChip label(tag, false, true);
  EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(TagBarTest, DrawsTheBarAndTheForm) {
  withTags();
  problems = {{meeting("2025-03-09 11-00 — План"), 2}};
  m->openTags.set({"T2"});
  TagBar bar(*m);
  const QImage image = shot(bar, "tag_bar");
  ASSERT_FALSE(image.isNull());
  // The selected chip is filled with its colour.
  TagChip* on = bar.chip("T2");
  // Three pixels from the left edge lies inside the 8 pixel padding, so the sample hits the ground
  // and not a letter. The image is in device pixels, hence the factor.
  const QPoint inside = on->mapTo(&bar, QPoint(3, on->height() / 2)) * image.devicePixelRatio();
  EXPECT_EQ(image.pixelColor(inside).rgb(), nork::colorHex(0xD9822B).rgb());

  bar.head()->plus()->click();
  ASSERT_NE(form(bar), nullptr);
  NewTag* f = form(bar);
  f->dots()[1]->click();
  const QImage popover = shot(*bar.adding(), "new_tag", 240);
  // The chosen circle wears a dark ring; the others are their colour to the edge.
  const auto pixel = [&](int dot, QPoint at) {
    return popover.pixelColor(f->dots()[dot]->mapTo(bar.adding(), at) * popover.devicePixelRatio());
  };
  // The circle's own colour has a green part of 0x80, so a value below 0x50 at its top edge can
  // only be the darker ring. The sample at its middle must be the plain colour.
  EXPECT_LT(pixel(1, {10, 1}).green(), 0x50);
  EXPECT_EQ(pixel(1, {10, 10}).rgb(), nork::colorHex(0x15803D).rgb());
  EXPECT_EQ(pixel(2, {10, 2}).rgb(), nork::colorHex(0xD9822B).rgb());
}

}  // namespace
