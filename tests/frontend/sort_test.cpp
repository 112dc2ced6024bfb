// The rankings scene "Sort": every line in its row, the user's own row marked, and broken lines.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "frontend/sort_manager.h"
#include "online/session/hooks.h"
#include "tests/frontend/screen_fixture.h"

namespace {

// Joins lines of name, score and level with \r\n and puts no break after the last one. Line i
// scores 100 - i at level i * 6, and line own carries the name that SetUp stores as UserName, so
// in Ranking(15, 5) the fifth line is "alpha,95,30".
std::string Ranking(int lines, int own) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        if (i > 1) text += "\r\n";
        text += (i == own ? std::string("alpha") : "玩家" + std::to_string(i)) + "," +
                std::to_string(100 - i) + "," + std::to_string(i * 6);
    }
    return text;
}

class SortScene : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The hooks outlive a single test, so they are emptied both before and after it; a handler
        // left by one scene would otherwise still be there for the next test.
        online::Hooks() = {};
        save::PlayerPrefs_MD5::SetString("UserName", "alpha");
    }
    void TearDown() override {
        online::Hooks() = {};
        ScreenTest::TearDown();
    }
    static std::string Row(int n) { return "SortUI/List/Viewport/Content/Row " + std::to_string(n); }
    static float ListHeight() {
        return Find("SortUI/List/Viewport/Content")->GetComponent<engine::ui::RectTransform>()->sizeDelta().y;
    }
    // An Image without a sprite gives an empty name, but the row and its Level object must exist,
    // as the result of Find is used unchecked.
    static std::string Badge(int row) {
        auto* image = Find(Row(row) + "/Level")->GetComponent<engine::ui::Image>();
        return image->sprite ? image->sprite->name : "";
    }
};

TEST_F(SortScene, FifteenEntriesFillTheListAndTheUsersRowIsMarked) {
    engine::LoadResult r = engine::Resources::InstantiateChecked("SortUI");
    std::string errors;
    for (const engine::LoadError& e : r.errors) errors += e.text() + "\n";
    EXPECT_TRUE(r.errors.empty()) << errors;
    engine::Destroy(r.root);

    Session().DailyRankings = Ranking(15, 5);
    Load("Sort");
    EXPECT_FLOAT_EQ(ListHeight(), 1500.0f);
    for (int n = 1; n <= 15; ++n) {
        ASSERT_TRUE(Shown(Row(n))) << n;
        EXPECT_EQ(Badge(n), "Level_" + std::to_string(n * 6)) << n;
        EXPECT_EQ(Shown(Row(n) + "/ME"), n == 5) << n;
    }
    EXPECT_EQ(TextAt(Row(1) + "/Name"), "玩家1");
    EXPECT_EQ(TextAt(Row(1) + "/Score"), "99");
    EXPECT_EQ(TextAt(Row(5) + "/Name"), "<color=#00FF00>alpha（你）</color>");
    EXPECT_EQ(TextAt(Row(5) + "/Score"), "<color=#00FF00>95</color>");
    EXPECT_EQ(TextAt(Row(5) + "/Text (2)"), "<color=#00FF00>第5名</color>");
    EXPECT_FALSE(Shown("SortUI/Empty"));

    // A new ranking comes while the scene is open: the rows follow it, the old marks go.
    Session().DailyRankings = Ranking(12, 1);
    // The second ranking is shorter and moves the user's line from 5 to 1, so both stale rows and
    // stale marks would show here.
    online::Hooks().RankingsChanged();
    EXPECT_FLOAT_EQ(ListHeight(), 1200.0f);
    EXPECT_TRUE(Shown(Row(1) + "/ME"));
    EXPECT_FALSE(Shown(Row(5) + "/ME"));
    EXPECT_EQ(TextAt(Row(5) + "/Text (2)"), "第5名");
    EXPECT_FALSE(Shown(Row(13)));
}

TEST_F(SortScene, BrokenLinesShowWhatTheyHoldAndNothingElse) {
    // Row numbers follow line numbers even where a line gives no row: the second has no name and
    // the sixth is blank, yet the last one still lands in Row 7.
    Session().DailyRankings = "甲一,30\n,5,5\n乙二,20,500\n丙三\n丁四,7,x\n\n戊五,1,1,extra";
    Load("Sort");
    EXPECT_EQ(TextAt(Row(1) + "/Name"), "甲一");
    EXPECT_FALSE(Shown(Row(1) + "/Level"));
    EXPECT_FALSE(Shown(Row(2)));  // no name: no row
    EXPECT_TRUE(Shown(Row(3)));
    EXPECT_FALSE(Shown(Row(3) + "/Level"));  // a level no badge covers
    EXPECT_EQ(TextAt(Row(4) + "/Score"), "");
    EXPECT_FALSE(Shown(Row(5) + "/Level"));
    EXPECT_FALSE(Shown(Row(6)));
    EXPECT_EQ(TextAt(Row(7) + "/Name"), "戊五");
    EXPECT_EQ(Badge(7), "Level_1");
}

TEST_F(SortScene, AShortRankingLeavesTheListEmptyAndBackGoesToTheLobby) {
    Session().DailyRankings = "甲,1,1";
    Load("Sort");
    // One entry still sizes the list to one row of 100, but the row itself stays hidden and the
    // Empty object shows instead.
    EXPECT_FLOAT_EQ(ListHeight(), 100.0f);
    EXPECT_FALSE(Shown(Row(1)));
    EXPECT_TRUE(Shown("SortUI/Empty"));
    Click("SortUI/TopBar/BackButton");
    // The change of scene is delayed: Sort is still active 0.1 s after the click, and House has
    // replaced it by 0.4 s.
    Seconds(0.1f);
    EXPECT_EQ(engine::ActiveScene().name(), "Sort");
    Seconds(0.3f);
    EXPECT_EQ(engine::ActiveScene().name(), "House");
}

}  // namespace
