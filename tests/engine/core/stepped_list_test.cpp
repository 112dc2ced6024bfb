// A step goes over the list as it stood when it began: leavers are skipped, newcomers wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/stepped_list.h"

using namespace engine;

namespace {

class Stepper : public ComponentT<Stepper> {
  public:
    std::string id;
};

TEST(SteppedList, StepsWhatWasListedWhenTheStepBeganAndOnlyWhatIsStillThere) {
    Engine::Reset();
    SteppedList<Stepper> list;
    std::vector<Stepper*> s;
    for (const char* id : {"a", "b", "c", "d"}) {
        Stepper* st = ActiveScene().CreateGameObject(id)->AddComponent<Stepper>();
        st->id = id;
        s.push_back(st);
        list.Add(st, st);
    }
    list.Add(s[0], s[0]);  // listed once
    std::vector<std::string> order;
    Stepper* late = ActiveScene().CreateGameObject("late")->AddComponent<Stepper>();
    late->id = "late";
    list.ForEach([&](Stepper& st) {
        order.push_back(st.id);
        if (st.id == "a") {
            list.Remove(s[2]);     // leaves before its turn: skipped
            list.Add(late, late);  // comes during the step: next time
        }
    });
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "d"}));

    // Destroyed: its handle reads null and it is dropped.
    ActiveScene().DestroyImmediate(s[1]->gameObject());
    order.clear();
    list.ForEach([&](Stepper& st) { order.push_back(st.id); });
    EXPECT_EQ(order, (std::vector<std::string>{"a", "d", "late"}));
    EXPECT_EQ(list.size(), 3u);
    Engine::Reset();
}

}  // namespace
